#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# Input that crosses the edges of the program's read buffer, whose size the
# build sets (IPOTENUSA_INPUT_BUFFER, here $buffer): every offset below is
# computed from it.  Each input is given as a file, as a pipe that holds it
# all and as a socket; none is longer than three buffers, which a pipe can
# hold at every size the build allows.
#
# usage: buffer.sh CASE COMMAND...

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_buffer_

# through NAME STATUS STDOUT STDERR: runs the program on $tmp/in, given as
# each kind, and checks each run.
through() {
	local kind
	kinds_ file full-pipe socket
	for kind in "${kinds[@]}"; do
		returns feed "$kind" "$tmp/in" "${program[@]}" >"$tmp/out" 2>"$tmp/err"
		check "$1 ($kind)" "$2" "$3" "$4"
	done
}

# Leading blanks and zeros over many buffers, and a number far out of range.
case_across_buffers() {
	{ repeat $((2 * buffer + 1)) ' '; repeat 1000 $'\n'; printf 3; repeat $((buffer / 2)) $'\t'; printf '4\n'; } >"$tmp/in"
	through blanks_across_buffers 0 "$asked${result}5"$'\n' ''
	{ repeat $((buffer + buffer / 2)) 0; printf '3 -'; repeat $((buffer + 11)) 0; printf '4\n'; } >"$tmp/in"
	through zeros_across_buffers 0 "$asked${result}5"$'\n' ''
	{ printf 1; repeat $((2 * buffer + 10)) 0; } >"$tmp/in"
	through long_number 1 "$stopped1" "$leg1$range"$'\n'
}

# Runs that end 1 to 8 bytes into a short last read.
case_ends_into_last_read() {
	local extra
	for extra in 1 2 3 4 5 6 7 8; do
		{ repeat $((buffer + extra)) ' '; printf '3 4\n'; } >"$tmp/in"
		through "blanks_end_${extra}_into_last_read" 0 "$asked${result}5"$'\n' ''
		{ printf -- -; repeat $((buffer - 1 + extra)) 0; printf '3 4\n'; } >"$tmp/in"
		through "zeros_end_${extra}_into_last_read" 0 "$asked${result}5"$'\n' ''
		{ repeat $((buffer + extra)) 7; printf ' 3 4\n'; } >"$tmp/in"
		through "digits_end_${extra}_into_last_read" 1 "$stopped1" "$leg1$range"$'\n'
		left "digits_end_${extra}_into_last_read" file "$(repeat $((buffer + extra)) 7) 3 4"$'\n' $' 3 4\n'
	done
}

# A number, a sign or a word cut anywhere by the end of the first buffer.
case_cut_by_the_edge() {
	local back
	for back in 12 11 6 3 2 1 0; do
		local offset=$((buffer - back))
		{ repeat "$offset" ' '; printf -- '-2147483648 0\n'; } >"$tmp/in"
		through "number_at_$offset" 0 "$asked${result}2147483648"$'\n' ''
		{ repeat "$offset" ' '; printf -- '-x\n'; } >"$tmp/in"
		through "sign_at_$offset" 1 "$stopped1" "$leg1$nan\"-x\""$'\n'
		{ repeat "$offset" ' '; printf 'abcdefghijklmnopqrstuvwxyz\n'; } >"$tmp/in"
		through "word_at_$offset" 1 "$stopped1" "$leg1$nan\"abcdefghijklmnop...\""$'\n'
		{ repeat "$offset" ' '; printf -- '-007,5 4\n'; } >"$tmp/in"
		through "decimal_at_$offset" 1 "$stopped1" "$leg1$nan\"-007,5\""$'\n'
	done
}

# Bytes that the program holds while it reads further.
case_held_across_the_edge() {
	# Two digits right after the edge are one leg, not two.
	{ repeat $((buffer - 1)) ' '; printf 34; } >"$tmp/in"
	through two_digits_across_the_edge 1 "$stopped2" "$leg2$ended"$'\n'
	# A word read further while 12 bytes of it are held: the read must
	# fit what is left of the buffer.
	{ repeat $((buffer - 12)) ' '; repeat $((2 * buffer)) a; } >"$tmp/in"
	through long_word_while_bytes_are_held 1 "$stopped1" "$leg1$nan\"aaaaaaaaaaaaaaaa...\""$'\n'
	# A short last read after a full one: what the full one left in
	# memory beyond it is not input.
	{ printf 3; repeat $((buffer - 1)) ' '; printf '  \n'; } >"$tmp/in"
	through short_read_after_a_full_one 1 "$stopped2" "$leg2$ended"$'\n'
	# The byte after a decimal point lies beyond the edge.
	{ repeat $((buffer - 2)) ' '; printf '3,5\n'; } >"$tmp/in"
	through decimal_point_at_the_edge 1 "$stopped1" "$leg1$nan\"3,5\""$'\n'
}

# A word, or a decimal's digit, in the next message of a datagram socket:
# the look for it, made while standard output is a pipe, asks standard
# input.
case_quote_in_the_next_message() {
	{ repeat $((buffer - 2)) ' '; printf ab; } >"$tmp/first"
	"${helper[@]}" datagrams "@$tmp/first" cdef -- "${program[@]}" 2>"$tmp/err" | cat >"$tmp/out"
	same "word_in_the_next_message" "$leg1$nan\"abcdef\""$'\n' "$tmp/err"
	{ repeat $((buffer - 2)) ' '; printf 3,; } >"$tmp/first"
	"${helper[@]}" datagrams "@$tmp/first" '5 4' -- "${program[@]}" 2>"$tmp/err" | cat >"$tmp/out"
	same "decimal_in_the_next_message" "$leg1$nan\"3,5\""$'\n' "$tmp/err"
}

# A datagram or seqpacket message longer than the buffer loses its end:
# legs that lie within the buffer are read, and legs that needed the end
# are a read error of the leg, never taken from the next message.
case_message_longer_than_the_buffer() {
	local type
	{ repeat $((buffer + 100)) ' '; printf '3 4'; } >"$tmp/legs_beyond"
	{ printf '3 4'; repeat $((buffer + 100)) ' '; } >"$tmp/legs_within"
	for type in datagrams seqpackets; do
		returns "${helper[@]}" "$type" "@$tmp/legs_beyond" '5 12' -- "${program[@]}" >"$tmp/out" 2>"$tmp/err"
		check "legs_beyond_the_buffer ($type)" 1 "$stopped1" "$leg1$read_error$reason_EMSGSIZE"$'\n'
		returns "${helper[@]}" "$type" "@$tmp/legs_within" '5 12' -- "${program[@]}" >"$tmp/out" 2>"$tmp/err"
		check "legs_within_the_buffer ($type)" 0 "$asked${result}5"$'\n' ''
	done
}

# A quote that holds bytes while the next message is longer than the room
# left: the message is cut to that room, and the quote goes on in it.
case_long_message_while_quoting() {
	{ repeat $((buffer - 8)) ' '; printf abcdefgh; } >"$tmp/first"
	repeat $((2 * buffer)) x >"$tmp/second"
	returns "${helper[@]}" datagrams "@$tmp/first" "@$tmp/second" -- "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	check long_message_while_quoting 1 "$stopped1" "$leg1$nan\"abcdefghxxxxxxxx...\""$'\n'
	# A message cut right after a decimal comma: whether a digit follows
	# is lost with the cut, and leg 2's read fails; the comma is never
	# quoted.
	{ repeat $((buffer - 2)) ' '; printf '3,5 4'; } >"$tmp/first"
	returns "${helper[@]}" datagrams "@$tmp/first" -- "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	check cut_after_a_comma 1 "$stopped2" "$leg2$read_error$reason_EMSGSIZE"$'\n'
}

run_case

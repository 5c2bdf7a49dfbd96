#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# System calls that fail, stop half-way or are held up, made on demand by
# strace's fault injection: the Nth call of a kind returns an error or a
# value of the test's choosing instead of reaching the kernel, or is
# delayed.  The inputs are laid out from the size of the read buffer
# ($buffer), so that a read ends at the place under test.  strace sees only
# native programs, so this script runs on native builds only.
#
# usage: faults.sh CASE PROGRAM

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_buffer_
need_strace_
# The C library's text for an errno that has no Italian one, from the C
# library that the program is linked with.
enomem=$(c_library_text ENOMEM)
# shellcheck disable=SC2034 # {again} in faults.cases
again=$(c_library_text EAGAIN)

# fed COMMAND...: runs COMMAND on $tmp/in, given as $kind, with its output,
# error and status in $tmp; left COMMAND... the same, with what the next
# reader gets in $tmp/rest.
fed() {
	returns feed "$kind" "$tmp/in" "$@" >"$tmp/out" 2>"$tmp/err"
}
left_fed() {
	feed "$kind" "$tmp/in" bash -c '"$@" >/dev/null 2>&1; exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
		- "$@" >"$tmp/rest"
}
# faulted RUNNER NAME KIND INJECTION... -- REST...: runs RUNNER (fed or
# left_fed) on $tmp/in, given as KIND, with each INJECTION; sets name,
# kind and rest, the words after --.
faulted() {
	local runner=$1 injections=()
	name=$2 kind=$3
	shift 3
	while [[ $1 != -- ]]; do
		injections+=("$1")
		shift
	done
	shift
	rest=("$@")
	injected "$runner" "${injections[@]}"
}
# fault NAME KIND INJECTION... -- STATUS STDOUT STDERR: checks the run.
fault() {
	faulted fed "$@"
	check "$name ($kind)" "${rest[@]}"
}
# fault_left NAME KIND INJECTION... -- EXPECTED: the next reader gets
# EXPECTED.
fault_left() {
	faulted left_fed "$@"
	same "$name ($kind): what is left" "${rest[0]}" "$tmp/rest"
}

eio=$read_error$reason_EIO

# plans CASE: the plans of faults.cases for CASE; each checks the answer,
# the status and what the next reader gets.
plans() {
	local table=$tests_dir/faults.cases row input status stdout stderr next found=0
	local -a field injections
	while IFS= read -r row; do
		[[ $row == "$1"$'\t'* ]] || continue
		readarray -d $'\t' -t field < <(printf '%s' "$row")
		((${#field[@]} >= 8)) || framework_failure_ "$table: not a plan: $row"
		name=${field[1]} kind=${field[2]} input=${field[3]} status=${field[5]}
		[[ $kind == packets ]] && input=${input//|/\\x00}
		printf '%b' "$input" >"$tmp/in"
		IFS=';' read -r -a injections <<<"${field[4]}"
		expand stdout "${field[6]}" "$table: $name"
		expand stderr "${field[7]}" "$table: $name"
		expand next "${field[8]-}" "$table: $name"
		fault "$name" "$kind" "${injections[@]}" -- "$status" "$stdout" "$stderr"
		fault_left "$name" "$kind" "${injections[@]}" -- "$next"
		found=$((found + 1))
	done <"$table"
	((found > 0)) || framework_failure_ "$table: no plan for $1"
}

# A failed read in the middle of a leg is an error, never a result, wherever
# it falls.
case_read_errors() {
	{ repeat $((buffer - 1)) ' '; printf -- '-3 4\n'; } >"$tmp/in"
	fault eio_after_sign file 'read(0,#2:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ repeat $((buffer - 3)) ' '; printf '12345 4\n'; } >"$tmp/in"
	fault eio_inside_digits file 'read(0,#2:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ repeat $((buffer + buffer / 2)) ' '; printf '3 4\n'; } >"$tmp/in"
	fault eio_inside_white_space file 'read(0,#2:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ printf -- -; repeat $((buffer + 4464)) 0; printf '3 4\n'; } >"$tmp/in"
	fault eio_inside_zeros file 'read(0,#2:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	# After a transient error, the next reader gets what the reads did
	# not use: the zeros after the first buffer.
	fault_left eio_inside_zeros file 'read(0,#2:error=EIO' -- "$(repeat 4465 0)3 4"$'\n'
	{ repeat $((buffer + 4464)) 7; printf ' 4\n'; } >"$tmp/in"
	fault eio_inside_dropped_digits file 'read(0,#2:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	# Once the read-ahead is given back, the file is read on from the end
	# of the buffer.
	{ printf '3'; repeat $((buffer + 4464)) ' '; printf '4\n'; } >"$tmp/in"
	fault eio_at_leg_2 file 'pread64(0,#1:error=EIO' -- 1 "$stopped2" "$leg2$eio"$'\n'
	printf '3 4\n' >"$tmp/in"
	fault eio_from_a_pipe pipe 'tee(0,#1:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	# The read of the copy that tee made is a read of the input too.
	fault eio_reading_the_copy full-pipe 'read({own},#1:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
}

# What the reads used before the error is taken, and nothing more: the
# blanks that the first look showed, as many as the pipe or the socket held
# then, up to a buffer.
case_rest_after_a_read_error() {
	local look seen
	printf '%s3 4 rest\n' "$(repeat "$buffer" ' ')" >"$tmp/in"
	for kind in full-pipe socket; do
		[[ $kind == full-pipe ]] && look='tee(0,' || look='recvfrom(0,*MSG_PEEK'
		injected left_fed "$look#2:error=EIO"
		seen=$(awk -v call="${look%%\**}" 'index($0, call) == 1 { print $NF; exit }' "$tmp/trace")
		[[ $seen =~ ^[0-9]+$ ]] || framework_failure_ "no first look in the trace"
		tail -c "+$((seen + 1))" "$tmp/in" >"$tmp/expected.rest"
		same_files "eio_from_a_$kind: what is left" "$tmp/expected.rest" "$tmp/rest"
	done
}

# The give-back before each text: splice drops the used bytes of a pipe
# into /dev/null; a socket's are read out.  Interrupted, a call is tried again; failed, it is a read error,
# and the run stops before the next text, with the bytes that it could not
# take left in the input.
case_give_back() {
	printf '3 4 rest\n' >"$tmp/in"
	fault give_back_EINTR full-pipe 'splice(0,#1:error=EINTR' -- 0 "$asked${result}5"$'\n' ''
	fault_left give_back_EINTR full-pipe 'splice(0,#1:error=EINTR' -- $' rest\n'
	fault give_back_EIO_before_prompt full-pipe 'splice(0,#1:error=EIO' -- 1 "$stopped1" "$leg1$eio"$'\n'
	fault_left give_back_EIO_before_prompt full-pipe 'splice(0,#1:error=EIO' -- $'3 4 rest\n'
	fault give_back_EIO_before_result full-pipe 'splice(0,#2:error=EIO' -- 1 "$stopped2" "$leg2$eio"$'\n'
	fault_left give_back_EIO_before_result full-pipe 'splice(0,#2:error=EIO' -- $' 4 rest\n'
	fault give_back_EINTR_from_a_socket socket 'recvfrom(0,*, MSG_DONTWAIT,#1:error=EINTR' -- \
		0 "$asked${result}5"$'\n' ''
	fault give_back_EIO_from_a_socket socket 'recvfrom(0,*, MSG_DONTWAIT,#2:error=EIO' -- \
		1 "$stopped2" "$leg2$eio"$'\n'
	# Before a diagnostic, the blank before the word can't be taken: the
	# read error is what the run reports.
	printf '3 x y\n' >"$tmp/in"
	fault give_back_EIO_before_a_diagnostic full-pipe 'splice(0,#2:error=EIO' -- 1 "$stopped2" "$leg2$eio"$'\n'
	# Between two looks at white space: the blanks stay in the pipe.
	{ printf 3; repeat $((2 * buffer)) ' '; printf '4 rest\n'; } >"$tmp/in"
	fault give_back_EIO_between_looks full-pipe 'splice(0,#2:error=EIO' -- 1 "$stopped2" "$leg2$eio"$'\n'
	fault_left give_back_EIO_between_looks full-pipe 'splice(0,#2:error=EIO' -- "$(repeat $((2 * buffer)) ' ')4 rest"$'\n'
}

# A give-back that fails at the look made while a word is quoted ends the
# run with the read error, as it does anywhere else, and not with the
# word's: the word's bytes were not taken.
case_give_back_while_quoting() {
	local input
	for input in '  -abc' $'  -ab\n' '  3,5'; do
		printf '%s' "$input" >"$tmp/in"
		fault "give_back_EIO_while_quoting_$(printf %q "$input")" full-pipe 'splice(0,#1:error=EIO' -- \
			1 "$stopped1" "$leg1$eio"$'\n'
		fault_left "give_back_EIO_while_quoting_$(printf %q "$input")" full-pipe 'splice(0,#1:error=EIO' -- "$input"
	done
}

# A give-back that finds nothing to take, while standard input still holds
# the bytes, is not believed: they are read out instead, and the answer and
# the rest are exact.  (Bytes that another reader has taken are not there:
# rest.second_reader.)
case_give_back_finds_nothing() {
	plans give_back_finds_nothing
}

# Looks and reads that find nothing while poll says the bytes are there.
case_looks_find_nothing() {
	plans looks_find_nothing
}

# The read of the copy that a look made in the program's own pipe.
case_reading_the_copy() {
	plans reading_the_copy
	# More blanks than a look holds: the copy of every look is read
	# whole, never left behind the next.
	{ repeat $((buffer + buffer / 2)) ' '; printf '3 4\n5 12\n'; } >"$tmp/in"
	fault copy_not_ready_at_the_second_look full-pipe 'read({own},#2:error=EAGAIN' -- 0 "$asked${result}5"$'\n' ''
	fault_left copy_not_ready_at_the_second_look full-pipe 'read({own},#2:error=EAGAIN' -- $'\n5 12\n'
	fault copy_read_finds_nothing_at_the_second_look full-pipe 'read({own},#2:retval=0' -- \
		1 "$stopped1" "$leg1$eio"$'\n'
}

# A pipe in packet mode whose splice is refused.
case_packets_without_splice() {
	plans packets_without_splice
	# A packet that the look cut, and the reads would cut beyond it,
	# can't be kept: a read error, never a wrong answer.  Only a buffer
	# smaller than a packet (a page) has one.
	((buffer < 4096)) || return 0
	{ printf 3; repeat $((buffer + 10)) ' '; printf '4\n'; } >"$tmp/in"
	printf '\0' >>"$tmp/in"
	fault packet_longer_than_a_look packets 'splice(0,#1+:error=EINVAL' -- \
		1 "$stopped1" "$leg1$read_error$reason_EMSGSIZE"$'\n'
}

# A stream socket whose peek offset can't be asked.
case_peek_offset_unknown() {
	plans peek_offset_unknown
}

# A packet that its writer puts into a pipe in packet mode while the
# program gives back the bytes used (strace holds the splice up) changes
# nothing: splice takes the bytes used and no more, wherever the packets
# end.
case_packet_during_a_give_back() {
	local first second
	# late FIRST SECOND EXPECTED_OUTPUT EXPECTED_REST
	late() {
		first=$1 second=$2
		injected on_late_packet 'splice(0,#1:delay_enter=2000000'
		same "packet_during_a_give_back ($(printf %q "$first")): standard output" "$3$4" "$tmp/out"
	}
	on_late_packet() {
		"${helper[@]}" late-packet "$first" 500 "$second" bash -c \
			'"$@" 2>/dev/null; exec timeout --kill-after=5 "$RUN_LIMIT" cat' - \
			"$@" >"$tmp/out"
	}
	late $'6 8\n' $'5 12\n' "$asked${result}10"$'\n' $'\n5 12\n'
	late '6 8 ' '20 21 ' "$asked${result}10"$'\n' ' 20 21 '
	late $'3\n' $'x\n' "$stopped2" $'x\n'
}

# A socket whose type can't be asked is read plainly, a buffer a read,
# across as many reads as it takes.
case_socket_type_unknown() {
	printf '3 4 rest\n' >"$tmp/in"
	fault socket_type_unknown socket 'getsockopt(0,*SO_TYPE#1:error=EBADF' -- 0 "$asked${result}5"$'\n' ''
	{ repeat $((buffer + 100)) ' '; printf '3 4\n'; } >"$tmp/in"
	fault socket_type_unknown_beyond_a_buffer socket 'getsockopt(0,*SO_TYPE#1:error=EBADF' -- \
		0 "$asked${result}5"$'\n' ''
	# On TCP, where recv with MSG_TRUNC would drop the bytes unread.
	local why
	if ! why=$("${helper[@]}" tcp /dev/null true); then
		[[ $why == 'no TCP connection'* ]] || framework_failure_ "the helper's tcp: $why"
		in_part_ "$why"
		return
	fi
	on_tcp() {
		"${helper[@]}" tcp "$tmp/in" "$@" >"$tmp/out" 2>"$tmp/err"
	}
	injected on_tcp 'getsockopt(0,*SO_TYPE#1:error=EBADF'
	same "socket_type_unknown_on_tcp: standard output" "$asked${result}5"$'\n' "$tmp/out"
}

# A file read on past the buffer once its offset could not be moved back:
# the bytes are used from the buffer all the same, none twice.
case_file_read_on_without_lseek() {
	{ printf '3\n'; repeat $((buffer - 4)) ' '; printf '1234\n rest\n'; } >"$tmp/in"
	fault first_lseek_ESPIPE file 'lseek(0,#1:error=ESPIPE' -- 0 "$asked${result}1234"$'\n' ''
}

# A file whose lseek fails keeps what was read in the buffer: the answer is
# the same.  A pipe whose splice, or a socket whose read-out, is refused (a
# filter, an emulator) has the bytes used read out instead.
case_refused_give_back() {
	printf '3 4 rest\n' >"$tmp/in"
	fault lseek_ESPIPE file 'lseek(0,#1+:error=ESPIPE' -- 0 "$asked${result}5"$'\n' ''
	plans refused_give_back
}

# Where /dev/null can't be opened, the bytes used are spliced into the
# program's own pipe and read from there: the rest is the same, a packet's
# too.  The bytes have left standard input even when their copy can't be
# read, and the run stops all the same.
case_without_dev_null() {
	local null
	printf '3 4\n5 12\n rest\n' >"$tmp/in"
	# glibc opens it with openat, musl with open.
	feed pipe "$tmp/in" "${limited[@]}" strace -o "$tmp/trace" "${target[@]}" >/dev/null 2>&1
	null=$(grep -m1 -o '^open\(at\)\?(\(AT_FDCWD, \)\?"/dev/null"' "$tmp/trace") ||
		framework_failure_ "no open of /dev/null in a run on a pipe"
	null+='#1:error=ENOENT'
	fault no_dev_null full-pipe "$null" -- 0 "$asked${result}5"$'\n' ''
	fault_left no_dev_null full-pipe "$null" -- $'\n5 12\n rest\n'
	on_packets() {
		"${helper[@]}" packets $'3\n' $'4\n' $'6 8\n' -- bash -c \
			'"$@" >/dev/null 2>&1; exec timeout --kill-after=5 "$RUN_LIMIT" cat' - "$@" >"$tmp/rest"
	}
	injected on_packets "$null"
	same "no_dev_null (packets): what is left" $'\n6 8\n' "$tmp/rest"
	fault give_back_EIO_reading_the_copy full-pipe "$null" 'read({own},#2:error=EIO' -- \
		1 "$stopped1" "$leg1$eio"$'\n'
	fault_left give_back_EIO_reading_the_copy full-pipe "$null" 'read({own},#2:error=EIO' -- \
		$' 4\n5 12\n rest\n'
}

# tee finding nothing while the pipe still holds input (another reader
# emptied it between tee's wait and its copy, and more came): no end of the
# input, but another look.
case_tee_finds_nothing() {
	printf '3 4 rest\n' >"$tmp/in"
	fault tee_returns_0 full-pipe 'tee(0,#1:retval=0' -- 0 "$asked${result}5"$'\n' ''
	fault_left tee_returns_0 full-pipe 'tee(0,#1:retval=0' -- $' rest\n'
	{ printf 3; repeat "$buffer" ' '; printf '4 rest\n'; } >"$tmp/in"
	fault tee_returns_0_at_the_second_look full-pipe 'tee(0,#2:retval=0' -- 0 "$asked${result}5"$'\n' ''
	fault_left tee_returns_0_at_the_second_look full-pipe 'tee(0,#2:retval=0' -- $' rest\n'
	# At a look made while quoting, which does not wait: the quote ends
	# with what has arrived.
	{ repeat $((buffer - 2)) ' '; printf 'abcdef\n'; } >"$tmp/in"
	fault tee_returns_0_while_quoting full-pipe 'tee(0,#2:retval=0' -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
}

# The error is known before the quote is complete: only what has arrived is
# quoted, also when the next read finds nothing yet.
case_quoting() {
	{ repeat $((buffer - 2)) ' '; printf 'abcdef\n'; } >"$tmp/in"
	fault eio_while_quoting file 'read(0,#2:error=EIO' -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
	fault eagain_while_quoting file 'read(0,#2:error=EAGAIN' -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
}

# Interrupted calls, and a descriptor that is not ready, are tried again.
case_retried() {
	local injection
	printf '3\n4\n' >"$tmp/in"
	for injection in 'read(0,#1:error=EINTR' 'write(1,#1:error=EINTR' 'read(0,#1:error=EAGAIN' \
		'write(1,#1:error=EAGAIN'; do
		fault "${injection%%(*}_${injection##*=}" file "$injection" -- 0 "$asked${result}5"$'\n' ''
	done
	for injection in 'tee(0,#1:error=EINTR' 'tee(0,#1:error=EAGAIN'; do
		fault "tee_${injection##*=}" pipe "$injection" -- 0 "$asked${result}5"$'\n' ''
	done
	fault recvfrom_EINTR socket 'recvfrom(0,#1:error=EINTR' -- 0 "$asked${result}5"$'\n' ''
	# So is the wait itself; and a wait that fails is the read's or the
	# write's error.
	fault poll_EINTR_after_write_EAGAIN file 'write(1,#1:error=EAGAIN' 'poll([{fd=1,#1:error=EINTR' -- \
		0 "$asked${result}5"$'\n' ''
	fault poll_ENOMEM_after_read_EAGAIN file 'read(0,#1:error=EAGAIN' 'poll([{fd=0,#1:error=ENOMEM' -- \
		1 "$stopped1" "$leg1$read_error$enomem"$'\n'
	fault poll_ENOMEM_after_tee_EAGAIN pipe 'tee(0,#1:error=EAGAIN' 'poll([{fd=0,#1:error=ENOMEM' -- \
		1 "$stopped1" "$leg1$read_error$enomem"$'\n'
	fault poll_ENOMEM_after_write_EAGAIN file 'write(1,#1:error=EAGAIN' 'poll([{fd=1,#1:error=ENOMEM' -- \
		1 '' "$write_error$enomem"$'\n'
}

# A read interrupted while a number's digits cross the buffer's edge: the
# digits before the edge and after it make one number.
case_interrupted_inside_a_number() {
	{ repeat $((buffer - 1)) ' '; printf '34 5\n'; } >"$tmp/in"
	fault eintr_inside_a_number file 'read(0,#2:error=EINTR' -- 0 "$asked${result}34"$'\n' ''
	fault eintr_inside_a_number full-pipe 'tee(0,#2:error=EINTR' -- 0 "$asked${result}34"$'\n' ''
}

# The newline that ends the prompt's line before a diagnostic can't be
# written: the failed write is what the run reports.
case_write_error_before_a_diagnostic() {
	printf 'x\n' >"$tmp/in"
	fault write_EIO_ending_the_line file 'write(1,#2:error=EIO' -- 1 "$title$p1" \
		"$write_error$reason_EIO"$'\n'
}

case_short_writes() {
	printf '3\n4\n' >"$tmp/in"
	# A short write is followed by the rest of the bytes, none twice.
	# (strace writes nothing for the injected call, so the first 5 bytes
	# are missing.)
	fault short_write file 'write(1,#1:retval=5' -- 0 "${asked:5}${result}5"$'\n' ''
	# A write that writes nothing would be tried for ever: it is a
	# failure.
	fault write_returns_0 file 'write(1,#1:retval=0' -- 1 '' "$write_error$reason_ENOSPC"$'\n'
}

# A pipe or a socket that can't be looked into is read a byte at a time,
# from the first byte not used: the next reader gets all but the byte that
# ended the last number.
case_refused_looks() {
	local refusal
	printf '3 4 rest\n' >"$tmp/in"
	for refusal in EINVAL ENOSYS EPERM; do
		fault "tee_$refusal" pipe "tee(0,#1:error=$refusal" -- 0 "$asked${result}5"$'\n' ''
	done
	fault_left tee_EINVAL pipe 'tee(0,#1:error=EINVAL' -- $'rest\n'
	# No descriptor for a pipe of its own, in a build that can't run with
	# few descriptors.
	for refusal in EMFILE ENFILE; do
		fault "pipe2_$refusal" pipe "pipe2(#1:error=$refusal" -- 0 "$asked${result}5"$'\n' ''
		fault_left "pipe2_$refusal" pipe "pipe2(#1:error=$refusal" -- $'rest\n'
	done
	{ printf 3; repeat "$buffer" ' '; printf '4 rest\n'; } >"$tmp/in"
	fault_left tee_EINVAL_at_the_second_look full-pipe 'tee(0,#2:error=EINVAL' -- $'rest\n'
	printf '3 4 rest\n' >"$tmp/in"
	for refusal in EINVAL EOPNOTSUPP ENOTSOCK; do
		fault "recvfrom_$refusal" socket "recvfrom(0,#1:error=$refusal" -- 0 "$asked${result}5"$'\n' ''
	done
	fault_left recvfrom_ENOTSOCK socket 'recvfrom(0,#1:error=ENOTSOCK' -- $'rest\n'
	# Refused while a word is quoted: what the first look showed is
	# quoted, and the word stays for the next reader.
	{ repeat $((buffer - 6)) ' '; printf 'abcdefghijklmnopqrst\n'; } >"$tmp/in"
	fault tee_refused_while_quoting full-pipe 'tee(0,#2:error=EINVAL' -- \
		1 "$stopped1" "$leg1$nan\"abcdef\""$'\n'
	fault_left tee_refused_while_quoting full-pipe 'tee(0,#2:error=EINVAL' -- $'abcdefghijklmnopqrst\n'
}

# A word on a pipe held open, read a byte at a time (tee refused), after an
# EINTR that errno still holds: reported at once, with its first byte, the
# only one read, and without a wait.
case_word_on_an_open_pipe() {
	open_pipe() { held_open 'printf abc' "$@"; }
	for _ in 1 2 3; do
		injected open_pipe 'tee(0,#1:error=EINVAL' 'read(0,#1:error=EINTR'
		((waited < 500)) && break
	done
	check word_on_an_open_pipe_after_EINTR 1 "$stopped1" "$leg1$nan\"a\""$'\n'
	((waited < 500)) || flunk "word_on_an_open_pipe: reported after $waited ms"
	grep -c '^poll(' "$tmp/trace" >"$tmp/count"
	same "word_on_an_open_pipe_after_EINTR: polls" $'0\n' "$tmp/count"
}

# Each reason a user can meet has its Italian text; any other keeps the C
# library's.
case_reasons() {
	local errno text
	printf '3\n4\n' >"$tmp/in"
	for errno in EACCES EBADF EDQUOT EFBIG EINVAL EIO EISDIR EMSGSIZE ENOSPC ENXIO EPIPE; do
		text=reason_$errno
		fault "reason_$errno" file "read(0,#1:error=$errno" -- 1 "$stopped1" \
			"$leg1$read_error${!text}"$'\n'
	done
	fault reason_ENOMEM file 'read(0,#1:error=ENOMEM' -- 1 "$stopped1" \
		"$leg1$read_error$enomem"$'\n'
	fault reason_write_EPIPE file 'write(1,#1:error=EPIPE' -- 1 '' \
		"$write_error$reason_EPIPE"$'\n'
}

# A read error on a terminal: the message starts a line of its own.
case_read_error_on_a_terminal() {
	need_script_
	local command
	plan on_nothing 'read(0,#1:error=EIO'
	printf -v command '%q ' "${limited_in_terminal[@]}" strace -o "$tmp/trace" "${plan[@]}" "${target[@]}"
	script --quiet --return --command "$command" /dev/null </dev/null >"$tmp/out" 2>&1
	landed
	same read_error_on_a_terminal \
		"${stopped1//$'\n'/$'\r\n'}$leg1$eio"$'\r\n' "$tmp/out"
}

run_case

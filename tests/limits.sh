#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# The program in the environments a caller may give it: arguments it
# ignores, the smallest stack, few descriptors, non-blocking descriptors,
# legs that arrive in pieces, and input that can't be read.
#
# usage: limits.sh CASE COMMAND...

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_buffer_

case_arguments_ignored() {
	printf '3 4\n' >"$tmp/in"
	run "$tmp/in" --help -x 9
	check arguments_ignored 0 "$asked${result}5"$'\n' ''
}

# The smallest stack a shell allows.  The limit holds the arguments and the
# environment too, so the program gets a small, fixed environment.  Under an
# emulator the limit is the emulator's own, which it does not survive.
case_stack_16_kib() {
	native_only_ "a 16 KiB stack"
	printf '3 4\n' >"$tmp/in"
	returns "${limited[@]}" env -i /bin/sh -c 'ulimit -s 16 && exec "$0"' "${target[@]}" <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
	check stack_16_kib 0 "$asked${result}5"$'\n' ''
}

# A pipe read through several looks, with descriptors for only two pipes of
# the program's own: a look must not cost a descriptor.
case_many_looks_few_descriptors() {
	native_only_ "a limit on descriptors"
	{ repeat $((3 * buffer)) ' '; printf '300 400 rest\n'; } >"$tmp/in"
	feed full-pipe "$tmp/in" "${limited[@]}" bash -c '(ulimit -n 8 && exec "$@") >"$0" 2>&1; exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
		"$tmp/out" "${target[@]}" >"$tmp/rest"
	same many_looks_few_descriptors "$asked${result}500"$'\n' "$tmp/out"
	same "many_looks_few_descriptors: what is left" $' rest\n' "$tmp/rest"
}

# Standard input and output left non-blocking by whoever started the
# program, with the legs arriving slowly: the program waits for them.
case_nonblocking() {
	{ sleep 0.2; printf '3\n'; sleep 0.2; printf '4\n'; } |
		"${helper[@]}" nonblocking "${program[@]}" 2>"$tmp/err" | cat >"$tmp/out"
	echo "${PIPESTATUS[1]}" >"$tmp/status"
	check nonblocking_pipes 0 "$asked${result}5"$'\n' ''
}

# A leg that arrives in pieces is read whole.
case_legs_in_pieces() {
	{ printf 1; sleep 0.1; printf '2 -'; sleep 0.1; printf 5; sleep 0.1; printf '\n'; } |
		"${program[@]}" >"$tmp/out" 2>"$tmp/err"
	same legs_in_pieces "$asked${result}13"$'\n' "$tmp/out"
}

# Input that can't be read is a failure, not the end of the input.
case_directory() {
	run /
	check stdin_a_directory 1 "$stopped1" "$leg1$read_error$reason_EISDIR"$'\n'
}

# A closed standard input can't be read: a read error, not the end of the
# input.  qemu would take descriptor 0 for a file of its own.
case_closed_input() {
	native_only_ "a closed descriptor"
	returns "${program[@]}" <&- >"$tmp/out" 2>"$tmp/err"
	check stdin_closed 1 "$stopped1" "$leg1$read_error$reason_EBADF"$'\n'
}

run_case

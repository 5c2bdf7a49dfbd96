#!/bin/bash
# Talks to the program as a person or a script would: each leg is written
# only once its prompt has arrived, so a prompt that is not flushed before
# the program waits for input makes the test time out instead of hang.
#
# usage: interactive.sh pipe|pty COMMAND...
#   pipe: standard input and output are pipes;
#   pty:  the program runs in a pseudo-terminal (through script(1)), which
#         echoes each answer on the prompt's line.

set -u
export LC_ALL=C

mode=$1
shift
limit=20

case $mode in
pipe)
	coproc talk { exec "$@" 2>/dev/null; }
	nl=$'\n'
	;;
pty)
	printf -v command '%q ' "$@"
	coproc talk { exec script --quiet --return --command "$command" /dev/null; }
	# The terminal turns every newline it writes into a carriage return
	# and a newline, the echoed answers' too.
	nl=$'\r\n'
	;;
*)
	echo "unknown mode $mode" >&2
	exit 2
	;;
esac
# Bash forgets the coprocess's descriptors and pid when it ends; keep them.
pid=$talk_PID
exec {from}<&"${talk[0]}" {to}>&"${talk[1]}"

fail() {
	echo "$mode: $*"
	kill "$pid" 2>/dev/null
	exit 1
}

# Reads exactly the bytes of $1 from the program, within the time limit.
expect() {
	local got
	IFS= read -r -d '' -N "${#1}" -t "$limit" got <&"$from"
	[[ $got == "$1" ]] || fail "expected $(printf %q "$1"), got $(printf %q "$got")"
}

answer() {
	printf '%s\n' "$1" >&"$to"
	if [[ $mode == pty ]]; then
		expect "$1$nl"
	fi
}

expect "Calcolatore di teorema di Pitagora$nl${nl}Dimensioni cateto 1="
answer 3
expect "Dimensioni cateto 2="
answer 4
expect "L'ipotenusa risulta 5$nl"

# Nothing more, and a clean exit.
IFS= read -r -d '' -t "$limit" rest <&"$from"
[[ -z $rest ]] || fail "unexpected output after the result: $(printf %q "$rest")"
wait "$pid"
status=$?
[[ $status == 0 ]] || fail "exit status $status"

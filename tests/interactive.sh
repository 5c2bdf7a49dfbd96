#!/bin/bash
# SPDX-License-Identifier: ISC
# Talks to the program as a person or a script would: each leg is written
# only once its prompt has arrived, and the input stays open until the
# answer is in, so a prompt that is not flushed before the program waits for
# input, or a read that waits for more than it needs, makes the test time
# out instead of hang.
#
# usage: interactive.sh pipe|pty|word|ttyword COMMAND...
#   pipe:    standard input and output are pipes;
#   pty:     the program runs in a pseudo-terminal (through script(1)),
#            which echoes each answer on the prompt's line;
#   word:    over pipes, a leg that is not a number and has no white space
#            after it yet: the error must come without waiting for more,
#            on a line of its own;
#   ttyword: in a pseudo-terminal, a leg that is not a number: the echoed
#            Enter already ended the prompt's line.

set -u
export LC_ALL=C

mode=$1
shift
limit=20

case $mode in
pipe | word)
	coproc talk { exec "$@" 2>&1; }
	nl=$'\n'
	;;
pty | ttyword)
	if ! command -v script >/dev/null; then
		echo "script(1) is missing: skipped"
		exit 77
	fi
	printf -v command '%q ' "$@"
	coproc talk { exec script --quiet --return --command "$command" /dev/null; }
	# The terminal turns every newline it writes into a carriage return
	# and a newline, the echoed answers' too.
	nl=$'\r\n'
	echoes=1
	;;
*)
	echo "unknown mode $mode" >&2
	exit 2
	;;
esac
# Bash forgets the coprocess's descriptors and pid when it ends; keep them,
# and only them, so that closing $to is the end of the program's input.
pid=$talk_PID
exec {from}<&"${talk[0]}" {to}>&"${talk[1]}"
eval "exec ${talk[0]}<&- ${talk[1]}>&-"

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
	printf '%s' "$1" >&"$to"
	if [[ -n ${echoes-} ]]; then
		expect "${1//$'\n'/$nl}"
	fi
}

# Closes the program's input, then expects the end of its output and the
# exit status $1.
finish() {
	exec {to}>&-
	local rest
	IFS= read -r -d '' -t "$limit" rest <&"$from"
	[[ -z $rest ]] || fail "unexpected output at the end: $(printf %q "$rest")"
	wait "$pid"
	local status=$?
	[[ $status == "$1" ]] || fail "exit status $status, expected $1"
}

expect "Calcolatore di teorema di Pitagora$nl${nl}Dimensioni cateto 1="
case $mode in
word)
	answer abc
	expect $'\nipotenusa: cateto 1: atteso un numero intero, trovato "abc"\n'
	finish 1
	exit 0
	;;
ttyword)
	answer $'abc\n'
	expect "ipotenusa: cateto 1: atteso un numero intero, trovato \"abc\"$nl"
	finish 1
	exit 0
	;;
esac
answer $'3\n'
expect "Dimensioni cateto 2="
answer $'4\n'
expect "L'ipotenusa risulta 5$nl"
finish 0

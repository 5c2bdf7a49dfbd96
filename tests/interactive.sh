#!/bin/bash
# SPDX-License-Identifier: ISC
# Talks to the program as a person or a script would: each answer is written
# only once its prompt has arrived, and the input stays open until the
# program's reply is in, so that a prompt not written before the program
# waits, or a read that waits for more than it needs, makes the scenario fail
# within its time limit instead of hanging.
#
# usage: interactive.sh SCENARIO COMMAND...
#   pipe_*         standard input and output are pipes;
#   nonblocking_*  the same, left non-blocking by whoever started the program;
#   pty_*          a pseudo-terminal (through script(1)), which echoes each
#                  answer on the prompt's line;
#   fifo_*         standard input a FIFO held open, standard output a file.

scenario=$1
shift
source "$(dirname "$0")/lib.sh"
limit=20

fail() {
	echo "FAIL $scenario: $*"
	[[ -n ${pid-} ]] && kill "$pid" 2>/dev/null
	exit 1
}

# start [SHELL_PREFIX]: starts the program as a coprocess, on pipes or, for
# pty_*, in a terminal, where SHELL_PREFIX (shell code) comes before it.
start() {
	case $scenario in
	pipe_*)
		coproc talk { exec "${program[@]}" 2>&1; }
		nl=$'\n'
		;;
	nonblocking_*)
		coproc talk { nonblocking "${program[@]}" 2>&1; }
		nl=$'\n'
		;;
	pty_*)
		command -v script >/dev/null || skip "script(1) is missing"
		local command
		printf -v command '%q ' "${program[@]}"
		command="${1-}exec $command"
		coproc talk { exec script --quiet --return --command "$command" /dev/null; }
		# The terminal turns every newline it writes into a carriage
		# return and a newline, the echoed answers' too.
		nl=$'\r\n'
		echoes=1
		;;
	esac
	# Bash forgets the coprocess's descriptors and pid when it ends: keep
	# them, and only them, so that closing $to ends the program's input.
	pid=$talk_PID
	exec {from}<&"${talk[0]}" {to}>&"${talk[1]}"
	eval "exec ${talk[0]}<&- ${talk[1]}>&-"
}

# expect TEXT: reads exactly the bytes of TEXT from the program, in time.
expect() {
	local got
	IFS= read -r -d '' -N "${#1}" -t "$limit" got <&"$from"
	[[ $got == "$1" ]] || fail "expected $(printf %q "$1"), got $(printf %q "$got")"
}

# answer TEXT: types TEXT; a terminal echoes it, but for Ctrl-D.
answer() {
	printf '%s' "$1" >&"$to"
	local echo=${1//$'\x04'/}
	[[ -z ${echoes-} ]] || expect "${echo//$'\n'/$nl}"
}

# ends STATUS: closes the program's input, then expects the end of its
# output and the exit status STATUS.
ends() {
	exec {to}>&-
	local rest
	IFS= read -r -d '' -t "$limit" rest <&"$from"
	[[ -z $rest ]] || fail "unexpected output at the end: $(printf %q "$rest")"
	wait "$pid"
	local status=$?
	[[ $status == "$1" ]] || fail "exit status $status, expected $1"
	exit 0
}

case $scenario in
pipe_answers | nonblocking_answers)
	start
	expect "$title$p1"
	answer $'3\n'
	expect "$p2"
	answer $'4\n'
	expect "${result}5$nl"
	ends 0
	;;
pipe_late_newline)
	# The second leg is known when the newline comes, not when the input
	# ends (a coprocess would wait for ever).
	start
	expect "$title$p1"
	answer '3 4'
	expect "$p2"
	sleep 1
	answer $'\n'
	expect "${result}5$nl"
	ends 0
	;;
pipe_word)
	# A word with no white space after it yet is reported at once, on a
	# line of its own.
	start
	expect "$title$p1"
	answer abc
	expect $'\n'"$leg1$nan\"abc\""$'\n'
	ends 1
	;;
fifo_word)
	held_open 'printf abc' "${program[@]}"
	check "$scenario" 1 "$stopped1" "$leg1$nan\"abc\""$'\n'
	;;
fifo_word_beyond_64_kib)
	# The pipe holds all of the word, past the first 64 KiB that one look
	# shows: all 16 bytes are quoted.
	held_open 'perl -e "fcntl(STDOUT, 1031, 1 << 20) or die \"F_SETPIPE_SZ: \$!\";
		syswrite(STDOUT, \" \" x 65530 . \"abcdefghijklmnopqrst\")"' "${program[@]}"
	check "$scenario" 1 "$stopped1" "$leg1$nan\"abcdefghijklmnop...\""$'\n'
	;;
pty_answers)
	start
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1"
	answer $'3\n'
	expect "$p2"
	answer $'4\n'
	expect "${result}5$nl"
	ends 0
	;;
pty_word)
	# The echoed Enter has ended the prompt's line already.
	start
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1"
	answer $'abc\n'
	expect "$leg1$nan\"abc\"$nl"
	ends 1
	;;
pty_both_on_one_line | pty_out_of_range_on_one_line)
	# The Enter came before the second prompt, which it does not end.
	start
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1"
	if [[ $scenario == pty_both_on_one_line ]]; then
		answer $'3 x\n'
		expect "$p2$nl$leg2$nan\"x\"$nl"
	else
		answer $'3 99999999999\n'
		expect "$p2$nl$leg2$range$nl"
	fi
	ends 1
	;;
pty_word_then_ctrl_d)
	# Ctrl-D sends the word without an Enter.
	start
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1"
	answer $'abc\x04'
	expect "$nl$leg1$nan\"abc\"$nl"
	ends 1
	;;
pty_ctrl_d | pty_enter_then_ctrl_d)
	start
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1"
	answer $'3\n'
	expect "$p2"
	if [[ $scenario == pty_ctrl_d ]]; then
		answer $'\x04'
		expect "$nl$leg2$ended$nl"
	else
		answer $'\n\x04'
		expect "$leg2$ended$nl"
	fi
	ends 1
	;;
pty_ctrl_d_twice)
	# A leg sent with Ctrl-D, then Ctrl-D alone, which ends the input and
	# the leg: the end, once seen, stays the end, and the second leg waits
	# for nothing.
	start
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1"
	answer $'3\x04'
	answer $'\x04'
	expect "$p2$nl$leg2$ended$nl"
	ends 1
	;;
pty_typed_ahead)
	# A line typed before the prompt appears was echoed before it: its
	# Enter ends none of the prompt's line.
	start 'sleep 1; '
	answer $'abc\n'
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1$nl$leg1$nan\"abc\"$nl"
	ends 1
	;;
pty_file_input)
	# Nothing is echoed when standard input is a file.
	printf 'abc\n' >"$tmp/in"
	start "exec <$(printf %q "$tmp/in"); "
	expect "Calcolatore di teorema di Pitagora$nl$nl$p1$nl$leg1$nan\"abc\"$nl"
	ends 1
	;;
*)
	echo "unknown scenario $scenario" >&2
	exit 2
	;;
esac
finish

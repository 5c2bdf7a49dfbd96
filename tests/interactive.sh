#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# Talks to the program as a person or a script would: each answer is written
# only once its prompt has arrived, and the input stays open until the
# program's reply is in, so that a prompt not written before the program
# waits, or a read that waits for more than it needs, makes the case fail
# within its time limit instead of hanging.
#
# usage: interactive.sh CASE COMMAND...
#   pipe_*         standard input and output are pipes;
#   nonblocking_*  the same, left non-blocking by whoever started the program;
#   pty_*          a pseudo-terminal (through script(1)), which echoes each
#                  answer on the prompt's line unless it is told not to;
#   fifo_*         standard input a FIFO held open, standard output a file.

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
limit=20
# A terminal turns every newline it writes into a carriage return and a
# newline, the echoed answers' too.
nl=$'\n'
if [[ $case == pty_* ]]; then
	nl=$'\r\n'
	limited=("${limited_in_terminal[@]}")
	program=("${limited[@]}" "${target[@]}")
fi
# A terminal echoes what is typed (yes), only newlines (newlines: stty
# -echo echonl) or nothing (no), as a case says.
echoes=yes
# The terminal is script(1)'s, unless a case gives the command that makes
# one numbered as it needs.
terminal_numbered=()

# failed WHAT: the case fails here, and the program is stopped.
failed() {
	flunk "$case: $*"
	[[ -n ${pid-} ]] && kill "$pid" 2>/dev/null
	finish
}

# start [SHELL_PREFIX [WRAPPER...]]: starts the program as a coprocess, on
# pipes or, for pty_*, in a terminal, where SHELL_PREFIX (shell code) comes
# before it and WRAPPER runs it: WRAPPER... TARGET, so WRAPPER holds the
# limit ("${limited[@]}") where it runs the program itself.
start() {
	case $case in
	pipe_*)
		coproc talk { exec "${program[@]}" 2>&1; }
		;;
	nonblocking_*)
		coproc talk { "${helper[@]}" nonblocking "${program[@]}" 2>&1; }
		;;
	pty_*)
		((${#terminal_numbered[@]} > 0)) || need_script_
		local command
		if (($# > 1)); then
			printf -v command '%q ' "${@:2}" "${target[@]}"
		else
			printf -v command '%q ' "${program[@]}"
		fi
		command="${1-}exec $command"
		if ((${#terminal_numbered[@]} > 0)); then
			coproc talk { exec "${terminal_numbered[@]}" "$command"; }
		else
			coproc talk { exec script --quiet --return --command "$command" /dev/null; }
		fi
		;;
	esac
	# The title and the first prompt, as they arrive.
	first=${title//$'\n'/$nl}$p1
	# Bash forgets the coprocess's descriptors and pid when it ends: keep
	# them, and only them, so that closing $to ends the program's input.
	# shellcheck disable=SC2154 # bash's, for the coprocess
	pid=$talk_PID
	exec {from}<&"${talk[0]}" {to}>&"${talk[1]}"
	eval "exec ${talk[0]}<&- ${talk[1]}>&-"
}

# expect TEXT: reads exactly the bytes of TEXT from the program, in time.
expect() {
	local got
	IFS= read -r -d '' -N "${#1}" -t "$limit" got <&"$from"
	printf '%s' "$got" >"$tmp/got"
	same "$case: the program's output" "$1" "$tmp/got" || failed "the dialogue stopped there"
}

# answer TEXT: types TEXT; a terminal echoes it, but for Ctrl-D.
answer() {
	printf '%s' "$1" >&"$to"
	local echo=${1//$'\x04'/}
	[[ $echoes == newlines ]] && echo=${echo//[^$'\n']/}
	[[ $case != pty_* || $echoes == no || -z $echo ]] || expect "${echo//$'\n'/$nl}"
}

# ends STATUS: waits, within the time limit, for the program to end by
# itself, then closes its input and expects the end of its output and the
# exit status STATUS.  (Closing the input first would have script(1) type
# Ctrl-D, which a terminal outside canonical mode echoes.)
ends() {
	local i
	for ((i = 0; i < limit * 20; i++)); do
		kill -0 "$pid" 2>/dev/null || break
		sleep 0.05
	done
	exec {to}>&-
	local rest
	IFS= read -r -d '' -t "$limit" rest <&"$from"
	[[ -z $rest ]] || failed "unexpected output at the end: $(printf %q "$rest")"
	wait "$pid"
	local status=$?
	[[ $status == "$1" ]] || failed "exit status $status, expected $1"
}

# shown FILE TEXT: waits, within the time limit, until FILE holds TEXT,
# where the program writes when its standard output is not the terminal.
shown() {
	local i
	for ((i = 0; i < limit * 20; i++)); do
		[[ $(cat "$1" 2>/dev/null) == "$2" ]] && return
		sleep 0.05
	done
	failed "$(printf %q "$2") did not arrive in $1"
}

# within MS: the time since `mark` must be under MS milliseconds.
mark() {
	marked=$(now_ms)
}
within() {
	local took=$(($(now_ms) - marked))
	((took < $1)) || failed "it took $took ms, more than $1"
}

case_pipe_answers() {
	start
	expect "$first"
	answer $'3\n'
	expect "$p2"
	answer $'4\n'
	expect "${result}5$nl"
	ends 0
}
case_nonblocking_answers() { case_pipe_answers; }

# The second leg is known when the newline comes, not when the input ends
# (a coprocess would wait for ever).
case_pipe_late_newline() {
	start
	expect "$first"
	answer '3 4'
	expect "$p2"
	sleep 1
	answer $'\n'
	expect "${result}5$nl"
	ends 0
}

# A word with no white space after it yet is reported at once, on a line of
# its own.
case_pipe_word() {
	start
	expect "$first"
	answer abc
	expect $'\n'"$leg1$nan\"abc\""$'\n'
	ends 1
}

case_fifo_word() {
	held_open 'printf abc' "${program[@]}"
	check "$case" 1 "$stopped1" "$leg1$nan\"abc\""$'\n'
}

# A decimal comma whose digit comes only later: the digit has not arrived
# with the comma, so the comma ends the first leg and is the second's error.
case_fifo_comma_then_the_digit_later() {
	# The program has ended when the 5 comes: its write finds no reader.
	held_open 'trap "" PIPE; printf 3,; sleep 1; printf "5\n" 2>/dev/null; true' "${program[@]}"
	check "$case" 1 "$stopped2" "$leg2$nan\",\""$'\n'
}

# The pipe holds all of the word, past the first buffer that one look
# shows: all 16 bytes are quoted.
case_fifo_word_beyond_the_buffer() {
	need_buffer_
	{ repeat $((buffer - 6)) ' '; printf abcdefghijklmnopqrst; } >"$tmp/word"
	held_open "$(printf '%q ' "${helper[@]}" grow-and-write "$tmp/word")" "${program[@]}"
	check "$case" 1 "$stopped1" "$leg1$nan\"abcdefghijklmnop...\""$'\n'
}

case_pty_answers() { case_pipe_answers; }

# Each prompt is written at once, with no wait for input typed ahead.
case_pty_prompt_at_once() {
	start
	expect "$first"
	mark
	answer $'3\n'
	expect "$p2"
	within 500
	answer $'4\n'
	expect "${result}5$nl"
	ends 0
}

# The echoed Enter has ended the prompt's line already.
case_pty_word() {
	start
	expect "$first"
	answer $'abc\n'
	expect "$leg1$nan\"abc\"$nl"
	ends 1
}

# A decimal typed for the first leg is that leg's error.
case_pty_decimal() {
	start
	expect "$first"
	answer $'3,5\n'
	expect "$leg1$nan\"3,5\"$nl"
	ends 1
}

# The Enter came before the second prompt, which it does not end.
case_pty_both_on_one_line() {
	start
	expect "$first"
	answer $'3 x\n'
	expect "$p2$nl$leg2$nan\"x\"$nl"
	ends 1
}
case_pty_out_of_range_on_one_line() {
	start
	expect "$first"
	answer $'3 99999999999\n'
	expect "$p2$nl$leg2$range$nl"
	ends 1
}

# More blank lines typed than the buffer holds, then both legs: each line is
# a read of its own, and the buffer is reused for the next.
case_pty_blanks_beyond_the_buffer() {
	need_buffer_
	local line i
	line=$(repeat 1000 ' ')
	start
	expect "$first"
	for ((i = 0; i < buffer / 1000 + 6; i++)); do
		answer "$line"$'\n'
	done
	answer $'3 4\n'
	expect "$p2$result"$'5'"$nl"
	ends 0
}

# Ctrl-D sends the word without an Enter; the look for more of it, which
# finds nothing, does not wait.
case_pty_word_then_ctrl_d() {
	start
	expect "$first"
	mark
	answer $'abc\x04'
	expect "$nl$leg1$nan\"abc\"$nl"
	within 500
	ends 1
}

# The same after a read that a signal interrupted, whose EINTR errno still
# holds when the look finds nothing.
case_pty_word_after_eintr() {
	native_only_ "strace"
	need_strace_
	plan on_nothing 'read(0,#1:error=EINTR'
	start '' "${limited[@]}" strace -o "$tmp/trace" "${plan[@]}"
	expect "$first"
	mark
	answer $'abc\x04'
	expect "$nl$leg1$nan\"abc\"$nl"
	within 1000
	ends 1
	landed
}

# What the terminal holds is asked before a prompt is written, not after:
# an answer typed while the write takes a second (strace delays it) was
# echoed after the prompt, and its Enter ends the prompt's line.
case_pty_answer_while_the_prompt_is_written() {
	native_only_ "strace"
	need_strace_
	plan on_nothing 'write(1,#1:delay_exit=1000000'
	start '' "${limited[@]}" strace -o "$tmp/trace" "${plan[@]}"
	expect "$first"
	answer $'abc\n'
	expect "$leg1$nan\"abc\"$nl"
	ends 1
	landed
}

case_pty_ctrl_d() {
	start
	expect "$first"
	answer $'3\n'
	expect "$p2"
	answer $'\x04'
	expect "$nl$leg2$ended$nl"
	ends 1
}
case_pty_enter_then_ctrl_d() {
	start
	expect "$first"
	answer $'3\n'
	expect "$p2"
	answer $'\n\x04'
	expect "$leg2$ended$nl"
	ends 1
}

# Blanks sent with Ctrl-D, an Enter and Ctrl-D typed at once: the Enter
# ended the line, and no empty line comes before the message.
case_pty_blanks_enter_ctrl_d() {
	start
	expect "$first"
	answer $'  \x04\n\x04'
	expect "$leg1$ended$nl"
	ends 1
}

# A leg sent with Ctrl-D, then Ctrl-D alone, which ends the input and the
# leg: the end, once seen, stays the end, and the second leg waits for
# nothing.
case_pty_ctrl_d_twice() {
	start
	expect "$first"
	answer $'3\x04'
	answer $'\x04'
	expect "$p2$nl$leg2$ended$nl"
	ends 1
}

# A line typed before the prompt appears was echoed before it: its Enter
# ends none of the prompt's line.
case_pty_typed_ahead() {
	start 'sleep 1; '
	answer $'abc\n'
	expect "$first$nl$leg1$nan\"abc\"$nl"
	ends 1
}

# Nothing is echoed when standard input is a file.
case_pty_file_input() {
	printf 'abc\n' >"$tmp/in"
	start "exec <$(printf %q "$tmp/in"); "
	expect "$first$nl$leg1$nan\"abc\"$nl"
	ends 1
}

# A terminal that does not echo: the program ends the prompt's line.
case_pty_no_echo() {
	echoes=no
	start 'stty -echo; '
	expect "$first"
	answer $'x\n'
	expect "$nl$leg1$nan\"x\"$nl"
	ends 1
}
# Outside canonical mode the Enter is echoed as ^J, which ends no line.
case_pty_noncanonical() {
	echoes=no
	start 'stty -icanon; '
	expect "$first"
	answer $'3\n'
	expect "3^J$p2"
	answer $'\n'
	expect '^J'
	answer x
	expect "x$nl$leg2$nan\"x\"$nl"
	ends 1
}

# elsewhere ANSWER SHOWN: with standard output a file, then a pipe, types
# ANSWER at the first prompt and expects SHOWN on the terminal, where the
# message goes; standard output gets the dialogue with its line ended.
elsewhere() {
	local into
	for into in file pipe; do
		rm -f "$tmp/screen" "$tmp/output"
		if [[ $into == file ]]; then
			start "exec >$(printf %q "$tmp/screen"); "
		else
			mkfifo "$tmp/output" || framework_failure_ mkfifo
			cat "$tmp/output" >"$tmp/screen" &
			copier=$!
			start "exec >$(printf %q "$tmp/output"); "
		fi
		shown "$tmp/screen" "$title$p1"
		answer "$1"
		expect "$2"
		ends 1
		[[ -z ${copier-} ]] || wait "$copier"
		copier=
		same "$case ($into)" "$stopped1" "$tmp/screen"
	done
}

# Standard input the terminal, standard output a file, a pipe or another
# terminal: the Enter echoed on the terminal ends no line of standard
# output, so the program ends it there.
case_pty_output_elsewhere() {
	elsewhere $'x\n' "$leg1$nan\"x\"$nl"
	start "exec >$(printf %q "$tmp/screen"); "
	answer $'3\n'
	answer $'4\n'
	ends 0
	same "$case (file, both legs)" "$asked${result}5"$'\n' "$tmp/screen"
}
# Standard output a device that is not a terminal (/dev/null): the message
# on the terminal starts a line of its own after an answer sent by Ctrl-D.
case_pty_output_to_dev_null() {
	start 'exec >/dev/null; '
	answer $'x\x04'
	expect "$nl$leg1$nan\"x\"$nl"
	ends 1
}

case_pty_other_terminal() {
	start '' "${helper[@]}" other-terminal "$tmp/screen" "${limited[@]}"
	shown "$tmp/screen" "${title//$'\n'/$'\r\n'}$p1"
	answer $'x\n'
	expect "$leg1$nan\"x\"$nl"
	ends 1
	same "$case: the other terminal" "${stopped1//$'\n'/$'\r\n'}" \
		"$tmp/screen"
}

# An Enter typed before the prompt appears, then an answer typed after it:
# the answer's Enter ends the prompt's line, and no empty line comes before
# the message.
case_pty_typed_ahead_then_answer() {
	start 'sleep 1; '
	answer $'\n'
	expect "$first"
	answer $'abc\n'
	expect "$leg1$nan\"abc\"$nl"
	ends 1
}

# A terminal that echoes only newlines: the echoed Enter ends the line.
case_pty_echo_newlines_only() {
	echoes=newlines
	start 'stty -echo echonl; '
	expect "$first"
	answer $'x\n'
	expect "$leg1$nan\"x\"$nl"
	ends 1
}

# Standard input opened as /dev/tty, whose device (5,0) stands for the
# terminal that standard output is: the echoed Enter ends the line there.
case_pty_dev_tty_input() {
	start 'exec </dev/tty; '
	expect "$first"
	answer $'abc\n'
	unmatched_dev_tty
	expect "$before$leg1$nan\"abc\"$nl"
	ends 1
}
# unmatched_dev_tty: sets `before` to what the program writes before a
# message when it can't tell that /dev/tty is standard output's terminal,
# where the emulator answers neither TIOCGDEV nor TIOCGPGRP: it ends the
# line itself.
unmatched_dev_tty() {
	before=
	if [[ $emulated == qemu-sparc64 ]]; then
		in_part_ "qemu-sparc64 answers neither TIOCGDEV nor TIOCGPGRP: /dev/tty is not matched with its terminal, and the program ends the line"
		before=$nl
	fi
}

# Standard output elsewhere, and the answer sent without an Enter (Ctrl-D,
# or an Enter outside canonical mode, echoed as ^J): the echo left the
# terminal's line open, and the message on standard error starts a line of
# its own there; standard output's line is ended too.
case_pty_output_elsewhere_no_enter() {
	elsewhere $'x\x04' "$nl$leg1$nan\"x\"$nl"
	rm -f "$tmp/screen"
	start "stty -icanon; exec >$(printf %q "$tmp/screen"); "
	shown "$tmp/screen" "$title$p1"
	answer x
	expect "$nl$leg1$nan\"x\"$nl"
	ends 1
	same "$case (file, -icanon)" "$stopped1" "$tmp/screen"
}

# An Enter typed before the first prompt appears was echoed before it, and
# ends none of its line, even alone: the line is ended before the message.
case_pty_enter_typed_ahead_then_ctrl_d() {
	start 'sleep 1; '
	answer $'\n'
	expect "$first"
	answer $'\x04'
	expect "$nl$leg1$ended$nl"
	ends 1
}

# The Enter typed ahead is used up by the byte it was: the Enter typed after
# the prompt ends the prompt's line, and no empty line comes before the
# message.
case_pty_enter_typed_ahead_then_enter() {
	start 'sleep 1; '
	answer $'\n'
	expect "$first"
	answer $'\n\x04'
	expect "$leg1$ended$nl"
	ends 1
}

# A word typed ahead in two reads' worth (ab, sent by Ctrl-D, then cd and
# Enter): all of it was echoed before the prompt, and its Enter ends none
# of the prompt's line.
case_pty_word_typed_ahead_in_two_pieces() {
	start 'sleep 1; '
	answer $'ab\x04cd\n'
	expect "$first"
	expect "$nl$leg1$nan\"abcd\"$nl"
	ends 1
}

# Standard output and standard error both files: the echo on the terminal
# is on neither, and the error file starts with the message itself.
case_pty_output_and_errors_elsewhere() {
	start "exec >$(printf %q "$tmp/screen") 2>$(printf %q "$tmp/errors"); "
	shown "$tmp/screen" "$title$p1"
	answer $'x\x04'
	ends 1
	same "$case: standard output" "$stopped1" "$tmp/screen"
	same "$case: standard error" "$leg1$nan\"x\""$'\n' "$tmp/errors"
}

# The longest message: a newline first (standard output is a file, and the
# answer was sent with Ctrl-D), then the quote of 16 bytes, each escaped,
# and "...", whole, with its closing quote and its newline.
case_pty_longest_message() {
	local word quoted
	word=$(repeat 20 $'\xe8')
	quoted=$(printf '\\xe8%.0s' {1..16})
	start "exec >$(printf %q "$tmp/screen"); "
	shown "$tmp/screen" "$title$p1"
	answer "$word"$'\x04'
	expect "$nl$leg1$nan\"$quoted...\"$nl"
	ends 1
}

# Outside canonical mode with echoctl, a sign and an Enter (echoed as -^J)
# leave the line open: the message starts a line of its own.
case_pty_noncanonical_sign() {
	echoes=no
	start 'stty -icanon; '
	expect "$first"
	answer $'-\n'
	expect "-^J$nl$leg1$nan\"-\"$nl"
	ends 1
}

# Outside canonical mode without echoctl, a typed newline is echoed as a
# new line, which ends the line: no empty line before the message, for a
# word, a decimal, and the second leg's word.
case_pty_noncanonical_without_echoctl() {
	echoes=no
	local typed
	for typed in x 3,5; do
		start 'stty -icanon -echoctl; '
		expect "$first"
		answer "$typed"$'\n'
		expect "$typed$nl$leg1$nan\"$typed\"$nl"
		ends 1
	done
	start 'stty -icanon -echoctl; '
	expect "$first"
	answer $'3\n'
	expect "3$nl$p2"
	answer $'x\n'
	expect "x$nl$leg2$nan\"x\"$nl"
	ends 1
}

# Standard input /dev/tty on a terminal numbered 256 or more, whose minor
# TIOCGDEV gives in two parts: /dev/tty is standard output's terminal, and
# the echoed Enter ends the line there.
case_pty_dev_tty_input_above_255() {
	terminal_numbered=("${helper[@]}" terminal-numbered 256)
	start "tty >$(printf %q "$tmp/tty"); exec </dev/tty; "
	expect "$first"
	[[ $(cat "$tmp/tty") =~ ^/dev/pts/([0-9]+)$ ]] && ((BASH_REMATCH[1] >= 256)) ||
		framework_failure_ "the terminal is $(cat "$tmp/tty"), not one numbered 256 or more"
	answer $'abc\n'
	unmatched_dev_tty
	expect "$before$leg1$nan\"abc\"$nl"
	ends 1
}

# A word typed after the prompt, in two reads (ab sent by Ctrl-D, then cd
# and Enter): its Enter ends the prompt's line, and no empty line comes
# before the message.
case_pty_word_in_two_reads() {
	start
	expect "$first"
	answer $'ab\x04cd\n'
	expect "$leg1$nan\"abcd\"$nl"
	ends 1
}

# A terminal numbered 261, whose minor has both of TIOCGDEV's parts, as
# /dev/tty on standard input.
case_pty_dev_tty_input_numbered_261() {
	terminal_numbered=("${helper[@]}" terminal-numbered 261)
	start "tty >$(printf %q "$tmp/tty"); exec </dev/tty; "
	expect "$first"
	[[ $(cat "$tmp/tty") =~ ^/dev/pts/([0-9]+)$ ]] && ((BASH_REMATCH[1] % 256 != 0)) ||
		framework_failure_ "the terminal is $(cat "$tmp/tty"), numbered a multiple of 256"
	answer $'abc\n'
	unmatched_dev_tty
	expect "$before$leg1$nan\"abc\"$nl"
	ends 1
}

# Echoing only newlines, an Enter, then x sent by Ctrl-D: the Enter ended
# the line, and the message starts right after it.
case_pty_echo_newlines_only_enter_then_word() {
	echoes=newlines
	start 'stty -echo echonl; '
	expect "$first"
	answer $'\n'
	answer $'x\x04'
	expect "$leg1$nan\"x\"$nl"
	ends 1
}

# Outside canonical mode, echoing nothing: the typed newline was not
# shown, so the message starts on a new line of its own.
case_pty_noncanonical_no_echo() {
	echoes=no
	start 'stty -icanon -echo -echoctl; '
	expect "$first"
	answer $'-\n'
	expect "$nl$leg1$nan\"-\"$nl"
	ends 1
}

# in_a_terminal COMMAND...: a RUNNER for the calls that a run in a terminal
# makes before it reads: COMMAND in one, after the shell code
# $terminal_prefix, with x and Enter typed.
in_a_terminal() {
	local command
	printf -v command '%q ' "$@"
	printf 'x\n' | script --quiet --return --command "$terminal_prefix exec $command" /dev/null \
		>/dev/null 2>&1
}
# without_tiocgdev CASE FD: runs the function CASE with TIOCGDEV refused
# for descriptor FD, as qemu-user refuses it, where strace can.
without_tiocgdev() {
	native_only_ "strace"
	need_strace_
	need_script_
	plan in_a_terminal "ioctl($2, TIOCGDEV#1:error=EINVAL"
	"$1" "${limited[@]}" strace -o "$tmp/trace" "${plan[@]}"
	landed
}

# Standard input /dev/tty, standard output another terminal: the echo does
# not end the line of that terminal, which is ended before the message.
# Where TIOCGDEV can't be asked (under qemu), /dev/tty is taken for the
# terminal on the other side only if that one is the controlling terminal.
dev_tty_input_other_terminal_output() { # LIMIT [STRACE...]
	start 'exec </dev/tty; ' "${helper[@]}" other-terminal "$tmp/screen" "$@"
	shown "$tmp/screen" "${title//$'\n'/$'\r\n'}$p1"
	answer $'x\n'
	expect "$leg1$nan\"x\"$nl"
	ends 1
	same "$case: the other terminal" "${stopped1//$'\n'/$'\r\n'}" "$tmp/screen"
}
case_pty_dev_tty_input_other_terminal_output() {
	dev_tty_input_other_terminal_output "${limited[@]}"
}
case_pty_dev_tty_input_other_terminal_output_without_tiocgdev() {
	terminal_prefix='exec </dev/tty >/dev/null; '
	without_tiocgdev dev_tty_input_other_terminal_output 0
}

# Standard input a terminal that is not the controlling one, standard
# output /dev/tty: what is typed there is echoed on the other terminal, and
# the line of /dev/tty is ended before the message.  Under qemu, /dev/tty
# is taken for standard input's terminal only if that one is the
# controlling terminal.
other_terminal_input_dev_tty_output() { # LIMIT [STRACE...]
	mkfifo "$tmp/keys" || framework_failure_ mkfifo
	start 'exec >/dev/tty; ' "${helper[@]}" terminal-input "$tmp/keys" "$@"
	expect "$first"
	printf 'x\n' >"$tmp/keys"
	expect "$nl$leg1$nan\"x\"$nl"
	ends 1
}
case_pty_other_terminal_input_dev_tty_output() {
	other_terminal_input_dev_tty_output "${limited[@]}"
}
case_pty_other_terminal_input_dev_tty_output_without_tiocgdev() {
	terminal_prefix='exec >/dev/tty; '
	without_tiocgdev other_terminal_input_dev_tty_output 1
}

run_case

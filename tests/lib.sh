# shellcheck shell=bash
# SPDX-License-Identifier: ISC
# Sourced by every test script: the outcomes, a temporary folder, the
# program's texts, the kinds of standard input, and one comparison with one
# failure format.  A script takes its own arguments first and the command
# that runs the program last: PROGRAM, or EMULATOR... PROGRAM for a cross
# build.  It exits 0 when every check passed, 1 when one failed, 77 when it
# can't run here (ctest counts that as skipped) and 99 when its own set-up
# failed, which says nothing of the program.  Every run of the program
# ends within $run_limit seconds.
# KEEP=yes keeps the temporary folder and says where it is, with the two
# files of every check in kept/.

set -u
export LC_ALL=C

# The outcomes are told on the script's own standard output, also from
# where a check has redirected it.
exec {report}>&1
framework_failure_() {
	echo "set-up failed: $*" >&"$report"
	exit 99
}
skip_() {
	echo "skipped: $*" >&"$report"
	if [[ -n ${IPOTENUSA_SKIPPED-} && -n ${IPOTENUSA_TEST-} ]]; then
		mkdir -p "$IPOTENUSA_SKIPPED" && echo "$*" >"$IPOTENUSA_SKIPPED/$IPOTENUSA_TEST"
	fi
	exit 77
}

# The tools that every script uses.
for tool in perl:perl timeout:coreutils cmp:diffutils; do
	command -v "${tool%%:*}" >/dev/null || framework_failure_ "${tool%%:*} is missing (Debian's ${tool#*:})"
done
tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A script of cases (functions case_NAME, one ctest test each) takes the
# case first.
if grep -q '^case_[a-z0-9_]*()' "$0"; then
	case=${1-}
	shift
fi
# The helper, after the module that makes any failure of it, at its
# start-up too, a set-up failure.
helper=(perl -I "$tests_dir" -MHelperFailure "$tests_dir/helper.pl")
# A helper that can't start (a syntax error, a missing module) would make
# every check after it fail: it is tried once, loading all it may load.
helper_started=$("${helper[@]}" ready 2>&1)
[[ $helper_started == ready ]] ||
	framework_failure_ "$tests_dir/helper.pl can't start: ${helper_started:-it printed nothing}"
tmp=$(mktemp -d) || framework_failure_ "no temporary folder"
# The helper writes its own failures here too, wherever it runs: a check
# that fails after one says nothing of the program.
export IPOTENUSA_HELPER_ERRORS=$tmp/helper-errors
cleanup_() {
	if [[ ${KEEP-} == yes ]]; then
		echo "kept $tmp"
	else
		rm -rf "$tmp"
	fi
}
trap cleanup_ EXIT
failures=0
(($# > 0)) || framework_failure_ "no command that runs the program"
# The program, after its emulator, and the command that runs it within
# $run_limit seconds: a run that hangs is stopped with all it started, says
# so on its standard error, and exits 124, which `check` reports.  A
# wrapper such as strace comes after `limited` and before `target`.  In a
# terminal, `limited_in_terminal` leaves the program in the terminal's
# foreground group, and stops only the command it runs.
target=("$@")
emulator=("${target[@]:0:$#-1}")
run_limit=20
limited=(timeout --verbose --kill-after=5 "$run_limit")
# The next reader of what a run leaves, in the code that a test gives
# bash -c, has the same limit: `exec timeout --kill-after=5 "$RUN_LIMIT"
# cat`.
export RUN_LIMIT=$run_limit
# shellcheck disable=SC2034 # for the scripts that source this
limited_in_terminal=(timeout --foreground --verbose --kill-after=5 "$run_limit")
program=("${limited[@]}" "${target[@]}")

# need_buffer_: $buffer, the size of the program's input buffer, which ctest
# passes from the build; run by hand, a script reads it from the build
# folder of the program it runs.  Tests that sit on a buffer's edge compute
# their offsets from it.
need_buffer_() {
	local cache
	cache=$(dirname "${target[-1]}")/CMakeCache.txt
	buffer=${IPOTENUSA_INPUT_BUFFER-}
	[[ -n $buffer || ! -f $cache ]] ||
		buffer=$(sed -n 's/^IPOTENUSA_INPUT_BUFFER:STRING=//p' "$cache")
	[[ $buffer =~ ^[1-9][0-9]*$ ]] ||
		framework_failure_ "no input buffer size: IPOTENUSA_INPUT_BUFFER is not set, and $cache does not say"
}
# native_only_ WHAT: skips where the program runs under an emulator.
native_only_() {
	((${#emulator[@]} == 0)) || skip_ "$* under an emulator"
}
# in_part_ REASON: the test leaves a part out here, or expects what the
# program does with an emulator's wrong answer, as REASON says; the reason
# is listed with the skipped tests.
in_part_() {
	local note=$tmp/in_part
	grep -qxF -- "in part: $*" "$note" 2>/dev/null && return
	echo "in part: $*" | tee -a "$note" >&"$report"
	if [[ -n ${IPOTENUSA_SKIPPED-} && -n ${IPOTENUSA_TEST-} ]]; then
		mkdir -p "$IPOTENUSA_SKIPPED" && cp "$note" "$IPOTENUSA_SKIPPED/$IPOTENUSA_TEST"
	fi
}
# The emulator, by name, and what it gets wrong.  qemu-sparc64 passes
# SPARC's number of SO_PEEK_OFF to the host, which takes it for
# SO_PROTOCOL: the program finds a peek offset that it can't set to 0, and
# reads every stream socket a byte at a time.  It answers neither TIOCGDEV
# nor TIOCGPGRP, so /dev/tty can't be matched with its terminal.
emulated=${emulator[0]-}
emulated=${emulated##*/}
no_socket_peeks="$emulated can't pass SO_PEEK_OFF: stream sockets are read a byte at a time"
# kinds_ KIND...: sets `kinds` to the KINDs of standard input that can be
# tested here: stream sockets are left out under qemu-sparc64.
kinds_() {
	kinds=()
	local kind
	for kind in "$@"; do
		if [[ $kind == socket && $emulated == qemu-sparc64 ]]; then
			in_part_ "no stream socket: $no_socket_peeks"
		else
			kinds+=("$kind")
		fi
	done
}

# need_script_: skips where script(1) can't make a terminal.
need_script_() {
	command -v script >/dev/null || skip_ "script is missing (Debian's bsdutils)"
	script --quiet --return --command true /dev/null </dev/null >/dev/null 2>&1 ||
		framework_failure_ "script can't make a terminal here"
}
# need_strace_: skips where strace can't trace the program.
need_strace_() {
	command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null ||
		skip_ "strace is missing (Debian's strace), or can't trace here"
	# LeakSanitizer can't work under ptrace; a sanitized build is checked
	# for leaks by the other tests.
	export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
}

# Faults on demand, made by strace.  An injection is CALL#N:ACTION, such as
# read(0,#2:error=EIO: strace's ACTION (error=E, retval=V, delay_enter=US,
# delay_exit=US) for the Nth call whose line in a trace starts with CALL;
# #N+ is that call and every later one of its system call.  CALL may end in
# *TEXT, which the line must also hold (recvfrom(0,*MSG_PEEK), and {own} in
# it stands for the read end of the program's own pipe, as pipe2 made it.
#
# plan RUNNER INJECTION...: finds the call each INJECTION means, in the
# trace of a run of RUNNER with the injections before it, and sets `plan`
# to strace's options for all of them.  RUNNER is a command that runs the
# program as the words it is given: strace's, then the program's.
#
# A program instrumented for coverage writes its counts as it exits, with
# open, fcntl, read, lseek, write and close: a fault of one of those that
# lasts to the end (#N+) fails that write, or, failing its read, has it
# overwrite every count of the runs before.  Such a run keeps its counts
# apart, where they are lost, and its messages out of standard error:
# `apart` comes before strace in every run that plan and injected make.
plan() {
	local runner=$1 injection
	shift
	plan=() planned=() plan_when=() apart=()
	for injection in "$@"; do
		"$runner" "${limited[@]}" "${apart[@]}" strace -o "$tmp/trace" "${plan[@]}" "${target[@]}"
		local call=${injection%%#*} rest=${injection#*#}
		local n=${rest%%:*} action=${rest#*:} when
		when=$(call_number "$tmp/trace" "$call" "${n%+}")
		[[ -n $when ]] ||
			framework_failure_ "the injection $injection: a run without it makes no such call"
		[[ $n == *+ ]] && when+=+
		plan+=(-e "inject=${call%%(*}:$action:when=$when")
		planned+=("$injection")
		plan_when+=("${when%+}")
		if [[ ${IPOTENUSA_COVERAGE-} == ON && $n == *+ && ${call%%(*} =~ ^(open|openat|fcntl|read|lseek|write|close)$ ]]; then
			apart=(env "GCOV_PREFIX=$tmp/counts-apart" "GCOV_ERROR_FILE=$tmp/counts-apart.errors")
		fi
	done
}
# call_number TRACE CALL N: which call of its system call, counted from 1,
# is the Nth that starts with CALL in TRACE; nothing if there is none.
call_number() {
	local own call=$2 also='' after=''
	if [[ $call == *"{own}"* ]]; then
		# The descriptor may have served another file before pipe2
		# made it, as the loader's.
		after=pipe2\(
		own=$(sed -n 's/^pipe2(\[\([0-9]*\),.*/\1/p' "$1" | head -n 1)
		call=${call//\{own\}/$own}
	fi
	if [[ $call == *\** ]]; then
		also=${call#*\*} call=${call%%\**}
	fi
	awk -v syscall="${call%%(*}(" -v call="$call" -v also="$also" -v after="$after" -v n="$3" '
		after != "" && index($0, after) == 1 { after = "" }
		index($0, syscall) == 1 {
			k++
			if (after == "" && index($0, call) == 1 && index($0, also) > 0 && ++found == n) {
				print k
				exit
			}
		}' "$1"
}
# landed: each planned injection hit the call it means in $tmp/trace, the
# trace of the run with them all: that call is still the one strace
# counted, and strace marked it.  If one missed, the set-up failed.
landed() {
	local i call n line
	for i in "${!planned[@]}"; do
		call=${planned[i]%%#*} n=${planned[i]#*#}
		n=${n%%:*}
		line=$(awk -v syscall="${call%%(*}(" -v when="${plan_when[i]}" \
			'index($0, syscall) == 1 && ++k == when { print; exit }' "$tmp/trace")
		[[ $(call_number "$tmp/trace" "$call" "${n%+}") == "${plan_when[i]}" &&
			$line =~ \((INJECTED|DELAYED)\)$ ]] ||
			framework_failure_ "the injection ${planned[i]} missed: call ${plan_when[i]} of ${call%%(*} was ${line:-not made}"
	done
}
# c_library_text ERRNO: the text that the program's C library gives for
# the errno named ERRNO.
c_library_text() {
	local tool=${IPOTENUSA_C_LIBRARY_TEXT:-$(dirname "${target[-1]}")/tests/c_library_text} text
	text=$("${emulator[@]}" "$tool" "$1") || framework_failure_ "$tool $1 failed"
	printf '%s' "$text"
}
# on_nothing COMMAND...: a RUNNER for the calls that every run makes in the
# same place, such as the first read of standard input or the first write
# of standard output: COMMAND on /dev/null, its output dropped.
on_nothing() {
	"$@" </dev/null >/dev/null 2>&1
}
# injected RUNNER INJECTION...: plans the injections, runs RUNNER with
# them, and checks that each landed.
injected() {
	plan "$@"
	"$1" "${limited[@]}" "${apart[@]}" strace -o "$tmp/trace" "${plan[@]}" "${target[@]}"
	landed
}

# The dialogue's texts, from tests/texts: a run that reads both legs writes
# "$asked$result" and the number; a run stopped at leg 1 or 2 ends that
# prompt's line; a diagnostic is "$leg1$nan" and the quoted word, or
# "$leg2$range", and so on.  `texts` lists their names.
texts=()
while IFS= read -r line; do
	[[ $line == \#* || -z $line ]] && continue
	[[ $line =~ ^([a-zA-Z0-9_]+)=\"(.*)\"$ ]] ||
		framework_failure_ "tests/texts: not NAME=\"TEXT\": $line"
	printf -v "${BASH_REMATCH[1]}" '%s' "${BASH_REMATCH[2]//\\n/$'\n'}"
	texts+=("${BASH_REMATCH[1]}")
done <"$tests_dir/texts" || framework_failure_ "no $tests_dir/texts"
# shellcheck disable=SC2154 # named by the loop above
asked=$title$p1$p2
# shellcheck disable=SC2034 # for the scripts that source this
stopped1=$title$p1$'\n' stopped2=$asked$'\n'

# expand VARIABLE FIELD WHERE: FIELD of a table, in the escapes of printf's
# %b, with each {NAME} standing for the text NAME of tests/texts (or
# asked, stopped1, stopped2), into VARIABLE; WHERE names the row.
expand() {
	local value text
	printf -v value '%b' "$2"
	while [[ $value =~ \{([a-z0-9_A-Z]+)\} ]]; do
		text=${BASH_REMATCH[1]}
		[[ -v $text ]] || framework_failure_ "$3: no text {$text} in tests/texts"
		value=${value//"{$text}"/${!text}}
	done
	printf -v "$1" '%s' "$value"
}

# repeat N CHAR: N copies of one character.
repeat() {
	head -c "$1" /dev/zero | tr '\0' "$2"
}

# helper_failed_: a set-up failure if the helper has failed anywhere, so
# that what followed is not taken for the program's fault.
helper_failed_() {
	[[ ! -s $IPOTENUSA_HELPER_ERRORS ]] || framework_failure_ "$(cat "$IPOTENUSA_HELPER_ERRORS")"
}

# flunk WHAT: a check that is not a comparison of bytes failed, as WHAT
# says.
flunk() {
	helper_failed_
	failures=$((failures + 1))
	echo "FAIL $*" >&"$report"
}

# same NAME EXPECTED FILE: FILE must hold exactly the bytes EXPECTED.
same() {
	printf '%s' "$2" >"$tmp/expected"
	same_files "$1" "$tmp/expected" "$3"
}
# same_files NAME EXPECTED_FILE FILE: the same for the bytes of a file.  A
# short mismatch shows both whole; a long one, the sizes and the bytes
# around the first difference.
checks=0
same_files() {
	checks=$((checks + 1))
	if [[ ${KEEP-} == yes ]]; then
		mkdir -p "$tmp/kept"
		cp "$2" "$tmp/kept/$checks.expected"
		cp "$3" "$tmp/kept/$checks.got"
		echo "$checks $1" >>"$tmp/kept/checks"
	fi
	cmp -s "$2" "$3" && return 0
	flunk "$1"
	differences "$2" "$3" >&"$report"
	return 1
}
# differences EXPECTED_FILE FILE: how the two differ.
differences() {
	local size_expected size_got at
	size_expected=$(wc -c <"$1")
	size_got=$(wc -c <"$2")
	if ((size_expected <= 64 && size_got <= 64)); then
		echo "  expected $(quoted "$1" 1 64)"
		echo "  got      $(quoted "$2" 1 64)"
	else
		# cmp -l lists the differing bytes by number, in every locale;
		# none differs where one file is the start of the other.
		at=$(cmp -l "$1" "$2" 2>/dev/null | awk '{ print $1; exit }')
		[[ -n $at ]] || at=$(((size_expected < size_got ? size_expected : size_got) + 1))
		local from=$((at > 24 ? at - 24 : 1))
		echo "  expected $size_expected bytes, got $size_got; the first difference is byte $at"
		echo "  expected from byte $from: $(quoted "$1" "$from" 48)"
		echo "  got      from byte $from: $(quoted "$2" "$from" 48)"
	fi
	# A text of the program that was expected and not found may have
	# changed in the program, and not in tests/texts, where the tests
	# take it from.
	local name expected got
	expected=$(cat "$1" 2>/dev/null) got=$(cat "$2" 2>/dev/null)
	for name in "${texts[@]}"; do
		if [[ $expected == *"${!name}"* && $got != *"${!name}"* ]]; then
			echo "  the text $name of tests/texts was expected and not found"
		fi
	done
}
# quoted FILE FROM COUNT: COUNT bytes of FILE from byte FROM (counted from
# 1), as bash quotes them.
quoted() {
	local text
	text=$(tail -c "+$2" "$1" | head -c "$3" && echo .)
	printf '%q' "${text%.}"
}

# returns COMMAND...: runs COMMAND, and keeps its exit status for `check`.
returns() {
	"$@"
	echo $? >"$tmp/status"
}
# run INPUT_FILE [ARG...]: runs the program on INPUT_FILE; `check` compares
# what it left.
run() {
	local input=$1
	shift
	returns "${program[@]}" "$@" <"$input" >"$tmp/out" 2>"$tmp/err"
}
# check NAME STATUS STDOUT STDERR
check() {
	[[ $(cat "$tmp/status") != 124 ]] || flunk "$1: the run timed out after $run_limit s"
	same "$1: exit status" "$2"$'\n' "$tmp/status"
	same "$1: standard output" "$3" "$tmp/out"
	same "$1: standard error" "$4" "$tmp/err"
}

# feed KIND FILE COMMAND...: runs COMMAND with the bytes of FILE on its
# standard input, which is of KIND: file; pipe, written while COMMAND reads;
# full-pipe, which holds all of them before COMMAND starts (as bash gives a
# here-string), so that what has arrived does not depend on timing; fifo;
# socket, a stream socket whose other end shuts down once it has written
# them, most of them before COMMAND starts; or packets, a pipe in packet
# mode that holds as one packet each part of FILE that a NUL byte ends.
feed() {
	local kind=$1 file=$2 status
	shift 2
	case $kind in
	file) "$@" <"$file" ;;
	pipe) cat "$file" | "$@" ;;
	full-pipe | socket) "${helper[@]}" "$kind" "$file" "$@" ;;
	packets)
		local parts
		readarray -d '' -t parts <"$file"
		"${helper[@]}" packets "${parts[@]}" -- "$@"
		;;
	fifo)
		rm -f "$tmp/fifo"
		mkfifo "$tmp/fifo" || framework_failure_ mkfifo
		cat "$file" >"$tmp/fifo" 2>/dev/null &
		local writer=$!
		"$@" <"$tmp/fifo"
		status=$?
		wait "$writer"
		return "$status"
		;;
	*) framework_failure_ "feed: no kind $kind" ;;
	esac
	status=$?
	# The helper's own failure, or perl's, never the program's.
	((status != 99 && status != 255)) || framework_failure_ "feed $kind: the helper failed ($status)"
	return "$status"
}

# held_open WRITER COMMAND...: runs COMMAND on a FIFO that the
# shell code WRITER writes into and then holds open, so that the input has
# not ended when COMMAND must answer; `check` compares what it left, and
# $waited is how many milliseconds COMMAND ran once WRITER had written.
held_open() {
	local writer=$1 pid to written
	shift
	rm -f "$tmp/fifo"
	mkfifo "$tmp/fifo" || framework_failure_ mkfifo
	"$@" <"$tmp/fifo" >"$tmp/out" 2>"$tmp/err" &
	pid=$!
	exec {to}>"$tmp/fifo"
	bash -c "$writer" >&"$to" || framework_failure_ "held_open: $writer"
	written=$(now_ms)
	wait "$pid"
	echo $? >"$tmp/status"
	# shellcheck disable=SC2034 # for the scripts that source this
	waited=$(($(now_ms) - written))
	exec {to}>&-
}

# now_ms: the time in milliseconds.
now_ms() {
	local now=${EPOCHREALTIME/[.,]/}
	echo $((now / 1000))
}

# left NAME KIND INPUT EXPECTED: after one run on INPUT, given as KIND, the
# next reader of the same standard input must get EXPECTED.
left() {
	printf '%s' "$3" >"$tmp/in"
	feed "$2" "$tmp/in" bash -c '"$@" >/dev/null 2>&1; exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
		- "${program[@]}" >"$tmp/rest"
	same "$1 ($2): what is left" "$4" "$tmp/rest"
}

finish() {
	helper_failed_
	if ((failures > 0)); then
		echo "$failures checks failed" >&"$report"
		exit 1
	fi
	exit 0
}

# run_case: runs the function case_CASE of the script, which ctest
# registers as the test SCRIPT.CASE, and ends the script.
run_case() {
	declare -F "case_$case" >/dev/null || framework_failure_ "no case $case in $0"
	"case_$case"
	finish
}

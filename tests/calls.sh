#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# The system calls that a run makes, traced by strace and counted: each
# kind of standard input is read the way meant for it, and nothing is asked
# that the kind does not need.  Native builds only.
#
# usage: calls.sh CASE PROGRAM

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_buffer_
need_strace_

# The call that asks what standard input is: glibc's newfstatat, musl's
# fstat, fstat64 or statx elsewhere.
stat_of_0='^\(newfstatat\|fstat\|fstat64\|statx\)(0,'
# from_the_start: the calls in $tmp/trace.all from the look at standard
# input on (what comes before is the loader's), into $tmp/trace, and those
# up to the last write of standard output (what comes after is the exit's,
# or gcov's), into $tmp/trace.run, less the fcntl with which musl's open
# sets O_CLOEXEC a second time.
from_the_start() {
	sed -n "/$stat_of_0/,\$p" "$tmp/trace.all" >"$tmp/trace"
	[[ -s $tmp/trace ]] || framework_failure_ "no fstat of standard input in the trace"
	tac "$tmp/trace" | sed -n '/^write(1,/,$p' | tac | grep -v '^fcntl([0-9]*, F_SETFD, FD_CLOEXEC)' >"$tmp/trace.run"
}
# calls KIND: the system calls of a run on $tmp/in given as KIND, in
# $tmp/trace, from the look at standard input on.
calls() {
	feed "$1" "$tmp/in" "${limited[@]}" strace -o "$tmp/trace.all" "${target[@]}" >/dev/null 2>&1
	from_the_start
}
# count NAME PATTERN EXPECTED [TRACE]: how many calls in $tmp/trace (or
# TRACE) match PATTERN.
count() {
	grep -c -- "$2" "${4:-$tmp/trace}" >"$tmp/count"
	same "$1" "$3"$'\n' "$tmp/count"
}

# Each text is written once, when the dialogue reaches it.  A pipe or a
# socket is looked into once when both legs have arrived together; a file
# needs no look, and one read.  What standard input is, is asked once, and
# so is what /dev/null is.  The bytes used are dropped from a pipe into the
# null device, not read a second time.  No run makes more calls than these,
# and one more for a buffer larger than a pipe's default, which the
# program's own pipe is raised to.
case_each_kind() {
	local all='^[a-z0-9_]*(' raised=$((buffer > 65536 ? 1 : 0)) null
	printf '3 4\n' >"$tmp/in"
	calls file
	count "fstat (file)" "$stat_of_0" 1
	count "writes (file)" '^write(1,' 3
	count "looks (file)" '^\(pipe2(\|\(tee\|recvfrom\|getsockopt\|fcntl\)(0,\)' 0
	count "reads (file)" '^\(read\|pread64\)(0,' 1
	count "give-backs (file)" '^lseek(0,' 2
	count "all calls (file)" "$all" 7 "$tmp/trace.run"
	calls pipe
	count "fstat (pipe)" "$stat_of_0" 1
	count "writes (pipe)" '^write(1,' 3
	count "looks (pipe)" '^tee(0,' 1
	count "reads of the copies (pipe)" '^read(' 1 "$tmp/trace.run"
	count "give-backs (pipe)" '^splice(0, NULL, [0-9]*, NULL, [0-9]*, SPLICE_F_NONBLOCK)' 2
	count "/dev/null (pipe)" '^open\(at\)\?(\(AT_FDCWD, \)\?"/dev/null", O_WRONLY|O_NOCTTY|O_NONBLOCK|\(O_LARGEFILE|\)\?O_CLOEXEC)' 1
	null=$(sed -n 's/^open\(at\)\?(.*"\/dev\/null".* = \([0-9]*\)$/\2/p' "$tmp/trace")
	count "what /dev/null is (pipe)" "^\(newfstatat\|fstat\|fstat64\|statx\)(${null:-none}," 1
	count "other calls on the pipe (pipe)" '^\(lseek\|ioctl\|read\|fcntl\)(0,' 0
	count "all calls (pipe)" "$all" $((11 + raised)) "$tmp/trace.run"
	calls socket
	count "fstat (socket)" "$stat_of_0" 1
	count "writes (socket)" '^write(1,' 3
	count "looks (socket)" '^recvfrom(0, .*MSG_PEEK' 1
	count "all calls (socket)" "$all" 9 "$tmp/trace.run"
}

# A terminal is asked what it is once: one fstat and one TCGETS of standard
# input, whatever the screen needs to know of it.
case_terminal() {
	need_script_
	local command
	printf -v command '%q ' "${limited_in_terminal[@]}" strace -o "$tmp/trace.all" "${target[@]}"
	printf '3 4\n' | script --quiet --return --command "$command" /dev/null >/dev/null 2>&1
	from_the_start
	count "fstat (terminal)" "$stat_of_0" 1
	count "TCGETS (terminal)" '^ioctl(0, TCGETS' 1
}

# A character device that is not a terminal is read plainly: no wait for
# input typed ahead, and nothing handed back by an lseek that may not move.
case_devices() {
	"${limited[@]}" strace -o "$tmp/trace" "${target[@]}" </dev/null >/dev/null 2>&1
	count "polls (/dev/null)" '^poll(' 0
	"${limited[@]}" strace -o "$tmp/trace" "${target[@]}" </dev/zero >/dev/null 2>&1
	count "seeks (/dev/zero)" '^lseek(0,' 0
}

# A pipe written after the program starts: the first look waits in tee, and
# no look fails before it.
case_late_pipe() {
	printf '3 4\n' >"$tmp/in"
	{ sleep 0.2; cat "$tmp/in"; } | "${limited[@]}" strace -o "$tmp/trace.all" "${target[@]}" >/dev/null 2>&1
	from_the_start
	grep -m1 '^\(tee\|poll\)(' "$tmp/trace" | sed 's/ *= .*//; s/^tee(0, [0-9]*,/tee(0, N,/' >"$tmp/first"
	same "late_pipe: the first look" "tee(0, N, $buffer, 0)"$'\n' "$tmp/first"
	count "late_pipe: failed looks" '^tee(0, .* = -1' 0
	count "late_pipe: polls" '^poll(' 0
}

# Reads and looks take pieces of the buffer's size.
case_read_size() {
	{ repeat $((3 * buffer)) ' '; printf '3 4\n'; } >"$tmp/in"
	calls file
	count "full reads (file)" "^read(0, .*, $buffer) *= $buffer\$" 3
	calls full-pipe
	count "full looks (pipe)" "^tee(0, [0-9]*, $buffer, 0) *= $buffer\$" 3
}

# Standard input is left as the caller made it: no pipe is resized, and no
# socket option is set.  A stream socket with a peek offset (SO_PEEK_OFF)
# is not looked into, since a look would start at the offset: it is read a
# byte at a time.
case_callers_descriptors() {
	{ repeat 1000000 ' '; printf '3 4\n'; } >"$tmp/in"
	calls pipe
	count "pipe size (1 MB through a pipe)" '^fcntl(0,' 0
	printf '3 4\n5 12\n' >"$tmp/in"
	"${helper[@]}" socket --peek-offset 4 "$tmp/in" "${limited[@]}" strace -o "$tmp/trace.all" "${target[@]}" >/dev/null 2>&1
	from_the_start
	count "options set (socket with a peek offset)" '^setsockopt(' 0
	count "looks (socket with a peek offset)" 'MSG_PEEK' 0
	count "reads (socket with a peek offset)" '^read(0, "[^"]*", 1) *= 1$' 4
}

# A datagram socket is read plainly, never looked into.
case_datagrams() {
	"${helper[@]}" datagrams '3 4' rest -- "${limited[@]}" strace -o "$tmp/trace" "${target[@]}" >"$tmp/out" 2>/dev/null
	same datagrams "$asked${result}5"$'\n' "$tmp/out"
	count "looks (datagrams)" 'MSG_PEEK' 0
}

# A full non-blocking standard output, drained once the program waits for
# it: it waits in poll, not in a loop of writes, and writes once it can.
case_full_nonblocking_output() {
	printf '3 4\n' >"$tmp/in"
	"${helper[@]}" drained-output "$tmp/drained" "$tmp/trace" \
		"${limited[@]}" strace -o "$tmp/trace" "${target[@]}" <"$tmp/in" 2>"$tmp/err"
	(($? != 99)) || framework_failure_ "a full non-blocking output"
	tail -c $((${#asked} + ${#result} + 2)) "$tmp/drained" >"$tmp/out"
	same "full_nonblocking_output: written once drained" "$asked${result}5"$'\n' "$tmp/out"
	count "full_nonblocking_output: waits on standard output" '^poll(\[{fd=1, events=POLLOUT}\]' 1
	count "full_nonblocking_output: writes" '^write(1,' 4
}

run_case

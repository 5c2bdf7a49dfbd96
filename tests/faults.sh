#!/bin/bash
# SPDX-License-Identifier: ISC
# System calls that fail or stop half-way, made on demand by strace's fault
# injection: the Nth call of a kind returns an error instead of reaching the
# kernel.  The inputs are laid out from the size of the read buffer
# ($buffer), so that a read ends at the place under test.  strace sees only
# native programs, so this script runs on native builds only.
#
# usage: faults.sh CASE PROGRAM

source "$(dirname "$0")/lib.sh"
need_buffer_
need_strace_

# inject INJECTION... -- REST...: sets `options` to strace's options for
# each INJECTION, its `when` counted from the first read of standard input,
# or write of standard output, and `rest` to the words after --.
inject() {
	options=()
	while [[ $1 != -- ]]; do
		local injection=$1
		case $injection in
		read:*:when=*) injection=${injection%when=*}when=$((${injection##*when=} + reads_before)) ;;
		write:*:when=*) injection=${injection%when=*}when=$((${injection##*when=} + writes_before)) ;;
		esac
		options+=(-e "inject=$injection")
		shift
	done
	shift
	rest=("$@")
}
# fault NAME KIND INJECTION... -- STATUS STDOUT STDERR: runs the program on
# $tmp/in, given as KIND, under strace with each INJECTION, and checks the
# run.
fault() {
	local name=$1 kind=$2
	shift 2
	inject "$@"
	feed "$kind" "$tmp/in" strace -o /dev/null "${options[@]}" "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check "$name ($kind)" "${rest[@]}"
}
# fault_left NAME KIND INJECTION... -- EXPECTED: the next reader gets
# EXPECTED after a run on $tmp/in with each INJECTION.
fault_left() {
	local name=$1 kind=$2
	shift 2
	inject "$@"
	feed "$kind" "$tmp/in" bash -c '"$@" >/dev/null 2>&1; exec cat' - \
		strace -o /dev/null "${options[@]}" "${program[@]}" >"$tmp/rest"
	same "$name ($kind): what is left" "${rest[0]}" "$tmp/rest"
}

eio=$read_error$reason_EIO

# A failed read in the middle of a leg is an error, never a result, wherever
# it falls.
case_read_errors() {
	{ repeat $((buffer - 1)) ' '; printf -- '-3 4\n'; } >"$tmp/in"
	fault eio_after_sign file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ repeat $((buffer - 3)) ' '; printf '12345 4\n'; } >"$tmp/in"
	fault eio_inside_digits file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ repeat $((buffer + buffer / 2)) ' '; printf '3 4\n'; } >"$tmp/in"
	fault eio_inside_white_space file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ printf -- -; repeat $((buffer + 4464)) 0; printf '3 4\n'; } >"$tmp/in"
	fault eio_inside_zeros file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
	# After a transient error, the next reader gets what the reads did
	# not use: the zeros after the first buffer.
	fault_left eio_inside_zeros file read:error=EIO:when=2 -- "$(repeat 4465 0)3 4"$'\n'
	{ repeat $((buffer + 4464)) 7; printf ' 4\n'; } >"$tmp/in"
	fault eio_inside_dropped_digits file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
	{ printf '3'; repeat $((buffer + 4464)) ' '; printf '4\n'; } >"$tmp/in"
	fault eio_at_leg_2 file read:error=EIO:when=2 -- 1 "$stopped2" "$leg2$eio"$'\n'
	printf '3 4\n' >"$tmp/in"
	fault eio_from_a_pipe pipe tee:error=EIO:when=1 -- 1 "$stopped1" "$leg1$eio"$'\n'
	# The read of the copy that tee made is a read of the input too.
	fault eio_reading_the_copy full-pipe read:error=EIO:when=1 -- 1 "$stopped1" "$leg1$eio"$'\n'
}

# What the reads used before the error is taken, and nothing more: the
# blanks that the first look showed, as many as the pipe or the socket held
# then, up to a buffer.
case_rest_after_a_read_error() {
	local kind call seen
	printf '%s3 4 rest\n' "$(repeat "$buffer" ' ')" >"$tmp/in"
	for kind in full-pipe socket; do
		[[ $kind == full-pipe ]] && call=tee || call=recvfrom
		feed "$kind" "$tmp/in" bash -c '"$@" >/dev/null 2>&1; exec cat' - \
			strace -o "$tmp/trace" -e "trace=$call" -e "inject=$call:error=EIO:when=2" \
			"${program[@]}" >"$tmp/rest"
		seen=$(sed -n '1s/.*= \([0-9]*\)$/\1/p' "$tmp/trace")
		[[ -n $seen ]] || framework_failure_ "no first look in the trace"
		tail -c "+$((seen + 1))" "$tmp/in" >"$tmp/expected.rest"
		same_files "eio_from_a_$kind: what is left" "$tmp/expected.rest" "$tmp/rest"
	done
}

# The reads that take the used bytes out of a pipe, before each text is
# written: the first takes "3", the second " 4".  Interrupted, such a read
# is tried again; failed, it is a read error, and the run stops before the
# next text, with the bytes it could not take left in the pipe.
case_give_back() {
	printf '3 4 rest\n' >"$tmp/in"
	fault give_back_EINTR full-pipe read:error=EINTR:when=2 -- 0 "$asked${result}5"$'\n' ''
	fault_left give_back_EINTR full-pipe read:error=EINTR:when=2 -- $' rest\n'
	fault give_back_EIO_before_prompt full-pipe read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
	fault_left give_back_EIO_before_prompt full-pipe read:error=EIO:when=2 -- $'3 4 rest\n'
	fault give_back_EIO_before_result full-pipe read:error=EIO:when=4 -- 1 "$stopped2" "$leg2$eio"$'\n'
	fault_left give_back_EIO_before_result full-pipe read:error=EIO:when=4 -- $' 4 rest\n'
	fault give_back_EIO_from_a_socket socket read:error=EIO:when=2 -- 1 "$stopped2" "$leg2$eio"$'\n'
	# Before a diagnostic, the blank before the word can't be taken: the
	# read error is what the run reports.
	printf '3 x y\n' >"$tmp/in"
	fault give_back_EIO_before_a_diagnostic full-pipe read:error=EIO:when=4 -- 1 "$stopped2" "$leg2$eio"$'\n'
	# Between two looks at white space: the blanks stay in the pipe.
	{ printf 3; repeat $((2 * buffer)) ' '; printf '4 rest\n'; } >"$tmp/in"
	fault give_back_EIO_between_looks full-pipe read:error=EIO:when=4 -- 1 "$stopped2" "$leg2$eio"$'\n'
	fault_left give_back_EIO_between_looks full-pipe read:error=EIO:when=4 -- "$(repeat $((2 * buffer)) ' ')4 rest"$'\n'
}

# The reads that give back find the bytes gone (another reader of the same
# pipe took them, and the writer may have closed it): they count as taken,
# and the next look starts where the pipe is.  Here nobody took them, so the
# next look finds the first leg again, and the second leg is 3 too.
case_give_back_finds_nothing() {
	printf '3 4 rest\n' >"$tmp/in"
	fault give_back_EAGAIN full-pipe read:error=EAGAIN:when=2 -- 0 "$asked${result}4"$'\n' ''
	# After an interrupted tee, whose EINTR errno still holds.
	fault give_back_returns_0 full-pipe tee:error=EINTR:when=1 read:retval=0:when=2 -- \
		0 "$asked${result}4"$'\n' ''
}

# A file whose lseek fails keeps what was read in the buffer: the answer is
# the same.  A socket whose peek offset can't be set to 0 is read a byte at
# a time.
case_refused_give_back() {
	printf '3 4 rest\n' >"$tmp/in"
	fault lseek_ESPIPE file lseek:error=ESPIPE -- 0 "$asked${result}5"$'\n' ''
	"${helper[@]}" socket --peek-offset 0 "$tmp/in" bash -c '"$@" 2>/dev/null; exec cat' - \
		strace -o /dev/null -e inject=setsockopt:error=ENOPROTOOPT "${program[@]}" >"$tmp/out"
	same peek_offset_refused "$asked${result}5"$'\n'$'rest\n' "$tmp/out"
}

# tee finding nothing while the pipe still holds input (another reader
# emptied it between tee's wait and its copy, and more came): no end of the
# input, but another look.
case_tee_finds_nothing() {
	printf '3 4 rest\n' >"$tmp/in"
	fault tee_returns_0 full-pipe tee:retval=0:when=1 -- 0 "$asked${result}5"$'\n' ''
	fault_left tee_returns_0 full-pipe tee:retval=0:when=1 -- $' rest\n'
	fault tee_returns_0_at_the_second_look full-pipe tee:retval=0:when=2 -- 0 "$asked${result}5"$'\n' ''
	# At a look made while quoting, which does not wait: the quote ends
	# with what has arrived.
	{ repeat $((buffer - 2)) ' '; printf 'abcdef\n'; } >"$tmp/in"
	fault tee_returns_0_while_quoting full-pipe tee:retval=0:when=2 -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
}

# The error is known before the quote is complete: only what has arrived is
# quoted, also when the next read finds nothing yet.
case_quoting() {
	{ repeat $((buffer - 2)) ' '; printf 'abcdef\n'; } >"$tmp/in"
	fault eio_while_quoting file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
	fault eagain_while_quoting file read:error=EAGAIN:when=2 -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
}

# Interrupted calls, and a descriptor that is not ready, are tried again.
case_retried() {
	local injection
	printf '3\n4\n' >"$tmp/in"
	for injection in read:error=EINTR write:error=EINTR read:error=EAGAIN write:error=EAGAIN; do
		fault "${injection/:error=/_}" file "$injection:when=1" -- 0 "$asked${result}5"$'\n' ''
	done
	for injection in tee:error=EINTR tee:error=EAGAIN; do
		fault "${injection/:error=/_}" pipe "$injection:when=1" -- 0 "$asked${result}5"$'\n' ''
	done
	fault recvfrom_EINTR socket recvfrom:error=EINTR:when=1 -- 0 "$asked${result}5"$'\n' ''
	# So is the wait itself; and a wait that fails is the read's or the
	# write's error.
	fault poll_EINTR_after_write_EAGAIN file write:error=EAGAIN:when=1 poll:error=EINTR:when=1 -- \
		0 "$asked${result}5"$'\n' ''
	fault poll_ENOMEM_after_read_EAGAIN file read:error=EAGAIN:when=1 poll:error=ENOMEM:when=1 -- \
		1 "$stopped1" "$leg1${read_error}Cannot allocate memory"$'\n'
	fault poll_ENOMEM_after_tee_EAGAIN pipe tee:error=EAGAIN:when=1 poll:error=ENOMEM:when=1 -- \
		1 "$stopped1" "$leg1${read_error}Cannot allocate memory"$'\n'
	fault poll_ENOMEM_after_write_EAGAIN file write:error=EAGAIN:when=1 poll:error=ENOMEM:when=1 -- \
		1 '' "${write_error}Cannot allocate memory"$'\n'
}

# The newline that ends the prompt's line before a diagnostic can't be
# written: the failed write is what the run reports.
case_write_error_before_a_diagnostic() {
	printf 'x\n' >"$tmp/in"
	fault write_EIO_ending_the_line file write:error=EIO:when=2 -- 1 "$title$p1" \
		"$write_error$reason_EIO"$'\n'
}

case_short_writes() {
	printf '3\n4\n' >"$tmp/in"
	# A short write is followed by the rest of the bytes, none twice.
	# (strace writes nothing for the injected call, so the first 5 bytes
	# are missing.)
	fault short_write file write:retval=5:when=1 -- 0 "${asked:5}${result}5"$'\n' ''
	# A write that writes nothing would be tried for ever: it is a
	# failure.
	fault write_returns_0 file write:retval=0:when=1 -- 1 '' \
		"$write_error$reason_ENOSPC"$'\n'
}

# A pipe or a socket that can't be looked into is read a byte at a time,
# from the first byte not used: the next reader gets all but the byte that
# ended the last number.
case_refused_looks() {
	local refusal
	printf '3 4 rest\n' >"$tmp/in"
	for refusal in EINVAL ENOSYS EPERM; do
		fault "tee_$refusal" pipe "tee:error=$refusal:when=1" -- 0 "$asked${result}5"$'\n' ''
	done
	fault_left tee_EINVAL pipe tee:error=EINVAL:when=1 -- $'rest\n'
	# No descriptor for a pipe of its own, in a build that can't run with
	# few descriptors.
	for refusal in EMFILE ENFILE; do
		fault "pipe2_$refusal" pipe "pipe2:error=$refusal:when=1" -- 0 "$asked${result}5"$'\n' ''
		fault_left "pipe2_$refusal" pipe "pipe2:error=$refusal:when=1" -- $'rest\n'
	done
	fault_left tee_EINVAL_at_the_second_look full-pipe tee:error=EINVAL:when=2 -- $'rest\n'
	for refusal in EINVAL EOPNOTSUPP ENOTSOCK; do
		fault "recvfrom_$refusal" socket "recvfrom:error=$refusal:when=1" -- 0 "$asked${result}5"$'\n' ''
	done
	fault_left recvfrom_ENOTSOCK socket recvfrom:error=ENOTSOCK:when=1 -- $'rest\n'
	# Refused while a word is quoted: what the first look showed is
	# quoted, and the word stays for the next reader.
	{ repeat $((buffer - 6)) ' '; printf 'abcdefghijklmnopqrst\n'; } >"$tmp/in"
	fault tee_refused_while_quoting full-pipe tee:error=EINVAL:when=2 -- \
		1 "$stopped1" "$leg1$nan\"abcdef\""$'\n'
	fault_left tee_refused_while_quoting full-pipe tee:error=EINVAL:when=2 -- $'abcdefghijklmnopqrst\n'
}

# A word on a pipe held open, read a byte at a time (tee refused), after an
# EINTR that errno still holds: reported at once, with its first byte, the
# only one read, and without a wait.
case_word_on_an_open_pipe() {
	local attempt
	for attempt in 1 2 3; do
		held_open 'printf abc' strace -o "$tmp/trace" -e inject=tee:error=EINVAL \
			-e "inject=read:error=EINTR:when=$((reads_before + 1))" "${program[@]}"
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
	for errno in EACCES EBADF EDQUOT EFBIG EINVAL EIO EISDIR ENOSPC ENXIO EPIPE; do
		text=reason_$errno
		fault "reason_$errno" file "read:error=$errno:when=1" -- 1 "$stopped1" \
			"$leg1$read_error${!text}"$'\n'
	done
	fault reason_ENOMEM file read:error=ENOMEM:when=1 -- 1 "$stopped1" \
		"$leg1${read_error}Cannot allocate memory"$'\n'
	fault reason_write_EPIPE file write:error=EPIPE:when=1 -- 1 '' \
		"$write_error$reason_EPIPE"$'\n'
}

# A read error on a terminal: the message starts a line of its own.
case_read_error_on_a_terminal() {
	command -v script >/dev/null || skip_ "script is missing (Debian's bsdutils)"
	local command
	printf -v command '%q ' strace -o /dev/null -e "inject=read:error=EIO:when=$((reads_before + 1))" \
		"${program[@]}"
	script --quiet --return --command "$command" /dev/null </dev/null >"$tmp/out" 2>&1
	same read_error_on_a_terminal \
		"${stopped1//$'\n'/$'\r\n'}$leg1$eio"$'\r\n' "$tmp/out"
}

run_case

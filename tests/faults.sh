#!/bin/bash
# SPDX-License-Identifier: ISC
# System calls that fail or stop half-way, made on demand by strace's fault
# injection (the Nth call of a kind returns an error instead of reaching the
# kernel), and the calls that a run makes, counted.  The inputs are laid out
# so that the first read (64 KiB) ends at the place under test.  strace sees
# only native programs, so this script runs on native builds only.
#
# usage: faults.sh PROGRAM

source "$(dirname "$0")/lib.sh"
# LeakSanitizer can't work under ptrace; a sanitized build is checked for
# leaks by the other tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
	skip "strace is missing or can't trace here"
fi

# A dynamically linked program reads its libraries, and may write, before
# main: the Nth read of standard input is read number N + $reads_before.
strace -o "$tmp/trace" -e trace=read,write "${program[@]}" </dev/null >/dev/null 2>&1
before() { # before SYSCALL FD
	awk -v call="$1(" -v first="$1($2," \
		'index($0, first) == 1 { print n + 0; exit } index($0, call) == 1 { n++ }' "$tmp/trace"
}
reads_before=$(before read 0)
writes_before=$(before write 1)

# fault NAME KIND INJECTION... -- STATUS STDOUT STDERR: runs the program on
# $tmp/in, given as KIND, under strace with each -e INJECTION (its `when` is
# counted from the first read of standard input, or write of standard
# output), and checks the run.
fault() {
	local name=$1 kind=$2 options=()
	shift 2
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
	feed "$kind" "$tmp/in" strace -o /dev/null "${options[@]}" "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check "$name ($kind)" "$@"
}

eio="errore di lettura: errore di input/output"

# A failed read in the middle of a leg is an error, never a result, wherever
# it falls.
{ repeat 65535 ' '; printf -- '-3 4\n'; } >"$tmp/in"
fault eio_after_sign file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
{ repeat 65533 ' '; printf '12345 4\n'; } >"$tmp/in"
fault eio_inside_digits file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
{ repeat 100000 ' '; printf '3 4\n'; } >"$tmp/in"
fault eio_inside_white_space file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
{ printf -- -; repeat 70000 0; printf '3 4\n'; } >"$tmp/in"
fault eio_inside_zeros file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
{ repeat 70000 7; printf ' 4\n'; } >"$tmp/in"
fault eio_inside_dropped_digits file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$eio"$'\n'
{ printf '3'; repeat 70000 ' '; printf '4\n'; } >"$tmp/in"
fault eio_at_leg_2 file read:error=EIO:when=2 -- 1 "$stopped2" "$leg2$eio"$'\n'
fault eio_from_a_pipe pipe tee:error=EIO:when=1 -- 1 "$stopped1" "$leg1$eio"$'\n'
# What the reads used before the error is taken, and nothing more.
for kind in full-pipe socket; do
	[[ $kind == full-pipe ]] && call=tee || call=recvfrom
	printf '%s3 4 rest\n' "$(repeat 65536 ' ')" >"$tmp/in"
	feed "$kind" "$tmp/in" bash -c '"$@" >/dev/null 2>&1; exec cat' - \
		strace -o /dev/null -e "inject=$call:error=EIO:when=2" "${program[@]}" >"$tmp/rest"
	same "eio_from_a_$kind: what is left" $'3 4 rest\n' "$tmp/rest"
done
# The error is known before the quote is complete: only what has arrived is
# quoted, also when the next read finds nothing yet.
{ repeat 65534 ' '; printf 'abcdef\n'; } >"$tmp/in"
fault eio_while_quoting file read:error=EIO:when=2 -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'
fault eagain_while_quoting file read:error=EAGAIN:when=2 -- 1 "$stopped1" "$leg1$nan\"ab\""$'\n'

# Interrupted calls, and a descriptor that is not ready, are tried again.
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
	1 "$stopped1" "${leg1}errore di lettura: Cannot allocate memory"$'\n'
fault poll_ENOMEM_after_tee_EAGAIN pipe tee:error=EAGAIN:when=1 poll:error=ENOMEM:when=1 -- \
	1 "$stopped1" "${leg1}errore di lettura: Cannot allocate memory"$'\n'
fault poll_ENOMEM_after_write_EAGAIN file write:error=EAGAIN:when=1 poll:error=ENOMEM:when=1 -- \
	1 '' $'ipotenusa: errore di scrittura: Cannot allocate memory\n'

# A short write is followed by the rest of the bytes, none twice.  (strace
# writes nothing for the injected call, so the first 5 bytes are missing.)
fault short_write file write:retval=5:when=1 -- 0 "${asked:5}${result}5"$'\n' ''
# A write that writes nothing would be tried for ever: it is a failure.
fault write_returns_0 file write:retval=0:when=1 -- 1 '' \
	$'ipotenusa: errore di scrittura: spazio esaurito sul dispositivo\n'

# A pipe or a socket that can't be looked into is read like anything else.
printf '3 4\n' >"$tmp/in"
for refusal in EINVAL ENOSYS EPERM; do
	fault "tee_$refusal" pipe "tee:error=$refusal:when=1" -- 0 "$asked${result}5"$'\n' ''
done
for refusal in EINVAL EOPNOTSUPP; do
	fault "recvfrom_$refusal" socket "recvfrom:error=$refusal:when=1" -- 0 "$asked${result}5"$'\n' ''
done
# Refused while a word is quoted: the word is read from its first byte.
{ repeat 65530 ' '; printf 'abcdefghijklmnopqrst\n'; } >"$tmp/in"
fault tee_refused_while_quoting full-pipe tee:error=EINVAL:when=2 -- \
	1 "$stopped1" "$leg1$nan\"abcdefghijklmnop...\""$'\n'

# Each reason a user can meet has its Italian text; any other keeps the C
# library's.
printf '3\n4\n' >"$tmp/in"
while IFS=: read -r errno text; do
	fault "reason_$errno" file "read:error=$errno:when=1" -- 1 "$stopped1" \
		"${leg1}errore di lettura: $text"$'\n'
done <<'END'
EACCES:permesso negato
EBADF:descrittore di file non valido
EDQUOT:quota del disco superata
EFBIG:file troppo grande
EINVAL:argomento non valido
EIO:errore di input/output
EISDIR:si tratta di una directory
ENOSPC:spazio esaurito sul dispositivo
ENXIO:dispositivo o indirizzo inesistente
EPIPE:pipe interrotta
ENOMEM:Cannot allocate memory
END
fault reason_write_EPIPE file write:error=EPIPE:when=1 -- 1 '' \
	$'ipotenusa: errore di scrittura: pipe interrotta\n'

# calls KIND: the system calls of a run on $tmp/in given as KIND, in
# $tmp/trace, from the first write on (what comes before is the loader's).
calls() {
	feed "$1" "$tmp/in" strace -o "$tmp/trace.all" "${program[@]}" >/dev/null 2>&1
	sed -n '/^write(1,/,$p' "$tmp/trace.all" >"$tmp/trace"
}
# count NAME PATTERN EXPECTED: how many calls in $tmp/trace match PATTERN.
count() {
	grep -c -- "$2" "$tmp/trace" >"$tmp/count"
	same "$1" "$3"$'\n' "$tmp/count"
}

# Output is written in as few calls as the waits allow: the title and first
# prompt before the first read, the rest at the end.  The calls that give
# bytes back happen for pipes and sockets only.
printf '3 4\n' >"$tmp/in"
calls file
count "writes (file)" '^write(1,' 2
count "looks (file)" '^\(pipe2(\|\(tee\|recvfrom\|getsockopt\|fcntl\)(0,\)' 0
calls pipe
count "writes (pipe)" '^write(1,' 2
count "looks (pipe)" '^tee(0,' 1
count "seeks (pipe)" '^lseek(0,' 0
calls socket
count "writes (socket)" '^write(1,' 2
count "looks (socket)" '^recvfrom(0, .*MSG_PEEK' 1

# A word on a pipe held open, read plainly (tee refused), after an EINTR
# that errno still holds: reported at once, without spinning on poll.
held_open 'printf abc' strace -o "$tmp/trace" -e inject=tee:error=EINVAL \
	-e "inject=read:error=EINTR:when=$((reads_before + 1))" "${program[@]}"
check word_on_an_open_pipe_after_EINTR 1 "$stopped1" "$leg1$nan\"abc\""$'\n'
count "word_on_an_open_pipe_after_EINTR: polls" '^poll(' 1

# A full non-blocking standard output, drained once the program waits for
# it: it waits in poll, not in a loop of writes, and writes once it can.
printf '3 4\n' >"$tmp/in"
perl -MFcntl -e '
	my ($out, $trace, @program) = @ARGV;
	pipe(my $r, my $w) or die "pipe: $!";
	fcntl($w, F_SETFL, fcntl($w, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!";
	my $filled = 0;
	while (defined(my $n = syswrite($w, "x" x 4096))) { $filled += $n; }
	my $pid = fork() // die "fork: $!";
	if ($pid == 0) {
		close $w;
		for (my $waited = 0; $waited < 400; ++$waited) {
			open(my $t, "<", $trace) or next;
			last if grep { /POLLOUT/ } <$t>;
			select(undef, undef, undef, 0.05);
		}
		open(my $f, ">", $out) or die "$out: $!";
		while (sysread($r, my $chunk, 65536)) { print $f $chunk; }
		exit 0;
	}
	close $r;
	open(STDOUT, ">&", $w) or die "dup: $!";
	close $w;
	system(@program);
	close STDOUT;
	waitpid($pid, 0);
' "$tmp/drained" "$tmp/trace" strace -o "$tmp/trace" "${program[@]}" <"$tmp/in" 2>"$tmp/err"
tail -c $((${#asked} + ${#result} + 2)) "$tmp/drained" >"$tmp/out"
same "full_nonblocking_output: written once drained" "$asked${result}5"$'\n' "$tmp/out"
count "full_nonblocking_output: waits on standard output" '^poll(\[{fd=1, events=POLLOUT}\]' 1
count "full_nonblocking_output: writes" '^write(1,' 3

# A read error on a terminal: the message starts a line of its own.
if command -v script >/dev/null; then
	printf -v command '%q ' strace -o /dev/null -e "inject=read:error=EIO:when=$((reads_before + 1))" \
		"${program[@]}"
	script --quiet --return --command "$command" /dev/null </dev/null >"$tmp/out" 2>&1
	same read_error_on_a_terminal \
		$'Calcolatore di teorema di Pitagora\r\n\r\nDimensioni cateto 1=\r\n'"$leg1$eio"$'\r\n' "$tmp/out"
else
	echo "read_error_on_a_terminal: skipped, script(1) is missing"
fi

finish

#!/bin/bash
# SPDX-License-Identifier: ISC
# Reads and writes that fail or stop half-way, made on demand by strace's
# fault injection: the Nth read or write of the program returns an error
# instead of reaching the kernel.  The inputs are files laid out so that the
# first read (64 KiB) ends at the place under test and the second one fails.
# strace sees only native programs, so this test runs on native builds only.
#
# usage: faults.sh PROGRAM

set -u
export LC_ALL=C

program=$1
# LeakSanitizer can't work under ptrace; a sanitized build is checked for
# leaks by the other tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
	echo "strace is missing or can't trace here: skipped"
	exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

title=$'Calcolatore di teorema di Pitagora\n\n'
p1='Dimensioni cateto 1=' p2='Dimensioni cateto 2='
result="L'ipotenusa risulta 5"$'\n'
eio='errore di lettura: errore di input/output'

repeat() { # repeat N CHAR
	head -c "$1" /dev/zero | tr '\0' "$2"
}

# fault NAME SYSCALL:FAULT N STATUS STDOUT STDERR: runs the program on
# $tmp/in with its Nth read of standard input (or write of standard output)
# made to fail by strace -e inject, and compares all it leaves.  A
# dynamically linked program reads its libraries first: those calls are
# counted once, on an untouched run, and skipped.
declare -A before
fault() {
	local name=$1 syscall=${2%%:*} fd ok=1
	[[ $syscall == read ]] && fd=0 || fd=1
	if [[ -z ${before[$syscall]-} ]]; then
		strace -o "$tmp/trace" -e trace="$syscall" "$program" <"$tmp/in" >/dev/null 2>&1
		before[$syscall]=$(awk -v call="$syscall($fd," \
			'index($0, call) == 1 { print NR - 1; exit }' "$tmp/trace")
	fi
	strace -o /dev/null -e inject="$2:when=$((before[$syscall] + $3))" "$program" \
		<"$tmp/in" >"$tmp/out" 2>"$tmp/err"
	local status=$?
	printf '%s' "$5" >"$tmp/out.expected"
	printf '%s' "$6" >"$tmp/err.expected"
	cmp -s "$tmp/out.expected" "$tmp/out" || ok=0
	cmp -s "$tmp/err.expected" "$tmp/err" || ok=0
	[[ $status == "$4" ]] || ok=0
	if ((!ok)); then
		failed=1
		echo "$name: expected status $4, $(printf %q "$5") and $(printf %q "$6")"
		echo "$name: got status $status, $(printf %q "$(<"$tmp/out")") and $(printf %q "$(<"$tmp/err")")"
	fi
}

# A failed read in the middle of a leg is an error, never a result, wherever
# it falls.
{ repeat 65535 ' '; printf -- '-3 4\n'; } >"$tmp/in"
fault eio_after_sign read:error=EIO 2 1 "$title$p1"$'\n' "ipotenusa: cateto 1: $eio"$'\n'
{ repeat 65533 ' '; printf '12345 4\n'; } >"$tmp/in"
fault eio_inside_digits read:error=EIO 2 1 "$title$p1"$'\n' "ipotenusa: cateto 1: $eio"$'\n'
{ repeat 100000 ' '; printf '3 4\n'; } >"$tmp/in"
fault eio_inside_white_space read:error=EIO 2 1 "$title$p1"$'\n' "ipotenusa: cateto 1: $eio"$'\n'
{ printf -- -; repeat 70000 0; printf '3 4\n'; } >"$tmp/in"
fault eio_inside_zeros read:error=EIO 2 1 "$title$p1"$'\n' "ipotenusa: cateto 1: $eio"$'\n'
{ repeat 70000 7; printf ' 4\n'; } >"$tmp/in"
fault eio_inside_dropped_digits read:error=EIO 2 1 "$title$p1"$'\n' "ipotenusa: cateto 1: $eio"$'\n'
{ printf '3'; repeat 70000 ' '; printf '4\n'; } >"$tmp/in"
fault eio_at_leg_2 read:error=EIO 2 1 "$title$p1$p2"$'\n' "ipotenusa: cateto 2: $eio"$'\n'
# The error is known before the quote is complete: what has arrived is quoted.
{ repeat 65534 ' '; printf 'abcdef\n'; } >"$tmp/in"
fault eio_while_quoting read:error=EIO 2 1 "$title$p1"$'\n' \
	'ipotenusa: cateto 1: atteso un numero intero, trovato "ab"'$'\n'

# Interrupted calls, and a descriptor that is not ready, are tried again.
printf '3\n4\n' >"$tmp/in"
for injection in read:error=EINTR write:error=EINTR read:error=EAGAIN write:error=EAGAIN; do
	fault "${injection/:error=/_}" "$injection" 1 0 "$title$p1$p2$result" ''
done

# Each reason a user can meet has its Italian text; any other keeps the C
# library's.
printf '3\n4\n' >"$tmp/in"
while IFS=: read -r errno text; do
	fault "reason_$errno" "read:error=$errno" 1 1 "$title$p1"$'\n' \
		"ipotenusa: cateto 1: errore di lettura: $text"$'\n'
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
fault reason_write_EPIPE write:error=EPIPE 1 1 '' \
	$'ipotenusa: errore di scrittura: pipe interrotta\n'

# A write that writes nothing would be tried for ever: it is a failure.
fault write_returns_0 write:retval=0 1 1 '' \
	$'ipotenusa: errore di scrittura: spazio esaurito sul dispositivo\n'

exit "$failed"

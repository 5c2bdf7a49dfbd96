#!/bin/bash
# SPDX-License-Identifier: ISC
# The program's standard streams beyond the dialogue table: inputs that cross
# the read buffer, what is left unread for the next reader, and reads and
# writes that fail.
#
# usage: streams.sh COMMAND...

set -u
export LC_ALL=C

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

dialogue=$'Calcolatore di teorema di Pitagora\n\nDimensioni cateto 1=Dimensioni cateto 2='
result="L'ipotenusa risulta "
range='fuori intervallo (da -2147483648 a 2147483647)'

# repeat N CHAR: N copies of one character.
repeat() {
	head -c "$1" /dev/zero | tr '\0' "$2"
}

# check NAME STDOUT STATUS STDERR: compares the last run's output, error and
# status, which `run` left in $tmp.
check() {
	local name=$1 ok=1
	printf '%s' "$2" >"$tmp/out.expected"
	printf '%s' "$4" >"$tmp/err.expected"
	cmp -s "$tmp/out.expected" "$tmp/out" || ok=0
	cmp -s "$tmp/err.expected" "$tmp/err" || ok=0
	[[ $(<"$tmp/status") == "$3" ]] || ok=0
	if ((!ok)); then
		failed=1
		echo "$name: expected status $3, output and error:"
		tail -c 200 "$tmp/out.expected" | od -An -c
		od -An -c "$tmp/err.expected"
		echo "got status $(<"$tmp/status"), output and error:"
		tail -c 200 "$tmp/out" | od -An -c
		od -An -c "$tmp/err"
	fi
}

program=("$@")

# run INPUT_FILE [ARG...]: runs the program on it, its output going to
# $stdout if that is set (then $tmp/out is left empty).
run() {
	local input=$1
	shift
	: >"$tmp/out"
	"${program[@]}" "$@" <"$input" >"${stdout:-$tmp/out}" 2>"$tmp/err"
	echo $? >"$tmp/status"
}

# same NAME FILE EXPECTED: compares FILE with the bytes EXPECTED.
same() {
	printf '%s' "$3" >"$2.expected"
	if ! cmp -s "$2.expected" "$2"; then
		failed=1
		echo "$1: expected $(printf %q "$3"), got $(printf %q "$(head -c 200 "$2")")"
	fi
}

# left_unread NAME FILE OFFSET EXPECTED: runs the program on FILE from
# OFFSET on (dd moves the shared offset there) and compares what is left.
left_unread() {
	{
		dd bs=1 skip="$3" count=0 iflag=skip_bytes 2>/dev/null
		"${program[@]}" >/dev/null 2>&1
		cat
	} <"$2" >"$tmp/rest"
	same "$1" "$tmp/rest" "$4"
}
rest() { # rest NAME INPUT EXPECTED
	printf '%s' "$2" >"$tmp/in"
	left_unread "$1" "$tmp/in" 0 "$3"
}
# Leading blanks and zeros over many buffers.
{ repeat 200000 ' '; repeat 1000 $'\n'; printf 3; repeat 100000 $'\t'; printf '4\n'; } >"$tmp/in"
run "$tmp/in"
check blanks_across_buffers "${dialogue}${result}5"$'\n' 0 ''

{ repeat 150000 0; printf '3 -'; repeat 70000 0; printf '4\n'; } >"$tmp/in"
run "$tmp/in"
check zeros_across_buffers "${dialogue}${result}5"$'\n' 0 ''

{ printf 1; repeat 300000 0; } >"$tmp/in"
run "$tmp/in"
check long_number "${dialogue%Dimensioni cateto 2=}"$'\n' 1 "ipotenusa: cateto 1: $range"$'\n'

# Runs that end 1 to 8 bytes into a short last read, after a first read of
# 64 KiB: blanks, leading zeros, and the digits of a number out of range,
# which are all consumed.
for extra in 1 2 3 4 5 6 7 8; do
	{ repeat $((65536 + extra)) ' '; printf '3 4\n'; } >"$tmp/in"
	run "$tmp/in"
	check "blanks_end_${extra}_into_last_read" "${dialogue}${result}5"$'\n' 0 ''

	{ printf -- -; repeat $((65535 + extra)) 0; printf '3 4\n'; } >"$tmp/in"
	run "$tmp/in"
	check "zeros_end_${extra}_into_last_read" "${dialogue}${result}5"$'\n' 0 ''

	{ repeat $((65536 + extra)) 7; printf ' 3 4\n'; } >"$tmp/in"
	run "$tmp/in"
	check "digits_end_${extra}_into_last_read" "${dialogue%Dimensioni cateto 2=}"$'\n' 1 \
		"ipotenusa: cateto 1: $range"$'\n'
	left_unread "digits_end_${extra}_into_last_read" "$tmp/in" 0 $' 3 4\n'
done

# A number, a sign or a word cut by the end of the first buffer anywhere.
for offset in 65524 65525 65530 65533 65534 65535 65536; do
	{ repeat "$offset" ' '; printf -- '-2147483648 0\n'; } >"$tmp/in"
	run "$tmp/in"
	check "number_at_$offset" "${dialogue}${result}2147483648"$'\n' 0 ''

	{ repeat "$offset" ' '; printf -- '-x\n'; } >"$tmp/in"
	run "$tmp/in"
	check "sign_at_$offset" "${dialogue%Dimensioni cateto 2=}"$'\n' 1 \
		'ipotenusa: cateto 1: atteso un numero intero, trovato "-x"'$'\n'

	{ repeat "$offset" ' '; printf 'abcdefghijklmnopqrstuvwxyz\n'; } >"$tmp/in"
	run "$tmp/in"
	check "word_at_$offset" "${dialogue%Dimensioni cateto 2=}"$'\n' 1 \
		'ipotenusa: cateto 1: atteso un numero intero, trovato "abcdefghijklmnop..."'$'\n'
done

rest rest_after_legs $'3 4 5\n' $' 5\n'
rest rest_empty $'3\n4' ''
rest rest_after_bad_leg $'3 x4 y\n' $'x4 y\n'
rest rest_beyond_first_buffer "$(repeat 100000 ' ')3 4 rest"$'\n' $' rest\n'
rest rest_after_number_out_of_range $'123456789012345678901234567890 x\n' $' x\n'
rest rest_after_bad_sign $'3 -x\n' $'x\n'

# Two runs on one file: the second takes up where the first stopped, also
# when the first stopped at a number out of range.
twice() { # twice NAME INPUT EXPECTED_OUTPUT
	printf '%s' "$2" >"$tmp/in"
	{ "${program[@]}"; "${program[@]}"; } <"$tmp/in" >"$tmp/out" 2>/dev/null
	same "$1" "$tmp/out" "$3"
}
twice two_runs_one_file $'3 4\n5 12\n' "${dialogue}${result}5"$'\n'"${dialogue}${result}13"$'\n'
twice two_runs_after_out_of_range $'2147483648 3\n5 12\n' \
	"${dialogue%Dimensioni cateto 2=}"$'\n'"${dialogue}${result}5"$'\n'

# The same 3 GiB into a file, past what a 32-bit offset can hold, over a
# hole, so that the file takes no room.
truncate -s 3G "$tmp/large"
printf '3 4 rest\n' >>"$tmp/large"
if (($(du -k "$tmp/large" | cut -f1) < 1024)); then
	left_unread rest_beyond_2_gib "$tmp/large" 3G $' rest\n'
else
	echo "rest_beyond_2_gib: skipped, $tmp holds no sparse files"
fi
rm -f "$tmp/large"

# Arguments are ignored.
printf '3 4\n' >"$tmp/in"
run "$tmp/in" --help -x 9
check arguments_ignored "${dialogue}${result}5"$'\n' 0 ''

# Output that can't be written is a failure.
stdout=/dev/full run "$tmp/in"
check stdout_full '' 1 $'ipotenusa: errore di scrittura: spazio esaurito sul dispositivo\n'

# A write that fails once the legs are read still leaves the rest of the
# input for the next reader: the output file may grow to 64 KiB, and the
# title and first prompt fit, the result does not.  (A smaller limit would
# also stop a coverage build from writing its counts.)  With SIGXFSZ
# ignored the write fails with EFBIG; by default the signal ends the run.
printf '3 4 rest\n' >"$tmp/in"
for signal in ignored default; do
	head -c $((65536 - 60)) /dev/zero >"$tmp/out"
	(
		ulimit -f 64
		[[ $signal == ignored ]] && trap '' XFSZ
		{
			"${program[@]}" >>"$tmp/out" 2>"$tmp/err"
			echo $? >"$tmp/status"
			cat >"$tmp/rest"
		} <"$tmp/in"
	) 2>/dev/null
	if [[ $signal == ignored ]]; then
		[[ $(<"$tmp/status") == 1 && $(<"$tmp/err") == 'ipotenusa: errore di scrittura: file troppo grande' ]] ||
			{ failed=1; echo "file_too_large: status $(<"$tmp/status"), error $(<"$tmp/err")"; }
	fi
	[[ $(<"$tmp/rest") == ' rest' ]] ||
		{ failed=1; echo "file_too_large_$signal: rest $(printf %q "$(<"$tmp/rest")")"; }
done

# The smallest stack a shell allows.  Under an emulator the limit is the
# emulator's own, which it does not survive.
if ((${#program[@]} == 1)); then
	(ulimit -s 16 && exec "${program[@]}" <"$tmp/in" >"$tmp/out" 2>"$tmp/err")
	echo $? >"$tmp/status"
	check stack_16_kib "${dialogue}${result}5"$'\n' 0 ''
else
	echo "stack_16_kib: skipped under an emulator"
fi

# Standard input and output left non-blocking by whoever started the
# program, with the legs arriving slowly: the program waits for them.
nonblocking() {
	perl -MFcntl -e 'for my $fh (*STDIN, *STDOUT) {
		fcntl($fh, F_SETFL, fcntl($fh, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!";
	}
	exec @ARGV or die "exec: $!"' "$@"
}
if command -v perl >/dev/null; then
	{ sleep 0.2; printf '3\n'; sleep 0.2; printf '4\n'; } |
		nonblocking "${program[@]}" 2>"$tmp/err" | cat >"$tmp/out"
	echo "${PIPESTATUS[1]}" >"$tmp/status"
	check nonblocking_pipes "${dialogue}${result}5"$'\n' 0 ''
else
	echo "nonblocking_pipes: skipped, perl is missing"
fi

# Input that can't be read is a failure, not the end of the input.
run /
check stdin_directory "${dialogue%Dimensioni cateto 2=}"$'\n' 1 \
	$'ipotenusa: cateto 1: errore di lettura: si tratta di una directory\n'

exit "$failed"

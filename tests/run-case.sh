#!/bin/bash
# SPDX-License-Identifier: ISC
# Runs one case of a dialogue table through the program and compares every
# byte of its standard output and standard error, and its exit status.
#
# usage: run-case.sh TABLE NAME COMMAND...
# COMMAND is the program, behind the emulator that runs it, if any.

set -u
export LC_ALL=C

table=$1 name=$2
shift 2

row=
while IFS= read -r line; do
	if [[ $line == "$name"$'\t'* ]]; then
		row=$line
		break
	fi
done <"$table"
if [[ -z $row ]]; then
	echo "no case named $name in $table" >&2
	exit 2
fi

readarray -d $'\t' -t field < <(printf '%s' "$row")
input=${field[1]-}
stdout=${field[2]-}
status=${field[3]-}
stderr=${field[4]-}

stdout=${stdout//'{T}'/'Calcolatore di teorema di Pitagora\n\n'}
stdout=${stdout//'{P1}'/'Dimensioni cateto 1='}
stdout=${stdout//'{P2}'/'Dimensioni cateto 2='}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%b' "$input" >"$tmp/input"
printf '%b' "$stdout" >"$tmp/stdout.expected"
printf '%b' "$stderr" >"$tmp/stderr.expected"

"$@" <"$tmp/input" >"$tmp/stdout" 2>"$tmp/stderr"
got=$?

ok=1
for stream in stdout stderr; do
	if ! cmp -s "$tmp/$stream.expected" "$tmp/$stream"; then
		ok=0
		echo "$name: $stream differs (expected, then got):"
		od -An -c "$tmp/$stream.expected"
		echo ---
		od -An -c "$tmp/$stream"
	fi
done
if [[ $got != "$status" ]]; then
	ok=0
	echo "$name: exit status $got, expected $status"
fi
((ok)) || exit 1

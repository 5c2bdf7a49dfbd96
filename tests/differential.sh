#!/bin/bash
# SPDX-License-Identifier: ISC
# Runs the program on random inputs made by the oracle and compares its
# standard output, standard error and exit status with the oracle's.
#
# usage: differential.sh SEED COUNT ORACLE PROGRAM [EMULATOR...]

set -u
export LC_ALL=C

seed=$1 count=$2 oracle=$3 program=$4
shift 4
exec=("$@")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"${exec[@]}" "$oracle" "$seed" "$count" "$tmp" || exit 2

passed=0 failed=0
for ((i = 0; i < count; i++)); do
	"${exec[@]}" "$program" <"$tmp/$i.in" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	if cmp -s "$tmp/$i.out" "$tmp/out" && cmp -s "$tmp/$i.err" "$tmp/err" &&
		cmp -s "$tmp/$i.status" "$tmp/status"; then
		((passed++))
		continue
	fi
	((failed++))
	if ((failed <= 5)); then
		echo "seed $seed, case $i: input $(od -An -c "$tmp/$i.in")"
		for f in out err status; do
			cmp -s "$tmp/$i.$f" "$tmp/$f" ||
				echo "  $f: expected $(printf %q "$(<"$tmp/$i.$f")"), got $(printf %q "$(<"$tmp/$f")")"
		done
	fi
done
echo "$passed passed, $failed failed"
((failed == 0))

#!/bin/bash
# SPDX-License-Identifier: ISC
# Runs the program on random inputs that the oracle (oracle.cpp) makes, each
# with the output, error and exit status it must give, found by means that
# share nothing with the program, and compares them.
#
# usage: differential.sh SEED COUNT ORACLE COMMAND...
# The oracle runs under the emulator of COMMAND, if any.

seed=$1 count=$2 oracle=$3
shift 3
source "$(dirname "$0")/lib.sh"

"${emulator[@]}" "$oracle" "$seed" "$count" "$tmp" || exit 2
for ((i = 0; i < count && failures < 5; i++)); do
	run "$tmp/$i.in"
	before=$failures
	for stream in status out err; do
		same_files "seed $seed, case $i: $stream" "$tmp/$i.$stream" "$tmp/$stream"
	done
	((failures == before)) || echo "  input    $(quoted "$tmp/$i.in")"
done
finish

#!/bin/bash
# SPDX-License-Identifier: ISC
# Runs the program on random inputs that the oracle (oracle.cpp) makes, each
# with the output, error and exit status it must give, found by means that
# share nothing with the program, and compares them.  The inputs go in turn
# through a file, a pipe and a socket, which the program reads in three
# ways.  Each input is small enough for cat to write it in one piece, so
# that what a look at the pipe shows does not depend on timing.
#
# usage: differential.sh SEED COUNT ORACLE COMMAND...
# The oracle runs under the emulator of COMMAND, if any.

seed=$1 count=$2 oracle=$3
shift 3
source "$(dirname "$0")/lib.sh"

"${emulator[@]}" "$oracle" "$seed" "$count" "$tmp" || framework_failure_ "the oracle failed"
kinds=(file pipe socket)
for ((i = 0; i < count && failures < 5; i++)); do
	kind=${kinds[i % 3]}
	feed "$kind" "$tmp/$i.in" "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	before=$failures
	for stream in status out err; do
		same_files "seed $seed, case $i ($kind): $stream" "$tmp/$i.$stream" "$tmp/$stream"
	done
	((failures == before)) || echo "  input    $(quoted "$tmp/$i.in" 1 200)"
done
finish

#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# Runs the program on random inputs that the oracle (oracle.cpp) makes, each
# with the output, error and exit status it must give, found by means that
# share nothing with the program, and compares them.  The inputs go in turn
# through a file, a pipe and a socket that hold them, which the program
# reads in three ways.
#
# usage: differential.sh SEED COUNT ORACLE COMMAND...
# The oracle runs under the emulator of COMMAND, if any.

seed=$1 count=$2 oracle=$3
shift 3
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

"${emulator[@]}" "$oracle" "$tests_dir/texts" "$seed" "$count" "$tmp" || framework_failure_ "the oracle failed"
kinds_ file pipe socket
(IFS=,; "${helper[@]}" slice "$tmp" "$count" "${kinds[*]}" "${program[@]}") ||
	framework_failure_ "the helper failed"
# Every case at once, and case by case only if they differ.
expected=() got=()
for ((i = 0; i < count; i++)); do
	for stream in status out err; do
		expected+=("$tmp/$i.$stream")
		got+=("$tmp/$i.$stream.got")
	done
done
cat "${expected[@]}" >"$tmp/all.expected" && cat "${got[@]}" >"$tmp/all.got" ||
	framework_failure_ "a case left no output"
cmp -s "$tmp/all.expected" "$tmp/all.got" && finish
for ((i = 0; i < count && failures < 5; i++)); do
	before=$failures
	for stream in status out err; do
		same_files "seed $seed, case $i (${kinds[i % ${#kinds[@]}]}): $stream" "$tmp/$i.$stream" "$tmp/$i.$stream.got"
	done
	((failures == before)) || echo "  input    $(quoted "$tmp/$i.in" 1 200)"
done
((failures > 0)) || framework_failure_ "the outputs differ, but no case does"
finish

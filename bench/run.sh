#!/bin/bash
# SPDX-License-Identifier: ISC
# Benchmarks of ipotenusa, each a ratio against a reference run in pairs
# with it, A B A B ... (bench/pairs.c), so that whatever else the machine
# does falls on both alike: a whole run against /bin/true, with a file and
# with a pipe as standard input; the musl and glibc programs against a bare
# exec; inputs that grow, against reading the file and against
# scanf("%d"); growing inputs through a pipe, against cat; memory, from GNU
# time; and the read calls.  Builds what it measures (Release) and writes
# Markdown tables into RESULTS (default bench/results.md).
#
# usage: bench/run.sh [RESULTS]
# needs: cmake, ninja, cc, valgrind, GNU time (/usr/bin/time), strace, file,
# and musl-tools for the musl program (left out without it)
# IPOTENUSA_BENCH_SIZES (MB, default "1 10 100 1000") and IPOTENUSA_BENCH_RUNS
# (pairs of the start-up benchmarks, default 3000) make a shorter run.

set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "$0")/.." && pwd)
results=${1:-$source_dir/bench/results.md}
sizes=${IPOTENUSA_BENCH_SIZES:-1 10 100 1000}
runs=${IPOTENUSA_BENCH_RUNS:-3000}

for tool in cmake ninja cc valgrind /usr/bin/time strace file; do
	command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

build() { # build NAME CMAKE_OPTIONS...
	local name=$1
	shift
	cmake -S "$source_dir" -B "$tmp/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DBUILD_TESTING=OFF "$@" >/dev/null
	cmake --build "$tmp/$name" --target ipotenusa >/dev/null
}
build static -DIPOTENUSA_STATIC=ON
build dynamic -DIPOTENUSA_STATIC=OFF
static=$tmp/static/ipotenusa
dynamic=$tmp/dynamic/ipotenusa
musl=
if build musl -DIPOTENUSA_MUSL=ON 2>/dev/null; then
	musl=$tmp/musl/ipotenusa
fi
cc -O2 -o "$tmp/scanf" "$source_dir/bench/scanf_reference.c" -lm
cc -O2 -static -o "$tmp/feed" "$source_dir/bench/feed.c"
cc -O2 -o "$tmp/pairs" "$source_dir/bench/pairs.c"
cc -O2 -static -nostdlib -fno-stack-protector -o "$tmp/bare" "$source_dir/bench/bare.c"
printf '3\n4\n' >"$tmp/legs"

# paired RUNS WARMUP A B: sets a_us, b_us (medians) and ratio, the min,
# median and max of A / B over the pairs, as "median (min-max)".
paired() {
	local min median max
	read -r a_us b_us min median max < <("$tmp/pairs" "$@")
	ratio="$median ($min-$max)"
}
ms() { # ms MICROSECONDS
	awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'
}
rate() { # rate MB MICROSECONDS: MB/s
	awk -v mb="$1" -v us="$2" 'BEGIN { printf "%.0f", mb / (us / 1e6) }'
}
# peak_kb COMMAND...: the peak resident set of COMMAND run on $input, in kB,
# as GNU time's verbose report gives it.
peak_kb() {
	/usr/bin/time -v -o "$tmp/time" "$@" <"$input" >/dev/null 2>&1 || true
	sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$tmp/time"
}
# instructions COMMAND...: the user-space instructions of a run on the legs.
instructions() {
	valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$tmp/legs" >/dev/null \
		2>"$tmp/callgrind" || true
	sed -n 's/.*Collected : //p' "$tmp/callgrind"
}
load() {
	cut -d' ' -f1-3 /proc/loadavg
}

# Asked before the results are written, which would make the tree dirty.
commit=$(git -C "$source_dir" -c safe.directory="$source_dir" describe --always --dirty 2>/dev/null || echo unknown)
load_before=$(load)
started=$SECONDS
exec >"$results"
echo "# ipotenusa benchmarks"
echo
echo "Written by \`bench/run.sh\` on $(date -u +%Y-%m-%d), at commit $commit."
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), Linux $(uname -r)."
echo
echo "Every ratio comes from runs in pairs, the program then its reference, one"
echo "pair after the other (\`bench/pairs.c\`, which forks and execs both with no"
echo "shell between): what else the machine does falls on both runs of a pair"
echo "alike.  A ratio is the median of the pairs' ratios, with the smallest and"
echo "the largest in brackets; times are medians.  Memory is the peak resident"
echo "set that \`/usr/bin/time -v\` reports."

echo
echo "## Start-up: a whole run with the legs 3 and 4 ($runs pairs each)"
echo
echo "With a file, \`pairs\` gives the program the file itself; with a pipe, it starts"
echo "\`feed -p\`, a small static launcher that puts the legs in a pipe that holds"
echo "them and execs the program, for both runs of a pair."
linked=static
file -b "$static" | grep -q static-pie && linked="static PIE"
for mode in file pipe; do
	echo
	echo "### Standard input a $mode"
	echo
	echo "| program | median | /bin/true | ratio | user-space instructions |"
	echo "|---|---|---|---|---|"
	for program in "$static" "$dynamic"; do
		name="ipotenusa, $([[ $program == "$static" ]] && echo "$linked" || echo dynamic)"
		if [[ $mode == file ]]; then
			paired "$runs" 200 "<$tmp/legs $program" "<$tmp/legs /bin/true"
		else
			paired "$runs" 200 "$tmp/feed -p $tmp/legs $program" "$tmp/feed -p $tmp/legs /bin/true"
		fi
		echo "| $name | $a_us µs | $b_us µs | $ratio | $(instructions "$program") |"
	done
done
echo
echo "/bin/true runs $(instructions /bin/true) user-space instructions."

echo
echo "## Start-up against a bare exec ($runs pairs each)"
echo
if [[ -n $musl ]]; then
	echo "The bare exec is \`bench/bare.c\`, a static program with no C library that only"
	echo "exits: what an exec costs.  glibc's start-up runs \`cpuid\`, which a virtual"
	echo "machine may trap; musl's does not.  Standard input is the file of the legs."
	echo
	echo "| program | median | reference | reference's median | ratio | user-space instructions |"
	echo "|---|---|---|---|---|---|"
	for pair in "musl:$musl:bare exec:$tmp/bare" "glibc:$static:bare exec:$tmp/bare" \
		"musl:$musl:glibc, $linked:$static"; do
		IFS=: read -r name program reference against <<<"$pair"
		paired "$runs" 200 "<$tmp/legs $program" "<$tmp/legs $against"
		echo "| ipotenusa, $name | $a_us µs | $reference | $b_us µs | $ratio | $(instructions "$program") |"
	done
else
	echo "Left out: the musl program could not be built here (Debian's musl-tools)."
fi

# make_input KIND MB FILE
make_input() {
	local bytes=$(($2 * 1000 * 1000))
	case $1 in
	blanks) { head -c "$bytes" /dev/zero | tr '\0' ' '; printf '3 4\n'; } >"$3" ;;
	newlines) { head -c "$bytes" /dev/zero | tr '\0' '\n'; printf '3 4\n'; } >"$3" ;;
	tabs) { head -c "$bytes" /dev/zero | tr '\0' '\t'; printf '3 4\n'; } >"$3" ;;
	crlf) { head -c "$bytes" < <(yes $'\r'); printf '3 4\n'; } >"$3" ;;
	"space lines") { head -c "$bytes" < <(yes ' '); printf '3 4\n'; } >"$3" ;;
	zeros) { head -c "$bytes" /dev/zero | tr '\0' 0; printf '3 4\n'; } >"$3" ;;
	digits) { head -c "$bytes" /dev/zero | tr '\0' 7; printf ' 4\n'; } >"$3" ;;
	esac
}
input=$tmp/input

echo
echo "## Input that grows, from a file"
echo
echo "\"read alone\" is \`cat FILE\`.  Every input but \"digits\" ends in the legs 3 and 4;"
echo "\"digits\" is a first leg of that many digits, out of range, which both programs"
echo "read to its end.  \"crlf\" is \\r\\n line ends, \"space lines\" the output of"
echo "\`yes ' '\`.  Ratios are ipotenusa's time over the other's."
echo
echo "| input | MB | ipotenusa | MB/s | peak memory | read alone | ratio | scanf(\"%d\") | ratio | peak memory |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for kind in blanks newlines tabs crlf "space lines" zeros digits; do
	for mb in $sizes; do
		make_input "$kind" "$mb" "$input"
		# Few pairs of the large inputs: each run reads the whole file.
		n=$((mb >= 100 ? 3 : 10))
		paired "$n" 1 "<$input $static" "/bin/cat $input"
		line="| $kind | $mb | $(ms "$a_us") | $(rate "$mb" "$a_us") | $(peak_kb "$static") kB"
		line+=" | $(ms "$b_us") | $ratio"
		paired "$n" 1 "<$input $static" "<$input $tmp/scanf"
		line+=" | $(ms "$b_us") | $ratio | $(peak_kb "$tmp/scanf") kB |"
		echo "$line"
		rm -f "$input"
	done
done

echo
echo "## Blanks and zeros through a pipe"
echo
echo "\`cat FILE | ipotenusa\` against \`cat FILE | cat\`: the program looks into the"
echo "pipe (tee), takes out only what it used (splice) and leaves the rest in the"
echo "pipe.  Once a look fills its buffer, it raises the pipe to 1 MiB, so that cat"
echo "can run ahead of it.  The zeros are those of a first leg, 0...03, read with the"
echo "same loop as blanks."
echo
echo "| input | MB | ipotenusa | MB/s | peak memory | cat | MB/s | ratio |"
echo "|---|---|---|---|---|---|---|---|"
for kind in blanks zeros; do
	for mb in $sizes; do
		make_input "$kind" "$mb" "$input"
		n=$((mb >= 100 ? 5 : 10))
		paired "$n" 1 "/bin/cat $input | $static" "/bin/cat $input | /bin/cat"
		cat "$input" | /usr/bin/time -v -o "$tmp/time" "$static" >/dev/null
		memory=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$tmp/time")
		echo "| $kind | $mb | $(ms "$a_us") | $(rate "$mb" "$a_us") | $memory kB | $(ms "$b_us") | $(rate "$mb" "$b_us") | $ratio |"
		rm -f "$input"
	done
done

# The programs of a pipeline run side by side where there are cores for
# them: on one core the ratio is another.
if command -v taskset >/dev/null; then
	mb=$(awk '{ print $NF }' <<<"$sizes")
	((mb <= 100)) || mb=100
	make_input blanks "$mb" "$input"
	paired 5 1 "/bin/cat $input | $static" "/bin/cat $input | /bin/cat"
	all_cores=$ratio
	read -r a_us b_us min median max < <(taskset -c 0 "$tmp/pairs" 5 1 \
		"/bin/cat $input | $static" "/bin/cat $input | /bin/cat")
	echo
	echo "On one core (\`taskset -c 0\`), $mb MB of blanks through a pipe take $median ($min-$max)"
	echo "of the time of \`cat | cat\`, where on all cores they take $all_cores."
	rm -f "$input"
fi

# A smaller read buffer would not show in the times of a fast machine, but
# it shows in the number of calls.
echo
echo "## System calls for 100 MB of blanks"
echo
make_input blanks 100 "$input"
calls() { # calls: the read, tee and splice calls in strace's figures
	awk '$NF ~ /^(read|tee|splice)$/ { n += $4 } END { print n + 0 }' "$tmp/calls"
}
strace -c -e trace=read,tee,splice -o "$tmp/calls" "$static" <"$input" >/dev/null 2>&1 || true
file_calls=$(calls)
cat "$input" | strace -c -e trace=read,tee,splice -o "$tmp/calls" "$static" >/dev/null 2>&1 || true
pipe_calls=$(calls)
strace -c -e trace=read -o "$tmp/calls" cat <"$input" >/dev/null 2>&1 || true
cat_calls=$(calls)
strace -c -e trace=read -o "$tmp/calls" "$tmp/scanf" <"$input" >/dev/null 2>&1 || true
scanf_calls=$(calls)
echo "| program | calls |"
echo "|---|---|"
echo "| ipotenusa, from a file: read | $file_calls |"
echo "| ipotenusa, from a pipe: tee, read and splice | $pipe_calls |"
echo "| cat: read | $cat_calls |"
echo "| scanf(\"%d\"): read | $scanf_calls |"
rm -f "$input"

echo
echo "The run took $((SECONDS - started)) s; the load average (1, 5 and 15 minutes) was"
echo "$load_before before it and $(load) after it."

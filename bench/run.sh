#!/bin/bash
# SPDX-License-Identifier: ISC
# Benchmarks of ipotenusa: the cost of a whole run against /bin/true, its
# instruction count, and its time and memory on inputs that grow.  Builds
# what it measures (Release) and prints a Markdown table.
#
# usage: bench/run.sh
# needs: cmake, ninja, g++ and cc, hyperfine, valgrind, GNU time (/usr/bin/time),
# strace (for the count of read calls)
# IPOTENUSA_BENCH_SIZES (MB, default "1 10 100 1000") and IPOTENUSA_BENCH_RUNS
# (runs of the start-up benchmark, default 3000) make a shorter run.

set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "$0")/.." && pwd)
sizes=${IPOTENUSA_BENCH_SIZES:-1 10 100 1000}
runs=${IPOTENUSA_BENCH_RUNS:-3000}

for tool in cmake ninja cc hyperfine valgrind /usr/bin/time strace; do
	command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

build() { # build NAME CMAKE_OPTIONS...
	local name=$1
	shift
	cmake -S "$source_dir" -B "$tmp/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DIPOTENUSA_TESTS=OFF "$@" >/dev/null
	cmake --build "$tmp/$name" --target ipotenusa >/dev/null
}
build static -DIPOTENUSA_STATIC=ON
build dynamic -DIPOTENUSA_STATIC=OFF
static=$tmp/static/ipotenusa
dynamic=$tmp/dynamic/ipotenusa
cc -O2 -o "$tmp/scanf" "$source_dir/bench/scanf_reference.c" -lm
cc -O2 -static -o "$tmp/feed" "$source_dir/bench/feed.c"
printf '3\n4\n' >"$tmp/legs"

# median_us CSV LINE: the median of the LINE-th command of a hyperfine CSV, in µs.
median_us() {
	awk -F, -v line="$2" 'NR == line + 1 { printf "%.0f", $4 * 1e6 }' "$1"
}

ratio() { # ratio A B: A / B to two decimals
	awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

echo "## ipotenusa benchmarks, $(date -u +%Y-%m-%d)"
echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), Linux $(uname -r)."

echo
echo "### Start-up: a whole run with the legs 3 and 4 ($runs runs each)"
echo
echo "hyperfine runs each program through \`feed\`, a small static launcher that puts the"
echo "legs on its standard input (hyperfine 1.15 has no --input); \"net\" subtracts the"
echo "launcher's own median, measured in the same run."
echo
hyperfine -N --style none --warmup 200 --runs "$runs" --export-csv "$tmp/startup.csv" \
	"$tmp/feed $tmp/legs" \
	"$tmp/feed $tmp/legs /bin/true" \
	"$tmp/feed $tmp/legs $static" \
	"$tmp/feed $tmp/legs $dynamic" >/dev/null 2>&1
feed_us=$(median_us "$tmp/startup.csv" 1)
true_raw_us=$(median_us "$tmp/startup.csv" 2)
true_us=$((true_raw_us - feed_us))
echo "| program | median | ratio to /bin/true | net | net ratio to /bin/true | user-space instructions |"
echo "|---|---|---|---|---|---|"
# In the order of the hyperfine run above, after the launcher alone.
programs=(/bin/true "$static" "$dynamic")
names=(/bin/true "ipotenusa, static" "ipotenusa, dynamic")
for i in "${!programs[@]}"; do
	us=$(median_us "$tmp/startup.csv" $((i + 2)))
	net=$((us - feed_us))
	instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
		"${programs[i]}" <"$tmp/legs" 2>&1 >/dev/null | sed -n 's/.*Collected : //p')
	echo "| ${names[i]} | $us µs | $(ratio "$us" "$true_raw_us") | $net µs | $(ratio "$net" "$true_us") | $instructions |"
done
echo
echo "The launcher alone: $feed_us µs."

echo
echo "### Input that grows"
echo
echo "Time is the median of hyperfine runs; memory is the peak resident set from GNU time."
echo "\"read alone\" is \`cat FILE >/dev/null\`: GNU \`wc -c\` answers from a regular file's size without reading it."
echo "Every input but \"digits\" ends in the legs 3 and 4; \"digits\" is a first leg of that many"
echo "digits, out of range, which both programs read to its end.  \"crlf\" is \\r\\n line ends,"
echo "\"space lines\" the output of \`yes ' '\`."
echo
echo "| input | MB | ipotenusa | MB/s | peak memory | read alone | MB/s | scanf(\"%d\") | MB/s | peak memory |"
echo "|---|---|---|---|---|---|---|---|---|---|"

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

peak_kb() { # peak_kb COMMAND...: runs it on $input, prints its peak RSS in kB
	/usr/bin/time -f %M -o "$tmp/rss" "$@" <"$input" >/dev/null 2>&1 || true
	tail -1 "$tmp/rss"
}

input=$tmp/input
for kind in blanks newlines tabs crlf "space lines" zeros digits; do
	for mb in $sizes; do
		make_input "$kind" "$mb" "$input"
		# Few runs of the large inputs: each reads the whole file.
		n=$((mb >= 100 ? 3 : 10))
		hyperfine --style none --ignore-failure --warmup 1 --runs "$n" \
			--export-csv "$tmp/grow.csv" \
			"exec $static <$input >/dev/null 2>&1" \
			"exec cat $input >/dev/null" \
			"exec $tmp/scanf <$input >/dev/null" >/dev/null 2>&1
		line="| $kind | $mb"
		for row in 1 2 3; do
			us=$(median_us "$tmp/grow.csv" "$row")
			rate=$(awk -v mb="$mb" -v us="$us" 'BEGIN { printf "%.0f", mb / (us / 1e6) }')
			line+=" | $(awk -v us="$us" 'BEGIN { printf "%.1f ms", us / 1000 }') | $rate"
			case $row in
			1) line+=" | $(peak_kb "$static") kB" ;;
			3) line+=" | $(peak_kb "$tmp/scanf") kB" ;;
			esac
		done
		echo "$line |"
		rm -f "$input"
	done
done

# A smaller read buffer would not show in the times of a fast machine, but
# it shows in the number of calls.
echo
echo "### Read calls for 100 MB of blanks"
echo
make_input blanks 100 "$input"
calls() { # calls COMMAND...: the read calls it makes on $input
	strace -f -c -e trace=read -o "$tmp/calls" "$@" <"$input" >/dev/null 2>&1 || true
	awk '$NF == "read" { print $4 }' "$tmp/calls"
}
echo "| program | read calls |"
echo "|---|---|"
echo "| ipotenusa | $(calls "$static") |"
echo "| cat | $(calls cat) |"
echo "| scanf(\"%d\") | $(calls "$tmp/scanf") |"
rm -f "$input"

#!/bin/bash
# SPDX-License-Identifier: ISC
# Benchmarks of ipotenusa, each against a reference measured in the same run:
# the cost of a whole run against /bin/true, with a file and with a pipe as
# standard input; time and memory on inputs that grow, against reading the
# file and against scanf("%d"); growing inputs through a pipe, against cat;
# and the read calls.  Builds what it measures (Release) and writes Markdown
# tables into RESULTS (default bench/results.md).
#
# usage: bench/run.sh [RESULTS]
# needs: cmake, ninja, cc, hyperfine, valgrind, GNU time (/usr/bin/time), strace, file
# IPOTENUSA_BENCH_SIZES (MB, default "1 10 100 1000") and IPOTENUSA_BENCH_RUNS
# (runs of the start-up benchmark, default 3000) make a shorter run.

set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "$0")/.." && pwd)
results=${1:-$source_dir/bench/results.md}
sizes=${IPOTENUSA_BENCH_SIZES:-1 10 100 1000}
runs=${IPOTENUSA_BENCH_RUNS:-3000}

for tool in cmake ninja cc hyperfine valgrind /usr/bin/time strace file; do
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
ms() { # ms MICROSECONDS
	awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'
}
rate() { # rate MB MICROSECONDS: MB/s
	awk -v mb="$1" -v us="$2" 'BEGIN { printf "%.0f", mb / (us / 1e6) }'
}

# Asked before the results are written, which would make the tree dirty.
commit=$(git -C "$source_dir" -c safe.directory="$source_dir" describe --always --dirty 2>/dev/null || echo unknown)
exec >"$results"
echo "# ipotenusa benchmarks"
echo
echo "Written by \`bench/run.sh\` on $(date -u +%Y-%m-%d), at commit $commit."
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), Linux $(uname -r)."
echo "Times are medians of runs in the same session; on a shared machine only the ratios mean much."

echo
echo "## Start-up: a whole run with the legs 3 and 4 ($runs runs each)"
echo
echo "hyperfine runs each program through \`feed\`, a small static launcher that puts the"
echo "legs on its standard input as a file or as a pipe that holds them; \"net\" subtracts"
echo "the launcher's own median, measured in the same run."
for mode in file pipe; do
	flag=()
	[[ $mode == pipe ]] && flag=(-p)
	hyperfine -N --style none --warmup 200 --runs "$runs" --export-csv "$tmp/startup.csv" \
		"$tmp/feed ${flag[*]} $tmp/legs" \
		"$tmp/feed ${flag[*]} $tmp/legs /bin/true" \
		"$tmp/feed ${flag[*]} $tmp/legs $static" \
		"$tmp/feed ${flag[*]} $tmp/legs $dynamic" >/dev/null 2>&1
	feed_us=$(median_us "$tmp/startup.csv" 1)
	true_raw_us=$(median_us "$tmp/startup.csv" 2)
	true_us=$((true_raw_us - feed_us))
	echo
	echo "### Standard input a $mode"
	echo
	echo "| program | median | ratio to /bin/true | net | net ratio to /bin/true | user-space instructions |"
	echo "|---|---|---|---|---|---|"
	programs=(/bin/true "$static" "$dynamic")
	linked=static
	file -b "$static" | grep -q static-pie && linked="static PIE"
	names=(/bin/true "ipotenusa, $linked" "ipotenusa, dynamic")
	for i in "${!programs[@]}"; do
		us=$(median_us "$tmp/startup.csv" $((i + 2)))
		net=$((us - feed_us))
		if [[ $mode == file ]]; then
			valgrind --tool=callgrind --callgrind-out-file=/dev/null "${programs[i]}" \
				<"$tmp/legs" >/dev/null 2>"$tmp/callgrind" || true
		else
			cat "$tmp/legs" | valgrind --tool=callgrind --callgrind-out-file=/dev/null \
				"${programs[i]}" >/dev/null 2>"$tmp/callgrind" || true
		fi
		instructions=$(sed -n 's/.*Collected : //p' "$tmp/callgrind")
		echo "| ${names[i]} | $us µs | $(ratio "$us" "$true_raw_us") | $net µs | $(ratio "$net" "$true_us") | $instructions |"
	done
	echo
	echo "The launcher alone: $feed_us µs."
done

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

echo
echo "## Input that grows, from a file"
echo
echo "Memory is the peak resident set from GNU time.  \"read alone\" is \`cat FILE >/dev/null\`."
echo "Every input but \"digits\" ends in the legs 3 and 4; \"digits\" is a first leg of that many"
echo "digits, out of range, which both programs read to its end.  \"crlf\" is \\r\\n line ends,"
echo "\"space lines\" the output of \`yes ' '\`."
echo
echo "| input | MB | ipotenusa | MB/s | peak memory | read alone | MB/s | scanf(\"%d\") | MB/s | peak memory |"
echo "|---|---|---|---|---|---|---|---|---|---|"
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
			line+=" | $(ms "$us") | $(rate "$mb" "$us")"
			case $row in
			1) line+=" | $(peak_kb "$static") kB" ;;
			3) line+=" | $(peak_kb "$tmp/scanf") kB" ;;
			esac
		done
		echo "$line |"
		rm -f "$input"
	done
done

echo
echo "## Blanks and zeros through a pipe"
echo
echo "\`cat FILE | ipotenusa\` against \`cat FILE | cat >/dev/null\`: the program looks into the"
echo "pipe (tee), reads out only what it used and leaves the rest in the pipe.  Once a look"
echo "fills its buffer, it raises the pipe to 1 MiB, so that cat can run ahead of it.  The"
echo "zeros are those of a first leg, 0...03, read with the same loop as blanks."
echo
echo "| input | MB | ipotenusa | MB/s | peak memory | cat | MB/s | ratio to cat |"
echo "|---|---|---|---|---|---|---|---|"
for kind in blanks zeros; do
	for mb in $sizes; do
		make_input "$kind" "$mb" "$input"
		n=$((mb >= 100 ? 5 : 10))
		hyperfine --style none --warmup 1 --runs "$n" --export-csv "$tmp/pipe.csv" \
			"cat $input | $static >/dev/null" \
			"cat $input | cat >/dev/null" >/dev/null 2>&1
		us=$(median_us "$tmp/pipe.csv" 1)
		cat_us=$(median_us "$tmp/pipe.csv" 2)
		cat "$input" | /usr/bin/time -f %M -o "$tmp/rss" "$static" >/dev/null
		echo "| $kind | $mb | $(ms "$us") | $(rate "$mb" "$us") | $(tail -1 "$tmp/rss") kB | $(ms "$cat_us") | $(rate "$mb" "$cat_us") | $(ratio "$us" "$cat_us") |"
		rm -f "$input"
	done
done

# A smaller read buffer would not show in the times of a fast machine, but
# it shows in the number of calls.
echo
echo "## System calls for 100 MB of blanks"
echo
make_input blanks 100 "$input"
calls() { # calls COMMAND...: the read and tee calls of COMMAND (strace's figures)
	awk '$NF ~ /^(read|tee)$/ { n += $4 } END { print n + 0 }' "$tmp/calls"
}
strace -c -e trace=read,tee -o "$tmp/calls" "$static" <"$input" >/dev/null 2>&1 || true
file_calls=$(calls)
cat "$input" | strace -c -e trace=read,tee -o "$tmp/calls" "$static" >/dev/null 2>&1 || true
pipe_calls=$(calls)
strace -c -e trace=read -o "$tmp/calls" cat <"$input" >/dev/null 2>&1 || true
cat_calls=$(calls)
strace -c -e trace=read -o "$tmp/calls" "$tmp/scanf" <"$input" >/dev/null 2>&1 || true
scanf_calls=$(calls)
echo "| program | calls |"
echo "|---|---|"
echo "| ipotenusa, from a file: read | $file_calls |"
echo "| ipotenusa, from a pipe: tee and read | $pipe_calls |"
echo "| cat: read | $cat_calls |"
echo "| scanf(\"%d\"): read | $scanf_calls |"
rm -f "$input"

#!/bin/bash
# SPDX-License-Identifier: ISC
# Benchmarks of ipotenusa, each a ratio against a reference that does the
# same kind of work, timed in pairs with it (bench/pairs.c: A B, then B A,
# every program started with posix_spawn), on the quietest core, in
# REPEATS repeats of which each figure gives the median and the range.
# Every program built here is timed as a fresh copy, as an install leaves
# it.  Builds what it measures (Release) and writes Markdown into RESULTS
# (default bench/results.md).
#
# usage: bench/run.sh [RESULTS]
# needs: cmake, ninja, cc, c++, taskset, strace, GNU time, and musl-tools
# for the musl program (left out without it)
# IPOTENUSA_BENCH_SIZES (MB, default "1 10 100 1000"), IPOTENUSA_BENCH_RUNS
# (pairs of a start-up figure, default 1000) and IPOTENUSA_BENCH_REPEATS
# (default 3) make a shorter or a longer run.

set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "$0")/.." && pwd)
results=${1:-$source_dir/bench/results.md}
sizes=${IPOTENUSA_BENCH_SIZES:-1 10 100 1000}
runs=${IPOTENUSA_BENCH_RUNS:-1000}
repeats=${IPOTENUSA_BENCH_REPEATS:-3}

for tool in cmake ninja cc c++ taskset strace /usr/bin/time; do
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
build musl -DIPOTENUSA_MUSL=ON 2>/dev/null || true
# The references are built as the program is: the static one a static PIE
# with its hardening (where the C library can make one), the dynamic one a
# C PIE.
hardened=(-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 "-Wl,-z,relro,-z,now")
linked="static PIE"
static_flags=(-static-pie -fPIE)
file -b "$tmp/static/ipotenusa" | grep -q static-pie || { linked=static; static_flags=(-static); }
cc "${hardened[@]}" "${static_flags[@]}" -o "$tmp/empty-static" "$source_dir/bench/empty.c"
cc -O2 -fPIE -pie -o "$tmp/empty-dynamic" "$source_dir/bench/empty.c"
cc "${hardened[@]}" "${static_flags[@]}" -o "$tmp/scanf" "$source_dir/bench/scanf_reference.c" -lm
cc -O2 -static -o "$tmp/floor" "$source_dir/bench/floor.c"
cc -O2 -o "$tmp/pairs" "$source_dir/bench/pairs.c"
cc -O2 -o "$tmp/peak" "$source_dir/bench/peak.c"
cc -O2 -static -nostdlib -fno-stack-protector -o "$tmp/bare" "$source_dir/bench/bare.c"
t=$tmp/timed
static=$t/static dynamic=$t/dynamic musl=
[[ ! -x $tmp/musl/ipotenusa ]] || musl=$t/musl
printf '3\n4\n' >"$tmp/legs"
printf '{ v[NR] = $1 } END { print int(sqrt(v[1] ^ 2 + v[2] ^ 2)) }\n' >"$tmp/hypotenuse.awk"
printf 'import math, sys\nprint(math.isqrt(sum(int(x) ** 2 for x in sys.stdin.read().split()[:2])))\n' \
	>"$tmp/hypotenuse.py"
printf 'a = read(); b = read(); sqrt(a * a + b * b)\n' >"$tmp/hypotenuse.bc"

# The core whose idle time grew most over a second, among those this
# process may run on.
quietest_core() {
	local cpu idle best=-1 most=-1
	local -A allowed before
	for cpu in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status |
		tr ',' '\n' | awk -F- '{ for (i = $1; i <= ($2 == "" ? $1 : $2); i++) print i }'); do
		allowed[$cpu]=1
	done
	while read -r cpu idle; do before[$cpu]=$idle; done < <(awk '/^cpu[0-9]/ { print substr($1, 4), $5 + $6 }' /proc/stat)
	sleep 1
	while read -r cpu idle; do
		[[ -n ${allowed[$cpu]-} ]] && ((idle - ${before[$cpu]:-0} > most)) || continue
		most=$((idle - ${before[$cpu]:-0})) best=$cpu
	done < <(awk '/^cpu[0-9]/ { print substr($1, 4), $5 + $6 }' /proc/stat)
	echo "$best"
}
core=$(quietest_core)
one=(taskset -c "$core")

# figure RUNS WARMUP A B: pairs RUNS pairs of A and B REPEATS times, on the
# quiet core; sets a_us and b_us (the median of the repeats' medians) and
# ratio, the median of the repeats' ratios with their smallest and largest,
# "median (min-max)".
figure() {
	local i a b r
	local -a as=() bs=() rs=()
	for ((i = 0; i < repeats; i++)); do
		read -r a b r < <("${one[@]}" "$t/pairs" "$@")
		as+=("$a") bs+=("$b") rs+=("$r")
	done
	a_us=$(printf '%s\n' "${as[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
	b_us=$(printf '%s\n' "${bs[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
	ratio=$(printf '%s\n' "${rs[@]}" | sort -n |
		awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }')
}
ms() { # ms MICROSECONDS
	awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'
}
rate() { # rate MB MICROSECONDS: MB/s
	awk -v mb="$1" -v us="$2" 'BEGIN { printf "%.0f", mb / (us / 1e6) }'
}
# peak_kb INPUT COMMAND...: VmHWM of COMMAND at its exit, on INPUT.
peak_kb() {
	local input=$1
	shift
	"$t/peak" "$tmp/peak.kb" "$@" <"$input" >/dev/null 2>&1 || true
	cat "$tmp/peak.kb"
}
load() {
	cut -d' ' -f1-3 /proc/loadavg
}

# Every input is written before any timing begins.
make_input() { # make_input KIND MB FILE
	local bytes=$(($2 * 1000 * 1000))
	case $1 in
	blanks) { head -c "$bytes" /dev/zero | tr '\0' ' '; printf '3 4\n'; } >"$3" ;;
	newlines) { head -c "$bytes" /dev/zero | tr '\0' '\n'; printf '3 4\n'; } >"$3" ;;
	crlf) { head -c "$bytes" < <(yes $'\r'); printf '3 4\n'; } >"$3" ;;
	zeros) { head -c "$bytes" /dev/zero | tr '\0' 0; printf '3 4\n'; } >"$3" ;;
	digits) { head -c "$bytes" /dev/zero | tr '\0' 7; printf ' 4\n'; } >"$3" ;;
	esac
}
kinds=(blanks newlines crlf zeros digits)
for kind in "${kinds[@]}"; do
	for mb in $sizes; do
		make_input "$kind" "$mb" "$tmp/$kind.$mb"
	done
done
# A file as the linker or objcopy left it starts slower than a copy of it,
# by a different amount for each file, and so does a file whose pages were
# dropped and read again: every program is timed as a copy made here, once
# the inputs are written, all in the same state.
mkdir "$t"
for name in static dynamic musl; do [[ ! -x $tmp/$name/ipotenusa ]] || cp "$tmp/$name/ipotenusa" "$t/$name"; done
for name in empty-static empty-dynamic scanf floor bare pairs peak; do cp "$tmp/$name" "$t/$name"; done
sync

# Asked before the results are written, which would make the tree dirty.
commit=$(git -C "$source_dir" -c safe.directory="$source_dir" describe --always --dirty 2>/dev/null || echo unknown)
load_before=$(load)
started=$SECONDS
exec >"$results"
cat <<END
# ipotenusa benchmarks

Written by \`bench/run.sh\` on $(date -u +%Y-%m-%d), at commit $commit.
Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), Linux $(uname -r).

## How the figures are made

- Every ratio is the program's time over its reference's, from runs in pairs
  (\`bench/pairs.c\`, which starts both with posix_spawn, as vfork, with no
  shell between): A then B in one pair, B then A in the next, so that what
  else the machine does falls on both alike.  A figure pairs them $repeats
  times; it gives the median of those repeats' median ratios, and in
  brackets the smallest and the largest of them.  Times are the median of
  the repeats' medians.
- Both runs of every pair are pinned to the core that was quietest when the
  run began (core $core here), with \`taskset\`.
- Every program built here is timed as a fresh \`cp\` copy, as an install
  leaves it, all made once the inputs are written: a file as the linker or
  objcopy wrote it starts up to 10% slower, by a different amount for each
  file, and so does one whose pages were dropped and read again.
- Each reference does the same kind of work: the start-up of the program
  against an empty program built and linked the same way (an empty C PIE
  for the dynamic build), the musl program against a bare exec (no C
  library at all), the reading of a file or a pipe against
  \`bench/floor.c\`, a loop of read() and strspn over the same bytes, with
  the same pipe size (the default, which neither changes).  No program
  starts faster than its empty one.  /bin/true, awk, bc and python3 are
  given as information.  The scanf("%d") reader,
  \`bench/scanf_reference.c\`, is built as the program is ($linked,
  hardened alike).
- Memory is VmHWM of /proc/PID/status, read as the program exits
  (\`bench/peak.c\`, with ptrace's exit stop): every page it touched.  GNU
  time reports a peak no lower than its own, and ru_maxrss 0 for a static
  musl program.
- Every input is written, and synced, before any timing begins.
- The load average (1, 5 and 15 minutes) was $load_before when the timing
  began; the end of this file gives it after.
END

echo
echo "## Start-up: a whole run with the legs 3 and 4 ($runs pairs, $repeats repeats)"
echo
echo "Standard input is the file of the legs, or, \"through a pipe\", a pipe that"
echo "holds them, made before the clock starts."
echo
echo "| program | reference | program's median | reference's median | ratio |"
echo "|---|---|---|---|---|"
row() { # row NAME REFERENCE A B
	figure "$runs" 100 "$3" "$4"
	echo "| $1 | $2 | $a_us µs | $b_us µs | $ratio |"
}
row "ipotenusa, $linked" "an empty $linked, the same flags" "<$tmp/legs $static" "<$tmp/legs $t/empty-static"
row "ipotenusa, $linked, through a pipe" "the same, through a pipe" \
	"<|$tmp/legs $static" "<|$tmp/legs $t/empty-static"
row "ipotenusa, dynamic" "an empty dynamic C PIE" "<$tmp/legs $dynamic" "<$tmp/legs $t/empty-dynamic"
if [[ -n $musl ]]; then
	row "ipotenusa, musl (static)" "a bare exec" "<$tmp/legs $musl" "<$tmp/legs $t/bare"
	row "ipotenusa, musl (static)" "ipotenusa, $linked" "<$tmp/legs $musl" "<$tmp/legs $static"
fi
row "ipotenusa, $linked" "scanf(\"%d\") reader, $linked" "<$tmp/legs $static" "<$tmp/legs $t/scanf"
for peer in "/bin/true:" "awk:-f $tmp/hypotenuse.awk" "bc:-q $tmp/hypotenuse.bc" "python3:$tmp/hypotenuse.py"; do
	path=$(command -v "${peer%%:*}" || true)
	[[ -z $path ]] || row "ipotenusa, $linked" "${peer%%:*} (information)" "<$tmp/legs $static" "<$tmp/legs $path ${peer#*:}"
done
[[ -n $musl ]] || echo "The musl program could not be built here (Debian's musl-tools): its rows are left out."

# What the dynamic build does beyond its empty PIE: relocations, system
# calls and page faults.
count() { # count WHAT PROGRAM
	case $1 in
	relative) readelf -rW "$2" | grep -c '_RELATIVE' ;;
	symbols) readelf -rW "$2" | grep -c '_\(GLOB_DAT\|JUMP_SLOT\)' ;;
	calls) strace -o "$tmp/trace" "$2" <"$tmp/legs" >/dev/null 2>&1; grep -c '^[a-z_0-9]*(' "$tmp/trace" ;;
	faults) /usr/bin/time -f %R -o "$tmp/faults" "$2" <"$tmp/legs" >/dev/null 2>&1; cat "$tmp/faults" ;;
	esac
}
echo
echo "What the dynamic build does beyond an empty dynamic C PIE, which is all its"
echo "ratio comes from:"
echo
echo "| | relative relocations | symbol relocations | system calls | minor page faults |"
echo "|---|---|---|---|---|"
for p in "$dynamic" "$t/empty-dynamic"; do
	echo "| \`${p##*/}\` | $(count relative "$p") | $(count symbols "$p") | $(count calls "$p") | $(count faults "$p") |"
done
cat <<END

Both start as the loader starts them, call for call; the calls beyond are
the dialogue's own (fstat, a read, two lseeks, three writes), as in the
static build.  The relative relocations are the function pointers of the
reader's tables of kinds: \`-z pack-relative-relocs\` packs them, for 0.3%,
within the spread.  Each symbol relocation is a C library function looked
up on its first call (\`-z now\` does it at the start, for the same cost):
with the few page faults of a larger file, what only static linking removes.
END

echo
echo "## Reading a file"
echo
echo "Every input but \"digits\" is that many MB of one kind of byte, then the legs 3"
echo "and 4; \"digits\" is a first leg of that many digits, out of range, which both"
echo "the program and scanf read to its end.  \"crlf\" is \`\\r\\n\` line ends.  The floor"
echo "reads the same file; scanf(\"%d\") is timed up to 100 MB."
echo
echo "| input | MB | ipotenusa | MB/s | floor | ratio | scanf(\"%d\") | ratio |"
echo "|---|---|---|---|---|---|---|---|"
for kind in "${kinds[@]}"; do
	for mb in $sizes; do
		input=$tmp/$kind.$mb
		n=$((mb >= 100 ? 3 : 10))
		figure "$n" 1 "<$input $static" "<$input $t/floor"
		line="| $kind | $mb | $(ms "$a_us") | $(rate "$mb" "$a_us") | $(ms "$b_us") | $ratio"
		if ((mb <= 100)); then
			figure "$n" 1 "<$input $static" "<$input $t/scanf"
			line+=" | $(ms "$b_us") | $ratio |"
		else
			line+=" | | |"
		fi
		echo "$line"
	done
done

echo
echo "## Reading a pipe"
echo
echo "\`cat FILE | ipotenusa\` against \`cat FILE | floor\`, cat and the reader on the"
echo "quiet core: the program looks into the pipe (tee), reads what it looked at"
echo "from its own pipe, and drops what it used (splice to /dev/null), leaving the"
echo "rest in the pipe; the floor reads every byte.  Both pipes have the default"
echo "size.  (On all cores, where the kernel puts cat and the reader, the ratio"
echo "moves by up to 0.3 between two runs: it is not given.)"
echo
echo "| input | MB | ipotenusa | MB/s | floor | ratio |"
echo "|---|---|---|---|---|---|"
for kind in blanks zeros; do
	for mb in $sizes; do
		input=$tmp/$kind.$mb
		n=$((mb >= 100 ? 3 : 10))
		figure "$n" 1 "/bin/cat $input | $static" "/bin/cat $input | $t/floor"
		echo "| $kind | $mb | $(ms "$a_us") | $(rate "$mb" "$a_us") | $(ms "$b_us") | $ratio |"
	done
done

echo
echo "## Memory: VmHWM at exit"
echo
mb=$(awk '{ print $NF }' <<<"$sizes")
((mb <= 100)) || mb=100
echo "| program | the legs | $mb MB of blanks, a file | $mb MB of blanks, a pipe |"
echo "|---|---|---|---|"
peaks() { # peaks NAME PROGRAM
	local piped
	piped=$(/bin/cat "$tmp/blanks.$mb" | { "$t/peak" "$tmp/peak.kb" "$2" >/dev/null 2>&1 || true; cat "$tmp/peak.kb"; })
	echo "| $1 | $(peak_kb "$tmp/legs" "$2") kB | $(peak_kb "$tmp/blanks.$mb" "$2") kB | $piped kB |"
}
peaks "ipotenusa, $linked" "$static"
peaks "ipotenusa, dynamic" "$dynamic"
[[ -z $musl ]] || peaks "ipotenusa, musl" "$musl"
peaks "scanf(\"%d\") reader, $linked" "$t/scanf"
peaks "floor" "$t/floor"

echo
echo "## System calls and bytes read for $mb MB of blanks"
echo
echo "Every call the reader makes from its first on standard input, and the bytes that its read"
echo "and recv calls return (the bytes it copies into its memory), as strace counts"
echo "them."
echo
echo "| reader | standard input | calls | calls per 64 KiB | bytes read | of the input |"
echo "|---|---|---|---|---|---|"
input=$tmp/blanks.$mb
bytes_in=$(stat -c %s "$input")
traced() { # traced NAME KIND PROGRAM
	if [[ $2 == file ]]; then
		strace -o "$tmp/trace" "$3" <"$input" >/dev/null 2>&1 || true
	else
		/bin/cat "$input" | strace -o "$tmp/trace" "$3" >/dev/null 2>&1 || true
	fi
	sed -n '/^[a-z0-9_]*(0,/,$p' "$tmp/trace" | grep -v '^+++\|^exit_group' >"$tmp/trace.run"
	local calls read_bytes
	calls=$(grep -c '(' "$tmp/trace.run")
	read_bytes=$(awk '/^(read|recvfrom|pread64)\(/ && $NF ~ /^[0-9]+$/ { n += $NF } END { print n + 0 }' "$tmp/trace.run")
	echo "| $1 | $2 | $calls | $(awk -v c="$calls" -v b="$bytes_in" 'BEGIN { printf "%.2f", c / (b / 65536) }') | $read_bytes | $(awk -v r="$read_bytes" -v b="$bytes_in" 'BEGIN { printf "%.3f", r / b }') |"
}
traced "ipotenusa, $linked" file "$static"
traced "ipotenusa, $linked" pipe "$static"
traced floor file "$t/floor"
traced floor pipe "$t/floor"

echo
echo "The run took $((SECONDS - started)) s; the load average was $(load) after it."

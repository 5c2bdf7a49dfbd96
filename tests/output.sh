#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# Output that can't be written is a failure, and a write that fails or that
# a signal ends (SIGXFSZ, SIGPIPE) leaves the next reader of standard input
# whole numbers: everything after the last leg that the program read.
#
# usage: output.sh CASE COMMAND...

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_buffer_

case_full_device() {
	printf '3 4\n' >"$tmp/in"
	returns "${program[@]}" <"$tmp/in" >/dev/full 2>"$tmp/err"
	: >"$tmp/out"
	check stdout_full 1 '' "$write_error$reason_ENOSPC"$'\n'
}

# A write at the limit that `ulimit -f` sets, whether SIGXFSZ ends the
# program or, ignored, makes the write fail.  The output file may grow to
# 64 KiB, and ROOM bytes are left in it, for the texts written before the
# one that fails.  (A smaller limit would also stop a coverage build from
# writing its counts.)
at_size_limit() { # at_size_limit NAME KIND SIGNAL ROOM INPUT REST
	local name=$1 kind=$2 signal=$3 room=$4
	shift 4
	printf '%s' "$1" >"$tmp/in"
	head -c $((65536 - room)) /dev/zero >"$tmp/out"
	# The limit is the program's alone, so that the rest can be longer.
	feed "$kind" "$tmp/in" bash -c \
		'(ulimit -f 64 && { [[ $1 == default ]] || trap "" XFSZ; } && shift && exec "$@") \
			>>"$0" 2>"$0.err"; echo $? >"$0.status"; exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
		"$tmp/out" "$signal" "${program[@]}" >"$tmp/rest" 2>/dev/null
	name="$name ($kind, SIGXFSZ $signal)"
	same "$name: what is left" "$2" "$tmp/rest"
	local status=$'153\n'
	[[ $signal == ignored ]] && status=$'1\n'
	same "$name: exit status" "$status" "$tmp/out.status"
	if [[ $signal == ignored ]]; then
		same "$name: error" "$write_error$reason_EFBIG"$'\n' "$tmp/out.err"
	fi
}
case_size_limit() {
	local kind signal blanks room1 room2
	blanks=$(repeat $((buffer - 2)) ' ')
	# Room for the title and the first prompt, and for the second too.
	room1=$((${#title} + ${#p1} + 4))
	room2=$((${#asked} + 4))
	for kind in file pipe; do
		for signal in ignored default; do
			# The result's write fails: the rest is given back once.
			at_size_limit result_not_written "$kind" "$signal" "$room2" "$(repeat 20 ' ')3 4 rest" ' rest'
			# The second prompt's write fails as soon as the first leg
			# is read: what follows it is left, blanks and sign too,
			# wherever the first buffer ends.
			at_size_limit prompt_not_written "$kind" "$signal" "$room1" "3$blanks-4 rest" "$blanks-4 rest"
			at_size_limit prompt_not_written_before_a_word "$kind" "$signal" "$room1" '3 abc rest' ' abc rest'
		done
	done
}

# Standard output a pipe that nobody reads: nothing is taken from the input,
# whether SIGPIPE ends the program or, ignored, makes the write fail.
case_closed_pipe() {
	local signal
	for signal in default ignored; do
		printf '3 4 rest\n' >"$tmp/in"
		feed pipe "$tmp/in" bash -c '"$@"; exec timeout --kill-after=5 "$RUN_LIMIT" cat' - \
			"${helper[@]}" closed-output "$signal" "${program[@]}" >"$tmp/rest"
		same "closed_output_pipe (SIGPIPE $signal): what is left" $'3 4 rest\n' "$tmp/rest"
	done
}

# Standard output's reader goes away after the first prompt, and the first
# leg arrives with the start of the second: the second prompt's write fails
# before any of the second leg is taken.
case_reader_gone_between_legs() {
	local signal
	for signal in default ignored; do
		rm -f "$tmp/gone"
		{
			for ((i = 0; i < 200; i++)); do
				[[ -e $tmp/gone ]] && break
				sleep 0.05
			done
			printf '3 1'
			sleep 0.2
			printf '2 5 rest\n'
		} | {
			(
				[[ $signal == ignored ]] && trap '' PIPE
				returns "${program[@]}" 2>"$tmp/err"
			) | {
				# The reader goes once it has the first prompt; its
				# shell lets go of the pipe too.
				head -c $((${#title} + ${#p1})) >/dev/null
				exec <&-
				touch "$tmp/gone"
			}
			"${limited[@]}" cat >"$tmp/rest"
		}
		local status=$'141\n'
		[[ $signal == ignored ]] && status=$'1\n'
		same "reader_gone_between_legs (SIGPIPE $signal): exit status" "$status" "$tmp/status"
		same "reader_gone_between_legs (SIGPIPE $signal): what is left" $' 12 5 rest\n' "$tmp/rest"
	done
}

run_case

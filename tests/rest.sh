#!/bin/bash
# shellcheck disable=SC2154 # $title, $p1 and the other texts: lib.sh names them after tests/texts
# SPDX-License-Identifier: ISC
# What the next reader of standard input gets: exactly the bytes the reads
# did not use, on every exit, from every kind of input that can give bytes
# back; two runs on one input; a loop in a script; and the kinds that can't
# be looked into, which the program reads a byte at a time.
#
# usage: rest.sh CASE COMMAND...

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_buffer_

# every_exit KIND: the rest after each way a run can end.
every_exit() {
	local kind=$1
	left after_the_legs "$kind" $'3 4 5\n' $' 5\n'
	left nothing_after_the_legs "$kind" $'3\n4' ''
	left after_a_word "$kind" $'3 x4 y\n' $'x4 y\n'
	left after_a_lone_sign "$kind" $'3 -x\n' $'x\n'
	left after_a_sign_and_a_blank "$kind" $'3 - 4\n' $' 4\n'
	left after_a_number_out_of_range "$kind" $'123456789012345678901234567890 x\n' $' x\n'
	left after_out_of_range_then_a_colon "$kind" '99999999999:5 x' ':5 x'
	left after_a_decimal_comma "$kind" $'3,5 4 rest\n' $',5 4 rest\n'
	left after_a_decimal_point "$kind" $'-3.5 rest\n' $'.5 rest\n'
	left after_a_decimal_for_leg_2 "$kind" $'3 4,5 rest\n' $',5 rest\n'
	left after_the_end "$kind" '3 ' ''
	left beyond_the_first_buffer "$kind" "$(repeat $((buffer + buffer / 2)) ' ')3 4 rest"$'\n' $' rest\n'
	left word_across_the_buffer "$kind" "$(repeat $((buffer - 6)) ' ')abcdefghijklmnopqrst rest" \
		'abcdefghijklmnopqrst rest'
}
case_file() { every_exit file; }
case_pipe() { every_exit pipe; }
case_fifo() { every_exit fifo; }
case_socket() {
	[[ $emulated != qemu-sparc64 ]] || skip_ "$no_socket_peeks"
	every_exit socket
}

# Two runs on one input take one question each, also when the first stops
# at a number out of range.
case_two_runs() {
	local kind
	kinds_ file pipe fifo socket
	for kind in "${kinds[@]}"; do
		printf '3 4\n5 12\n' >"$tmp/in"
		feed "$kind" "$tmp/in" bash -c '"$@"; "$@"' - "${program[@]}" >"$tmp/out" 2>/dev/null
		same "two_runs ($kind)" "$asked${result}5"$'\n'"$asked${result}13"$'\n' "$tmp/out"
		printf '2147483648 3\n5 12\n' >"$tmp/in"
		feed "$kind" "$tmp/in" bash -c '"$@"; "$@"' - "${program[@]}" >"$tmp/out" 2>/dev/null
		same "two_runs_after_out_of_range ($kind)" "$stopped1$asked${result}5"$'\n' "$tmp/out"
	done
}

# Bash gives a here-string of up to 64 KiB through a pipe.
case_here_string() {
	{ "${program[@]}"; "${program[@]}"; } <<<'3 4 5 12' >"$tmp/out" 2>/dev/null
	same two_runs_on_a_here_string "$asked${result}5"$'\n'"$asked${result}13"$'\n' "$tmp/out"
}

# A loop in a script answers one question a run, and ends with the input.
# It stops after five runs, so that a program that takes nothing fails the
# check instead of looping for ever.
case_loop_in_a_script() {
	printf '3 4\n5 12\n8 15\n' |
		for ((i = 0; i < 5; i++)); do "${program[@]}" 2>"$tmp/err" || break; done >"$tmp/out"
	same a_loop_in_a_script "$asked${result}5"$'\n'"$asked${result}13"$'\n'"$asked${result}17"$'\n'"$stopped1" "$tmp/out"
	same "a_loop_in_a_script: the end" "$leg1$ended"$'\n' "$tmp/err"
}

# A file past what a 32-bit offset can hold, over a hole, so that it takes
# no room.
case_beyond_2_gib() {
	truncate -s 3G "$tmp/large" || framework_failure_ truncate
	printf '3 4 rest\n' >>"$tmp/large"
	(($(du -k "$tmp/large" | cut -f1) < 1024)) || skip_ "$tmp holds no sparse files"
	{
		dd bs=1 skip=3G count=0 iflag=skip_bytes 2>/dev/null
		"${program[@]}" >/dev/null 2>&1
		cat
	} <"$tmp/large" >"$tmp/rest"
	same rest_beyond_2_gib ' rest'$'\n' "$tmp/rest"
}

# With too few descriptors for the program's own pipe, a pipe or a FIFO is
# read a byte at a time: the next reader gets all but the byte that ended
# the last number read, or the first byte of a word.  Sockets and files need
# no descriptor and keep the rest exactly.  The descriptors the test
# inherited (ctest keeps its log open on 3) are closed first.  A static
# program runs with no descriptor to spare; a dynamic one needs one to load
# its libraries, and an instrumented one to write its counts.  qemu needs
# descriptors of its own.
case_few_descriptors() {
	native_only_ "a limit on descriptors"
	local limits=(4)
	[[ ${IPOTENUSA_STATIC-} == ON ]] && limits=(4 3 0)
	# at LIMIT KIND RUNS INPUT: RUNS runs (1 or 2) with LIMIT descriptors on
	# INPUT, given as KIND, their output in $tmp/out, and the next reader's
	# share in $tmp/rest.
	at() {
		printf '%s' "$4" >"$tmp/in"
		feed "$2" "$tmp/in" "${limited[@]}" bash -c 'out=$1 runs=$2; shift 2
			(for fd in /proc/$BASHPID/fd/*; do fd=${fd##*/}; ((fd > 2)) && eval "exec $fd>&-"; done
			 ulimit -n "$0" && "$@" && { ((runs == 1)) || "$@"; }) >"$out" 2>&1; exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
			"$1" "$tmp/out" "$3" "${target[@]}" >"$tmp/rest"
	}
	local limit kind
	for limit in "${limits[@]}"; do
		for kind in pipe fifo socket file; do
			local tail=$'\n'
			[[ $kind == pipe || $kind == fifo ]] && tail=
			at "$limit" "$kind" 2 $'3 4\n5 12\n rest\n'
			same "two_runs_at_$limit ($kind)" "$asked${result}5"$'\n'"$asked${result}13"$'\n' "$tmp/out"
			same "two_runs_at_$limit ($kind): what is left" "$tail rest"$'\n' "$tmp/rest"
		done
		at "$limit" pipe 1 $'3 x4 y\n'
		same "word_at_$limit (pipe)" "$stopped2$leg2$nan\"x\""$'\n' "$tmp/out"
		same "word_at_$limit (pipe): what is left" $'4 y\n' "$tmp/rest"
		# The comma ends the first leg, and nothing is read past it.
		at "$limit" pipe 1 $'3,5 y\n'
		same "decimal_at_$limit (pipe)" "$stopped2$leg2$nan\",\""$'\n' "$tmp/out"
		same "decimal_at_$limit (pipe): what is left" $'5 y\n' "$tmp/rest"
	done
	# More blanks than a buffer holds, a byte at a time.
	at 4 pipe 1 "$(repeat $((2 * buffer - 2)) ' ')300 400 rest"
	same "blanks_beyond_a_buffer_at_4 (pipe)" "$asked${result}500"$'\n' "$tmp/out"
	same "blanks_beyond_a_buffer_at_4 (pipe): what is left" 'rest' "$tmp/rest"
}

# A stream socket with a peek offset set (SO_PEEK_OFF), at which a look
# would start: the program changes no option of the caller's socket, and
# reads it a byte at a time, taking the byte after each second leg too.
# The offset is left as any reader leaves it: the kernel lowers it by the
# bytes read, never below 0.
case_peek_offset() {
	local offset
	[[ $emulated != qemu-sparc64 ]] || skip_ "$no_socket_peeks"
	# qemu-hppa passes the number of SO_PEEK_OFF to the host as it is
	# on hppa, which the host does not know.
	[[ $emulated != qemu-hppa ]] ||
		skip_ "qemu-hppa can't pass SO_PEEK_OFF: the program can't ask the offset, and a look starts there"
	for offset in 0 4 100; do
		printf '3 4\n5 12\n rest\n' >"$tmp/in"
		"${helper[@]}" socket --peek-offset "$offset" "$tmp/in" bash -c '
			helper=("${@:2:$1}")
			shift $(($1 + 1))
			"$@" && "${helper[@]}" peek-offset >"$0" && "$@" &&
				exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
			"$tmp/offset" "${#helper[@]}" "${helper[@]}" "${program[@]}" >"$tmp/out" 2>/dev/null
		(($? != 99)) || framework_failure_ "a socket with a peek offset"
		same "peek_offset_$offset" "$asked${result}5"$'\n'"$asked${result}13"$'\n'' rest'$'\n' "$tmp/out"
		same "peek_offset_$offset: the offset after the first run" \
			"$((offset > 4 ? offset - 4 : 0))"$'\n' "$tmp/offset"
	done
}

# Another process reading the same pipe at the same time may take the
# bytes that the program looked at, but the input has not ended while a
# writer holds the pipe: the program waits, without spinning, and says that
# it ended only once the writer has closed it.
case_second_reader() {
	: >"$tmp/when"
	# Many small writes, each of which both readers wake up for.
	{
		"${helper[@]}" dribble 20000 64
		sleep 1
		touch "$tmp/closed"
	} | {
		cat >/dev/null &
		TIMEFORMAT='%U %S'
		{ time "${program[@]}" >"$tmp/out" 2>"$tmp/err"; } 2>"$tmp/cpu"
		[[ -e $tmp/closed ]] && echo closed >"$tmp/when"
		wait
	}
	same "second_reader: ended once the writer had closed the pipe" $'closed\n' "$tmp/when"
	same "second_reader: standard output" "$stopped1" "$tmp/out"
	same "second_reader: standard error" "$leg1$ended"$'\n' "$tmp/err"
	local user system
	read -r user system <"$tmp/cpu"
	awk -v u="$user" -v s="$system" 'BEGIN { exit !(u + s < 0.5) }' ||
		flunk "second_reader: $user s user, $system s system: it spins"
}

# A datagram socket can't take back part of a message: it is read plainly,
# a message at a time.
case_datagrams() {
	returns "${helper[@]}" datagrams '3 4' rest -- "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	check datagrams 0 "$asked${result}5"$'\n' ''
}

# A pipe in packet mode (its writer's O_DIRECT) drops the rest of a packet
# that a read does not take whole, but the program takes just the bytes it
# used: the answer is that of a reader of the bytes, and the next reader
# gets every byte not used, a packet's rest as a packet of its own.
case_packets() {
	# packets NAME EXPECTED_OUTPUT EXPECTED_REST PACKET...
	packets() {
		local name=$1 output=$2 rest=$3
		shift 3
		"${helper[@]}" packets "$@" -- bash -c \
			'"$@" 2>"$0"; echo $? >"$0.status"; exec timeout --kill-after=5 "$RUN_LIMIT" cat' \
			"$tmp/err" "${program[@]}" >"$tmp/out"
		same "packets_$name" "$output$rest" "$tmp/out"
		same "packets_$name: standard error" '' "$tmp/err"
		same "packets_$name: exit status" $'0\n' "$tmp/err.status"
	}
	packets two_packets "$asked${result}5"$'\n' $'\n20 21\n' $'3 4\n' $'20 21\n'
	packets one_packet "$asked${result}5"$'\n' $'\n' $'3 4\n'
	packets one_packet_three_numbers "$asked${result}5"$'\n' $' 5\n' $'3 4 5\n'
	packets a_leg_a_packet "$asked${result}5"$'\n' $'\n6 8\n' $'3\n' $'4\n' $'6 8\n'
	# The bytes of the first leg lie in two packets, which the program's
	# own pipe gives back a read each.
	packets a_number_across_packets "$asked${result}13"$'\n' $' rest\n' 1 $'2 5 rest\n'
	# A look that ends inside the second packet.
	{ repeat $((buffer - 2)) ' '; printf 3; } >"$tmp/long"
	packets across_the_buffer "$asked${result}5"$'\n' '' "@$tmp/long" ' 4'
	packets across_the_buffer_and_more "$asked${result}5"$'\n' $' 56 8\n' "@$tmp/long" ' 4 5' $'6 8\n'
}

# A file larger than the buffer, read on with pread once the first
# give-back has moved its offset back: the bytes it reads go after those
# held, and the next reader gets exactly what the legs did not use.
case_file_read_on() {
	# The decimal comma is the buffer's last byte, its digit in the next
	# read.
	{ printf '3\n'; repeat $((buffer - 4)) ' '; printf '4,5\n rest\n'; } >"$tmp/in"
	run "$tmp/in"
	check comma_at_the_edge 1 "$stopped2" "$leg2$nan\"4,5\""$'\n'
	left comma_at_the_edge file "$(cat "$tmp/in")"$'\n' $',5\n rest\n'
	# Leg 2 crosses the edge.
	{ printf '3\n'; repeat $((buffer - 4)) ' '; printf '1234\n rest\n'; } >"$tmp/in"
	run "$tmp/in"
	check leg_across_the_edge 0 "$asked${result}1234"$'\n' ''
	left leg_across_the_edge file "$(cat "$tmp/in")"$'\n' $'\n rest\n'
}

# A datagram socket: an empty datagram ends the input, also while bytes
# of the last one are held, and the next reader gets the datagrams after
# it.
case_empty_datagram() {
	"${helper[@]}" datagrams '3,' '' x -- bash -c \
		'"$@" 2>"$0"; exec timeout --kill-after=5 "$RUN_LIMIT" dd bs=64 count=1 status=none' \
		"$tmp/err" "${program[@]}" >"$tmp/out"
	same "empty_datagram: standard output and what is left" "$stopped2"x "$tmp/out"
	same "empty_datagram: standard error" "$leg2$nan\",\""$'\n' "$tmp/err"
}

# isqrt N: the integer square root of N.
isqrt() {
	local h
	h=$(awk -v s="$1" 'BEGIN { printf "%d", sqrt(s) }')
	while ((h * h > $1)); do h=$((h - 1)); done
	while (((h + 1) * (h + 1) <= $1)); do h=$((h + 1)); done
	echo "$h"
}

# A file that gives its content only to a read at offset 0, as those of
# /proc/sys do: what that read gave is the input, and the answer is that of
# scanf("%d"); the next reader, which reads on after the second number, gets
# nothing.
case_files_read_once() {
	local file a b found=0
	for file in /proc/sys/net/ipv4/ip_local_port_range /proc/sys/kernel/printk /proc/sys/net/ipv4/tcp_rmem; do
		[[ -r $file ]] || continue
		found=1
		read -r a b _ <"$file"
		{
			returns "${program[@]}" >"$tmp/out" 2>"$tmp/err"
			"${limited[@]}" cat >"$tmp/rest"
		} <"$file"
		check "$file" 0 "$asked$result$(isqrt $((a * a + b * b)))"$'\n' ''
		same "$file: what is left" '' "$tmp/rest"
	done
	((found)) || skip_ "no file of /proc/sys to read here"
}

# A block device (a loop device over a file of 4 KiB) is read ahead like a
# file, and what was read beyond the bytes used goes back to it.
case_block_device() {
	command -v losetup >/dev/null || skip_ "losetup is missing (Debian's mount)"
	{ printf '3 4 rest\n'; head -c $((4096 - 9)) /dev/zero; } >"$tmp/image"
	# Global, for the trap that detaches it when the script ends.
	device=$(losetup --find --show "$tmp/image" 2>"$tmp/why") ||
		skip_ "no loop device can be made here: $(cat "$tmp/why")"
	trap 'losetup -d "$device"; cleanup_' EXIT
	{ printf ' rest\n'; head -c $((4096 - 9)) /dev/zero; } >"$tmp/expected.rest"
	{ "${program[@]}" >"$tmp/out" 2>/dev/null; "${limited[@]}" cat >"$tmp/rest"; } <"$device"
	same block_device "$asked${result}5"$'\n' "$tmp/out"
	same_files "block_device: what is left" "$tmp/expected.rest" "$tmp/rest"
}

# A device whose lseek succeeds without moving (an eventfd, whose counter
# holds the bytes "3 4" and newlines) is read plainly: what was read is
# used, not handed back to nothing.
case_device_that_does_not_seek() {
	returns "${helper[@]}" eventfd $'3 4\n\n\n\n\n' "${program[@]}" >"$tmp/out" 2>"$tmp/err"
	check eventfd 0 "$asked${result}5"$'\n' ''
}

run_case

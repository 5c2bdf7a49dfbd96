#!/bin/bash
# SPDX-License-Identifier: ISC
# The program on real descriptors of every kind, as they behave by
# themselves: input that crosses the 64 KiB read buffer, what each kind of
# standard input keeps for the next reader after every kind of exit, two runs
# on one input, output that can't be written, a small stack, non-blocking
# descriptors.  (faults.sh makes the system calls fail on purpose, with
# strace; interactive.sh waits on the program's answers.)  Runs under an
# emulator too.
#
# usage: streams.sh COMMAND...

source "$(dirname "$0")/lib.sh"

# through NAME STATUS STDOUT STDERR: runs the program on $tmp/in, given as a
# file and as a pipe that holds it all, and checks each run.
through() {
	local kind
	for kind in file full-pipe; do
		feed "$kind" "$tmp/in" "${program[@]}" >"$tmp/out" 2>"$tmp/err"
		echo $? >"$tmp/status"
		check "$1 ($kind)" "$2" "$3" "$4"
	done
}

# Input that crosses the read buffer: leading blanks and zeros over many
# buffers, a number far out of range, and runs that end 1 to 8 bytes into a
# short last read.
{ repeat 200000 ' '; repeat 1000 $'\n'; printf 3; repeat 100000 $'\t'; printf '4\n'; } >"$tmp/in"
through blanks_across_buffers 0 "$asked${result}5"$'\n' ''
{ repeat 150000 0; printf '3 -'; repeat 70000 0; printf '4\n'; } >"$tmp/in"
through zeros_across_buffers 0 "$asked${result}5"$'\n' ''
{ printf 1; repeat 300000 0; } >"$tmp/in"
through long_number 1 "$stopped1" "$leg1$range"$'\n'
for extra in 1 2 3 4 5 6 7 8; do
	{ repeat $((65536 + extra)) ' '; printf '3 4\n'; } >"$tmp/in"
	through "blanks_end_${extra}_into_last_read" 0 "$asked${result}5"$'\n' ''
	{ printf -- -; repeat $((65535 + extra)) 0; printf '3 4\n'; } >"$tmp/in"
	through "zeros_end_${extra}_into_last_read" 0 "$asked${result}5"$'\n' ''
	{ repeat $((65536 + extra)) 7; printf ' 3 4\n'; } >"$tmp/in"
	through "digits_end_${extra}_into_last_read" 1 "$stopped1" "$leg1$range"$'\n'
	left "digits_end_${extra}_into_last_read" file "$(repeat $((65536 + extra)) 7) 3 4"$'\n' $' 3 4\n'
done

# A number, a sign or a word cut anywhere by the end of the first buffer.
for offset in 65524 65525 65530 65533 65534 65535 65536; do
	{ repeat "$offset" ' '; printf -- '-2147483648 0\n'; } >"$tmp/in"
	through "number_at_$offset" 0 "$asked${result}2147483648"$'\n' ''
	{ repeat "$offset" ' '; printf -- '-x\n'; } >"$tmp/in"
	through "sign_at_$offset" 1 "$stopped1" "$leg1$nan\"-x\""$'\n'
	{ repeat "$offset" ' '; printf 'abcdefghijklmnopqrstuvwxyz\n'; } >"$tmp/in"
	through "word_at_$offset" 1 "$stopped1" "$leg1$nan\"abcdefghijklmnop...\""$'\n'
done

# Two digits right after the boundary are one leg, not two.
{ repeat 65535 ' '; printf 34; } >"$tmp/in"
through two_digits_across_the_boundary 1 "$stopped2" "$leg2$ended"$'\n'
# A word read further while 12 bytes of it are held: the read must fit what
# is left of the buffer.
{ repeat 65524 ' '; repeat 200000 a; } >"$tmp/in"
through long_word_while_bytes_are_held 1 "$stopped1" "$leg1$nan\"aaaaaaaaaaaaaaaa...\""$'\n'
# A short last read after a full one: what the full one left in memory
# beyond it is not input.
{ printf 3; repeat 65535 ' '; printf '  \n'; } >"$tmp/in"
through short_read_after_a_full_one 1 "$stopped2" "$leg2$ended"$'\n'

# What the next reader of the same standard input gets: exactly the bytes the
# reads did not use, on every exit, from every kind of input that can give
# bytes back.
for kind in file pipe fifo socket; do
	left after_the_legs "$kind" $'3 4 5\n' $' 5\n'
	left nothing_after_the_legs "$kind" $'3\n4' ''
	left after_a_word "$kind" $'3 x4 y\n' $'x4 y\n'
	left after_a_lone_sign "$kind" $'3 -x\n' $'x\n'
	left after_a_sign_and_a_blank "$kind" $'3 - 4\n' $' 4\n'
	left after_a_number_out_of_range "$kind" $'123456789012345678901234567890 x\n' $' x\n'
	left after_out_of_range_then_a_colon "$kind" '99999999999:5 x' ':5 x'
	left after_the_end "$kind" '3 ' ''
	left beyond_the_first_buffer "$kind" "$(repeat 100000 ' ')3 4 rest"$'\n' $' rest\n'
	left word_across_the_buffer "$kind" "$(repeat 65530 ' ')abcdefghijklmnopqrst rest" \
		'abcdefghijklmnopqrst rest'
done

# Two runs on one input take one question each, also when the first stops
# at a number out of range; so does a loop in a script.
for kind in file pipe fifo socket; do
	printf '3 4\n5 12\n' >"$tmp/in"
	feed "$kind" "$tmp/in" bash -c '"$@"; "$@"' - "${program[@]}" >"$tmp/out" 2>/dev/null
	same "two_runs ($kind)" "$asked${result}5"$'\n'"$asked${result}13"$'\n' "$tmp/out"
	printf '2147483648 3\n5 12\n' >"$tmp/in"
	feed "$kind" "$tmp/in" bash -c '"$@"; "$@"' - "${program[@]}" >"$tmp/out" 2>/dev/null
	same "two_runs_after_out_of_range ($kind)" "$stopped1$asked${result}5"$'\n' "$tmp/out"
done
# Bash gives a here-string of up to 64 KiB through a pipe.
{ "${program[@]}"; "${program[@]}"; } <<<'3 4 5 12' >"$tmp/out" 2>/dev/null
same two_runs_on_a_here_string "$asked${result}5"$'\n'"$asked${result}13"$'\n' "$tmp/out"
printf '3 4\n5 12\n8 15\n' | while "${program[@]}" 2>"$tmp/err"; do :; done >"$tmp/out"
same a_loop_in_a_script "$asked${result}5"$'\n'"$asked${result}13"$'\n'"$asked${result}17"$'\n'"$stopped1" "$tmp/out"
same "a_loop_in_a_script: the end" "$leg1$ended"$'\n' "$tmp/err"

# A leg that arrives in pieces is read whole.
{ printf 1; sleep 0.1; printf '2 -'; sleep 0.1; printf 5; sleep 0.1; printf '\n'; } |
	"${program[@]}" >"$tmp/out" 2>"$tmp/err"
same legs_in_pieces "$asked${result}13"$'\n' "$tmp/out"

# A file past what a 32-bit offset can hold, over a hole, so that it takes
# no room.
truncate -s 3G "$tmp/large"
printf '3 4 rest\n' >>"$tmp/large"
if (($(du -k "$tmp/large" | cut -f1) < 1024)); then
	{
		dd bs=1 skip=3G count=0 iflag=skip_bytes 2>/dev/null
		"${program[@]}" >/dev/null 2>&1
		cat
	} <"$tmp/large" >"$tmp/rest"
	same rest_beyond_2_gib ' rest'$'\n' "$tmp/rest"
else
	echo "rest_beyond_2_gib: skipped, $tmp holds no sparse files"
fi
rm -f "$tmp/large"

printf '3 4\n' >"$tmp/in"
run "$tmp/in" --help -x 9
check arguments_ignored 0 "$asked${result}5"$'\n' ''

# Output that can't be written is a failure.
"${program[@]}" <"$tmp/in" >/dev/full 2>"$tmp/err"
echo $? >"$tmp/status"
: >"$tmp/out"
check stdout_full 1 '' $'ipotenusa: errore di scrittura: spazio esaurito sul dispositivo\n'

# A write that fails leaves the rest of the input for the next reader, the
# same whether SIGXFSZ ends the program or, ignored, makes the write fail.
# The output file may grow to 64 KiB, and the title and first prompt fit in
# what is left of it.  (A smaller limit would also stop a coverage build
# from writing its counts.)
limited() { # limited NAME KIND SIGNAL INPUT REST
	printf '%s' "$4" >"$tmp/in"
	head -c $((65536 - 60)) /dev/zero >"$tmp/out"
	(
		ulimit -f 64
		[[ $3 == ignored ]] && trap '' XFSZ
		feed "$2" "$tmp/in" bash -c '"$@" >>"$0" 2>"$0.err"; echo $? >"$0.status"; exec cat' \
			"$tmp/out" "${program[@]}"
	) >"$tmp/rest" 2>/dev/null
	same "$1 ($2, SIGXFSZ $3): what is left" "$5" "$tmp/rest"
	if [[ $3 == ignored ]]; then
		same "$1 ($2, SIGXFSZ $3): exit status" $'1\n' "$tmp/out.status"
		same "$1 ($2, SIGXFSZ $3): error" $'ipotenusa: errore di scrittura: file troppo grande\n' "$tmp/out.err"
	fi
}
for kind in file pipe; do
	for signal in ignored default; do
		# The result's write fails: the rest is given back once.
		limited result_not_written "$kind" "$signal" "$(repeat 20 ' ')3 4 rest" ' rest'
		# The second prompt's write fails once a sign at the end of the
		# first buffer is taken.
		limited prompt_not_written "$kind" "$signal" "3$(repeat 65534 ' ')-4 rest" '4 rest'
	done
done

# Standard output a pipe that nobody reads: nothing is taken from the input,
# whether SIGPIPE ends the program or, ignored, makes the write fail.
for signal in default ignored; do
	printf '3 4 rest\n' >"$tmp/in"
	feed pipe "$tmp/in" perl -e '
		$SIG{PIPE} = "IGNORE" if shift eq "ignored";
		pipe(my $r, my $w) or die "pipe: $!";
		close $r;
		my $pid = fork() // die "fork: $!";
		if ($pid == 0) {
			open(STDOUT, ">&", $w) or die "dup: $!";
			open(STDERR, ">", "/dev/null") or die "/dev/null: $!";
			exec @ARGV or die "exec: $!";
		}
		waitpid($pid, 0);
		exec "cat" or die "exec: $!";
	' "$signal" "${program[@]}" >"$tmp/rest"
	same "closed_output_pipe (SIGPIPE $signal): what is left" $'3 4 rest\n' "$tmp/rest"
done

# The smallest stack a shell allows.  The limit holds the arguments and the
# environment too, so the program gets a small, fixed environment.  Under an
# emulator the limit is the emulator's own, which it does not survive.
if ((${#program[@]} == 1)); then
	env -i /bin/sh -c 'ulimit -s 16 && exec "$0"' "${program[@]}" <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check stack_16_kib 0 "$asked${result}5"$'\n' ''
else
	echo "stack_16_kib: skipped under an emulator"
fi

# Standard input and output left non-blocking by whoever started the
# program, with the legs arriving slowly: the program waits for them.
{ sleep 0.2; printf '3\n'; sleep 0.2; printf '4\n'; } |
	nonblocking "${program[@]}" 2>"$tmp/err" | cat >"$tmp/out"
echo "${PIPESTATUS[1]}" >"$tmp/status"
check nonblocking_pipes 0 "$asked${result}5"$'\n' ''

# Input that can't be read is a failure, not the end of the input.
run /
check stdin_a_directory 1 "$stopped1" "${leg1}errore di lettura: si tratta di una directory"$'\n'

finish

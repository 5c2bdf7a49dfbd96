# SPDX-License-Identifier: ISC
# Sourced by every test script: a temporary folder, the program's texts, ways
# to give it each kind of standard input, and one comparison with one failure
# format.  A script takes its own arguments first and the command that runs
# the program last: PROGRAM, or EMULATOR... PROGRAM for a cross build.  Each
# script exits 0 when every case passed, 1 when one failed, 77 when it can't
# run here.

set -u
export LC_ALL=C

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
program=("$@")
emulator=("${program[@]:0:$#-1}")

# The dialogue's texts: a run that reads both legs writes "$asked$result"
# and the number; a run stopped at leg 1 or 2 ends that prompt's line.
title=$'Calcolatore di teorema di Pitagora\n\n'
p1='Dimensioni cateto 1='
p2='Dimensioni cateto 2='
asked=$title$p1$p2
result="L'ipotenusa risulta "
stopped1=$title$p1$'\n'
stopped2=$asked$'\n'
# The diagnostics are built from these: "$leg1$nan" and the quoted word, "$leg2$range".
leg1='ipotenusa: cateto 1: '
leg2='ipotenusa: cateto 2: '
nan='atteso un numero intero, trovato '
range='fuori intervallo (da -2147483648 a 2147483647)'
ended='input terminato'

# repeat N CHAR: N copies of one character.
repeat() {
	head -c "$1" /dev/zero | tr '\0' "$2"
}

# same NAME EXPECTED FILE: FILE must hold exactly the bytes EXPECTED.
same() {
	printf '%s' "$2" >"$tmp/expected"
	same_files "$1" "$tmp/expected" "$3"
}
# same_files NAME EXPECTED_FILE FILE: the same for the bytes of a file.
same_files() {
	cmp -s "$2" "$3" && return 0
	failures=$((failures + 1))
	echo "FAIL $1"
	echo "  expected $(quoted "$2")"
	echo "  got      $(quoted "$3")"
	return 1
}
quoted() { # the last 160 bytes of a file, as bash quotes them
	local text
	text=$(tail -c 160 "$1" && echo .)
	printf '%q' "${text%.}"
}

# run INPUT_FILE [ARG...]: runs the program on INPUT_FILE; `check` compares
# what it left.
run() {
	local input=$1
	shift
	"${program[@]}" "$@" <"$input" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
}
# check NAME STATUS STDOUT STDERR
check() {
	same "$1: exit status" "$2"$'\n' "$tmp/status"
	same "$1: standard output" "$3" "$tmp/out"
	same "$1: standard error" "$4" "$tmp/err"
}

# feed KIND FILE COMMAND...: runs COMMAND with the bytes of FILE on its
# standard input, which is of KIND: file; pipe, written while COMMAND reads;
# full-pipe, which holds all of them before COMMAND starts (as bash gives a
# here-string), so that what has arrived does not depend on timing; fifo;
# or socket, a stream socket whose other end shuts down once it has written
# them, most of them before COMMAND starts.
feed() {
	local kind=$1 file=$2
	shift 2
	case $kind in
	file) "$@" <"$file" ;;
	pipe) cat "$file" | "$@" ;;
	full-pipe)
		perl -e '
			my $file = shift;
			open(my $in, "<", $file) or die "$file: $!";
			binmode $in;
			my $data = do { local $/; <$in> };
			length($data) <= 1 << 20 or die "$file: larger than a pipe can hold";
			pipe(my $r, my $w) or die "pipe: $!";
			fcntl($w, 1031, 1 << 20) or die "F_SETPIPE_SZ: $!";
			for (my $done = 0; $done < length $data;) {
				$done += syswrite($w, $data, length($data) - $done, $done) // die "write: $!";
			}
			close $w;
			open(STDIN, "<&", $r) or die "dup: $!";
			close $r;
			exec @ARGV or die "exec: $!";
		' "$file" "$@"
		;;
	fifo)
		rm -f "$tmp/fifo"
		mkfifo "$tmp/fifo"
		cat "$file" >"$tmp/fifo" 2>/dev/null &
		"$@" <"$tmp/fifo"
		set -- $?
		wait
		return "$1"
		;;
	socket)
		# All of FILE is written before COMMAND starts when the socket
		# holds it, the rest while COMMAND reads.
		perl -MSocket -MFcntl -e '
			my $file = shift;
			open(my $in, "<", $file) or die "$file: $!";
			binmode $in;
			my $data = do { local $/; <$in> };
			socketpair(my $ours, my $theirs, AF_UNIX, SOCK_STREAM, 0) or die "socketpair: $!";
			$SIG{PIPE} = "IGNORE";
			fcntl($ours, F_SETFL, O_NONBLOCK) or die "fcntl: $!";
			my $done = 0;
			while ($done < length $data) {
				my $n = syswrite($ours, $data, length($data) - $done, $done);
				last unless $n;
				$done += $n;
			}
			fcntl($ours, F_SETFL, 0) or die "fcntl: $!";
			my $pid = fork() // die "fork: $!";
			if ($pid == 0) {
				close $ours;
				open(STDIN, "<&", $theirs) or die "dup: $!";
				close $theirs;
				exec @ARGV or die "exec: $!";
			}
			close $theirs;
			while ($done < length $data) {
				my $n = syswrite($ours, $data, length($data) - $done, $done) or last;
				$done += $n;
			}
			shutdown($ours, 1);
			waitpid($pid, 0);
			exit($? & 127 ? 128 + ($? & 127) : $? >> 8);
		' "$file" "$@"
		;;
	esac
}

# nonblocking COMMAND...: runs COMMAND with its standard input and output
# left non-blocking, as a careless caller may leave them.
nonblocking() {
	perl -MFcntl -e 'for my $fh (*STDIN, *STDOUT) {
		fcntl($fh, F_SETFL, fcntl($fh, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!";
	}
	exec @ARGV or die "exec: $!"' "$@"
}

# held_open WRITER COMMAND...: runs COMMAND, within 20 s, on a FIFO that the
# shell code WRITER writes into and then holds open, so that the input has
# not ended when COMMAND must answer; `check` compares what it left.
held_open() {
	local writer=$1 pid to
	shift
	rm -f "$tmp/fifo"
	mkfifo "$tmp/fifo"
	timeout 20 "$@" <"$tmp/fifo" >"$tmp/out" 2>"$tmp/err" &
	pid=$!
	exec {to}>"$tmp/fifo"
	bash -c "$writer" >&"$to"
	wait "$pid"
	echo $? >"$tmp/status"
	exec {to}>&-
}

# left NAME KIND INPUT EXPECTED: after one run on INPUT, given as KIND, the
# next reader of the same standard input must get EXPECTED.
left() {
	printf '%s' "$3" >"$tmp/in"
	feed "$2" "$tmp/in" bash -c '"$@" >/dev/null 2>&1; exec cat' - "${program[@]}" >"$tmp/rest"
	same "$1 ($2): what is left" "$4" "$tmp/rest"
}

skip() {
	echo "skipped: $*"
	exit 77
}

finish() {
	if ((failures > 0)); then
		echo "$failures checks failed"
		exit 1
	fi
	exit 0
}

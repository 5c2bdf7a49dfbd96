#!/usr/bin/perl
# SPDX-License-Identifier: ISC
# Makes what the test scripts give the program and the shell can't make:
# pipes that hold a whole input or carry packets, sockets, an eventfd,
# non-blocking descriptors, an output pipe with no reader, other terminals.
# Most actions run COMMAND... on what they made and exit with its status
# (128 plus the signal's number if a signal ended it); the few that run no
# command say what they do below.  A failure of the helper itself, from
# its start-up on, exits 99 through HelperFailure.pm, which lib.sh has perl
# load first.
#
# usage: perl -I TESTS -MHelperFailure helper.pl ACTION ARGUMENT... [COMMAND...]
# A command is always run as a list, never by a shell, so that a path with
# blanks or quotes in it stays one word.
#
# actions: ready, full-pipe, socket, tcp, peek-offset, datagrams, seqpackets, packets,
# late-packet, eventfd, nonblocking, closed-output, dribble,
# grow-and-write, drained-output, other-terminal, terminal-input,
# terminal-numbered, slice

use strict;
use warnings;
use Fcntl;
use IO::Handle;

# Values of Linux's asm-generic headers, which Perl's modules do not export;
# the helper runs on the build machine, where they hold.
use constant {
	F_SETPIPE_SZ => 1031,
	SO_PEEK_OFF  => 42,
	TIOCGPTN     => 0x80045430,
	TIOCSPTLCK   => 0x40045431,
	MIB          => 1 << 20,
};

# Socket takes longer to load than the rest of the helper takes to run: only
# the actions that make sockets load it.
sub sockets {
	require Socket;
	Socket->import(qw(AF_UNIX SOCK_STREAM SOCK_DGRAM SOL_SOCKET));
}

my $action = shift // "";

sub slurp {
	my ($file) = @_;
	open(my $in, "<", $file) or die "$file: $!\n";
	binmode $in;
	local $/;
	return scalar <$in>;
}

# An argument that gives bytes: @FILE stands for the bytes of FILE, as an
# argument can't be longer than 128 KiB.
sub bytes_of {
	my ($argument) = @_;
	return $argument =~ /^@(.*)/s ? slurp($1) : $argument;
}

sub write_all {
	my ($fh, $data) = @_;
	for (my $done = 0; $done < length $data;) {
		my $n = syswrite($fh, $data, length($data) - $done, $done);
		die "write: $!\n" unless defined $n;
		$done += $n;
	}
}

sub status {
	my ($wait) = @_;
	return $wait & 127 ? 128 + ($wait & 127) : $wait >> 8;
}

# spawn SETUP COMMAND...: runs COMMAND in a child once the code SETUP has
# given it its descriptors there, and returns the child's pid.
sub spawn {
	my ($setup, @command) = @_;
	my $pid = fork() // die "fork: $!\n";
	if ($pid == 0) {
		$setup->();
		exec { $command[0] } @command or die "exec $command[0]: $!\n";
	}
	return $pid;
}

# input_from FH: a SETUP that gives the child FH as its standard input.
sub input_from {
	my ($fh) = @_;
	return sub { open(STDIN, "<&", $fh) or die "dup: $!\n" };
}

# Runs COMMAND in a child with standard input dup'ed from $fh, and returns
# its status; the helper keeps $fh.
sub run_on {
	my ($fh, @command) = @_;
	waitpid(spawn(input_from($fh), @command), 0);
	return status($?);
}

my %actions;

# ready: loads every module that an action may load, and prints "ready":
# lib.sh tries this before any check, so that a helper that can't start is
# a set-up failure, not the program's.
$actions{ready} = sub {
	sockets();
	require IO::Socket::INET;
	syscalls();
	require POSIX;
	print "ready\n";
	exit 0;
};

# full-pipe FILE COMMAND...: a pipe that holds all of FILE (at most 1 MiB)
# before COMMAND starts, as bash gives a here-string.
$actions{"full-pipe"} = sub {
	my ($file, @command) = @_;
	my $data = slurp($file);
	length($data) <= MIB or die "$file: larger than a pipe can hold\n";
	pipe(my $r, my $w) or die "pipe: $!\n";
	fcntl($w, F_SETPIPE_SZ, MIB) or die "F_SETPIPE_SZ: $!\n";
	write_all($w, $data);
	close $w;
	open(STDIN, "<&", $r) or die "dup: $!\n";
	close $r;
	exec { $command[0] } @command or die "exec $command[0]: $!\n";
};

# socket [--peek-offset N] FILE COMMAND...: a stream socket whose other end
# shuts down once it has written FILE, most of it before COMMAND starts.
# With --peek-offset, the socket's SO_PEEK_OFF is set to N first.
$actions{socket} = sub {
	my $offset;
	$offset = 0 + (shift, shift)[1] if $_[0] eq "--peek-offset";
	my ($file, @command) = @_;
	my $data = slurp($file);
	sockets();
	socketpair(my $ours, my $theirs, AF_UNIX(), SOCK_STREAM(), 0) or die "socketpair: $!\n";
	if (defined $offset) {
		setsockopt($theirs, SOL_SOCKET(), SO_PEEK_OFF, pack("i", $offset))
		        or die "SO_PEEK_OFF: $!\n";
	}
	$SIG{PIPE} = "IGNORE";
	fcntl($ours, F_SETFL, O_NONBLOCK) or die "fcntl: $!\n";
	my $done = 0;
	while ($done < length $data) {
		my $n = syswrite($ours, $data, length($data) - $done, $done);
		last unless $n;
		$done += $n;
	}
	fcntl($ours, F_SETFL, 0) or die "fcntl: $!\n";
	my $pid = spawn(input_from($theirs), @command);
	close $theirs;
	while ($done < length $data) {
		my $n = syswrite($ours, $data, length($data) - $done, $done) or last;
		$done += $n;
	}
	shutdown($ours, 1);
	waitpid($pid, 0);
	exit status($?);
};

# tcp FILE COMMAND...: a TCP connection on the loopback whose other end
# writes FILE, then shuts down, while COMMAND reads.  Exits 77, saying why,
# where the loopback can't carry one (a network namespace of its own).
$actions{tcp} = sub {
	my ($file, @command) = @_;
	my $data = slurp($file);
	require IO::Socket::INET;
	my $server = IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0);
	my $ours = $server && IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $server->sockport);
	if (!$ours) {
		print "no TCP connection on the loopback: $@\n";
		exit 77;
	}
	my $theirs = $server->accept() or die "accept: $!\n";
	my $pid = spawn(input_from($theirs), @command);
	close $theirs;
	$SIG{PIPE} = "IGNORE";
	eval { write_all($ours, $data) };
	shutdown($ours, 1);
	waitpid($pid, 0);
	exit status($?);
};

# peek-offset: prints the SO_PEEK_OFF of the socket on standard input.
$actions{"peek-offset"} = sub {
	sockets();
	my $value = getsockopt(STDIN, SOL_SOCKET(), SO_PEEK_OFF) // die "SO_PEEK_OFF: $!\n";
	print unpack("i", $value), "\n";
	exit 0;
};

# datagrams MESSAGE... -- COMMAND...: a datagram socket that holds each
# MESSAGE (or @FILE) as a message of its own; seqpackets the same, a
# seqpacket socket.  The sender's buffer is made as large as it may be, so
# that it holds messages of up to 256 KiB.
sub messages {
	my $type = shift;
	my @messages;
	push @messages, shift while @_ && $_[0] ne "--";
	shift;
	sockets();
	socketpair(my $ours, my $theirs, AF_UNIX(), $type, 0) or die "socketpair: $!\n";
	setsockopt($ours, SOL_SOCKET(), Socket::SO_SNDBUF(), MIB) or die "SO_SNDBUF: $!\n";
	defined send($ours, bytes_of($_), 0) or die "send: $!\n" for @messages;
	exit run_on($theirs, @_);
}
$actions{datagrams} = sub { sockets(); messages(Socket::SOCK_DGRAM(), @_) };
$actions{seqpackets} = sub { sockets(); messages(Socket::SOCK_SEQPACKET(), @_) };

# System calls that Perl has no function for, by their numbers on the
# build machine.
sub syscalls {
	require "syscall.ph";
}

# A pipe in packet mode, made with O_DIRECT as its writer would make it
# (which the read end does not show): its reader and its writer, which are
# not closed when a program starts.
sub packet_pipe {
	syscalls();
	my $fds = pack("i2", -1, -1);
	syscall(&SYS_pipe2, $fds, O_DIRECT) == 0 or die "pipe2: $!\n";
	my ($r, $w) = unpack("i2", $fds);
	open(my $reader, "<&=", $r) or die "fdopen: $!\n";
	open(my $writer, ">&=", $w) or die "fdopen: $!\n";
	return ($reader, $writer);
}

# packets PACKET... -- COMMAND...: a pipe in packet mode (made with O_DIRECT
# by its writer, which the read end does not show) that holds each PACKET
# (or @FILE) as one write.
$actions{packets} = sub {
	my @packets;
	push @packets, shift while @_ && $_[0] ne "--";
	shift;
	my ($reader, $writer) = packet_pipe();
	# A packet takes a page of the pipe, however short: room for 256.
	fcntl($writer, F_SETPIPE_SZ, MIB) or die "F_SETPIPE_SZ: $!\n";
	for my $packet (@packets) {
		$packet = bytes_of($packet);
		syswrite($writer, $packet) == length $packet or die "write: $!\n";
	}
	close $writer;
	exit run_on($reader, @_);
};

# late-packet FIRST MS SECOND COMMAND...: a pipe in packet mode that holds
# the packet FIRST when COMMAND starts; the packet SECOND follows MS
# milliseconds later, and the pipe is closed.
$actions{"late-packet"} = sub {
	my ($first, $ms, $second, @command) = @_;
	my ($reader, $writer) = packet_pipe();
	syswrite($writer, $first) == length $first or die "write: $!\n";
	my $pid = spawn(sub { close $writer; input_from($reader)->() }, @command);
	close $reader;
	select(undef, undef, undef, $ms / 1000);
	$SIG{PIPE} = "IGNORE";
	syswrite($writer, $second);
	close $writer;
	waitpid($pid, 0);
	exit status($?);
};

# eventfd BYTES COMMAND...: an eventfd, a device whose lseek succeeds
# without moving, whose counter holds the 8 BYTES.
$actions{eventfd} = sub {
	my ($bytes, @command) = @_;
	length $bytes == 8 or die "eventfd: 8 bytes, not \"$bytes\"\n";
	syscalls();
	my $fd = syscall(&SYS_eventfd2, 0, 0);
	$fd >= 0 or die "eventfd2: $!\n";
	open(my $counter, "+<&=", $fd) or die "fdopen: $!\n";
	syswrite($counter, $bytes) == 8 or die "write: $!\n";
	exit run_on($counter, @command);
};

# nonblocking COMMAND...: standard input and output left non-blocking, as a
# careless caller may leave them.
$actions{nonblocking} = sub {
	for my $fh (*STDIN, *STDOUT) {
		fcntl($fh, F_SETFL, fcntl($fh, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!\n";
	}
	exec { $_[0] } @_ or die "exec $_[0]: $!\n";
};

# closed-output {default|ignored} COMMAND...: standard output a pipe whose
# reader has gone, with SIGPIPE at its default or ignored; standard error
# goes to /dev/null.
$actions{"closed-output"} = sub {
	my ($signal, @command) = @_;
	$SIG{PIPE} = "IGNORE" if $signal eq "ignored";
	pipe(my $r, my $w) or die "pipe: $!\n";
	close $r;
	open(STDOUT, ">&", $w) or die "dup: $!\n";
	open(STDERR, ">", "/dev/null") or die "/dev/null: $!\n";
	exec { $command[0] } @command or die "exec $command[0]: $!\n";
};

# dribble COUNT SIZE: writes COUNT pieces of SIZE blanks to standard
# output, one write each, as fast as it can.
$actions{dribble} = sub {
	my ($count, $size) = @_;
	my $piece = " " x $size;
	write_all(*STDOUT, $piece) for 1 .. $count;
	exit 0;
};

# grow-and-write FILE: makes the pipe on standard output 1 MiB and writes
# FILE into it.
$actions{"grow-and-write"} = sub {
	my ($file) = @_;
	fcntl(STDOUT, F_SETPIPE_SZ, MIB) or die "F_SETPIPE_SZ: $!\n";
	write_all(*STDOUT, slurp($file));
	exit 0;
};

# drained-output OUT TRACE COMMAND...: standard output a full non-blocking
# pipe, drained into OUT only once TRACE (strace's output for COMMAND)
# shows that COMMAND waits to write.
$actions{"drained-output"} = sub {
	my ($out, $trace, @command) = @_;
	pipe(my $r, my $w) or die "pipe: $!\n";
	fcntl($w, F_SETFL, fcntl($w, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!\n";
	1 while defined syswrite($w, "x" x 4096);
	my $drainer = fork() // die "fork: $!\n";
	if ($drainer == 0) {
		close $w;
		for (my $waited = 0; $waited < 400; ++$waited) {
			my $t;
			last if open($t, "<", $trace) && grep { /POLLOUT/ } <$t>;
			select(undef, undef, undef, 0.05);
		}
		open(my $f, ">", $out) or die "$out: $!\n";
		while (sysread($r, my $chunk, 65536)) {
			print $f $chunk;
		}
		exit 0;
	}
	close $r;
	open(STDOUT, ">&", $w) or die "dup: $!\n";
	close $w;
	waitpid(spawn(sub { }, @command), 0);
	my $status = status($?);
	close STDOUT;
	waitpid($drainer, 0);
	exit $status;
};

# A new pseudo-terminal, which does not become the controlling one: its
# master and its slave.
sub new_terminal {
	sysopen(my $master, "/dev/ptmx", O_RDWR | O_NOCTTY) or die "/dev/ptmx: $!\n";
	my $unlock = pack("i", 0);
	ioctl($master, TIOCSPTLCK, $unlock) or die "TIOCSPTLCK: $!\n";
	my $number = pack("i", 0);
	ioctl($master, TIOCGPTN, $number) or die "TIOCGPTN: $!\n";
	my $name = "/dev/pts/" . unpack("i", $number);
	sysopen(my $slave, $name, O_RDWR | O_NOCTTY) or die "$name: $!\n";
	return ($master, $slave);
}

# other-terminal OUT COMMAND...: standard output a terminal of its own,
# another than standard input's; what COMMAND writes there goes into OUT as
# it comes.
$actions{"other-terminal"} = sub {
	my ($out, @command) = @_;
	my ($master, $slave) = new_terminal();
	my $relay = fork() // die "fork: $!\n";
	if ($relay == 0) {
		close $slave;
		open(my $f, ">", $out) or die "$out: $!\n";
		$f->autoflush(1);
		# Once the last slave has closed, a read ends in EIO.
		while (sysread($master, my $chunk, 65536)) {
			print $f $chunk;
		}
		exit 0;
	}
	my $pid = spawn(sub { open(STDOUT, ">&", $slave) or die "dup: $!\n" }, @command);
	close $slave;
	waitpid($pid, 0);
	my $status = status($?);
	waitpid($relay, 0);
	exit $status;
};

# terminal-input KEYS COMMAND...: standard input a terminal of its own,
# which is not the controlling terminal, on which what is written into the
# FIFO KEYS is typed as it comes.
$actions{"terminal-input"} = sub {
	my ($keys, @command) = @_;
	my ($master, $slave) = new_terminal();
	my $pid = spawn(input_from($slave), @command);
	close $slave;
	my $typist = fork() // die "fork: $!\n";
	if ($typist == 0) {
		open(my $in, "<", $keys) or die "$keys: $!\n";
		while (sysread($in, my $chunk, 65536)) {
			syswrite($master, $chunk);
		}
		# The echo, and whatever else the terminal writes, is dropped.
		1 while sysread($master, my $chunk, 65536);
		exit 0;
	}
	waitpid($pid, 0);
	my $status = status($?);
	kill "KILL", $typist;
	waitpid($typist, 0);
	exit $status;
};

# terminal-numbered N SHELL_CODE: runs SHELL_CODE in a terminal numbered N
# or more, its controlling terminal, as script(1) runs a command in one:
# what the helper reads is typed there, and what the terminal shows is
# written to the helper's standard output.  Exits with SHELL_CODE's status.
$actions{"terminal-numbered"} = sub {
	my ($n, $code) = @_;
	require POSIX;
	my (@spare, $master, $slave, $name);
	for (;;) {
		($master, $slave) = new_terminal();
		$name = readlink("/proc/self/fd/" . fileno($slave)) // die "readlink: $!\n";
		last if $name =~ m{^/dev/pts/(\d+)$} && $1 >= $n;
		push @spare, $master, $slave;
		@spare < 8192 or die "no terminal numbered $n or more\n";
	}
	close $_ for @spare;
	my $pid = spawn(sub {
		POSIX::setsid() // die "setsid: $!\n";
		# Opened by a session leader that has none, it becomes the
		# controlling terminal.
		sysopen(my $terminal, $name, O_RDWR) or die "$name: $!\n";
		open($_->[0], $_->[1], $terminal) or die "dup: $!\n"
			for [*STDIN, "<&"], [*STDOUT, ">&"], [*STDERR, ">&"];
	}, "/bin/sh", "-c", $code);
	# The helper holds the slave too, so that the master reads no end
	# before the shell has opened it: the relay ends once the shell has
	# ended and what it wrote has been read.
	my ($typed_open, $ended, $status) = (1, 0, 0);
	for (;;) {
		my $in = "";
		vec($in, fileno($master), 1) = 1;
		vec($in, fileno(STDIN), 1) = 1 if $typed_open;
		my $n = select(my $ready = $in, undef, undef, 0.05);
		if ($n <= 0) {
			last if $ended;
			if (waitpid($pid, POSIX::WNOHANG()) == $pid) {
				($ended, $status) = (1, status($?));
			}
			next;
		}
		if (vec($ready, fileno($master), 1)) {
			sysread($master, my $chunk, 65536) or last;
			write_all(*STDOUT, $chunk);
		}
		if ($typed_open && vec($ready, fileno(STDIN), 1)) {
			if (sysread(STDIN, my $chunk, 65536)) {
				write_all($master, $chunk);
			} else {
				$typed_open = 0;
			}
		}
	}
	exit $status;
};

# slice DIRECTORY COUNT KINDS COMMAND...: runs COMMAND on each
# DIRECTORY/N.in for N from 0 to COUNT-1, given in turn as each of the KINDS
# (file, pipe or socket, separated by commas), a pipe or a stream socket
# holding it all, and writes what it gave into N.out.got, N.err.got and
# N.status.got.  One helper for a whole slice of the differential test
# costs less than one a case.
$actions{slice} = sub {
	my ($dir, $count, $kinds, @command) = @_;
	my @kinds = split /,/, $kinds;
	sockets();
	for my $n (0 .. $count - 1) {
		my $data = slurp("$dir/$n.in");
		my $kind = $kinds[$n % @kinds];
		my $in;
		if ($kind eq "file") {
			open($in, "<", "$dir/$n.in") or die "$dir/$n.in: $!\n";
		} elsif ($kind eq "pipe") {
			pipe($in, my $w) or die "pipe: $!\n";
			write_all($w, $data);
			close $w;
		} elsif ($kind eq "socket") {
			socketpair(my $ours, $in, AF_UNIX(), SOCK_STREAM(), 0) or die "socketpair: $!\n";
			write_all($ours, $data);
			shutdown($ours, 1);
		} else {
			die "no kind $kind\n";
		}
		my $pid = spawn(sub {
			open(STDIN, "<&", $in) or die "dup: $!\n";
			open(STDOUT, ">", "$dir/$n.out.got") or die "$dir/$n.out.got: $!\n";
			open(STDERR, ">", "$dir/$n.err.got") or die "$dir/$n.err.got: $!\n";
		}, @command);
		close $in;
		waitpid($pid, 0);
		open(my $status, ">", "$dir/$n.status.got") or die "$dir/$n.status.got: $!\n";
		print $status status($?), "\n";
	}
	exit 0;
};

$action ne "" or die "usage: helper.pl ACTION ARGUMENT... [COMMAND...]\n";
my $run = $actions{$action} // die "no action $action\n";
$run->(@ARGV);

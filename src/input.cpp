// SPDX-License-Identifier: ISC
// Standard input, read so that the next reader of it gets every byte that
// the program does not use.  How it is read depends on what it is, and is
// chosen once, at the start: each kind of input is a table of two
// operations, one that brings bytes into the buffer and one that gives up
// the bytes used.  HACKING.md has a table of the kinds.

#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include "io.hpp"

#ifndef IPOTENUSA_INPUT_BUFFER
#error "the build sets IPOTENUSA_INPUT_BUFFER, the size of the input buffer in bytes"
#endif

namespace ipotenusa::input {
namespace {

static_assert(sizeof(off_t) >= 8,
              "handing back read-ahead in files over 2 GiB needs a 64-bit "
              "off_t: build with _FILE_OFFSET_BITS=64");
static_assert(EAGAIN == EWOULDBLOCK, "one test for a descriptor that is not ready");
static_assert(IPOTENUSA_INPUT_BUFFER >= 64 && IPOTENUSA_INPUT_BUFFER <= 1 << 18,
              "the input buffer holds a quoted word, and a pipe holds a few buffers");

constexpr std::size_t capacity = IPOTENUSA_INPUT_BUFFER;
// What standard input's pipe is raised to once it carries a lot: the most an
// unprivileged process may ask for.
constexpr int grown_pipe = 1 << 20;

// Static, not on the stack: the buffer alone may be larger than the
// smallest stack a shell lets a user set.  The byte after the last one in
// it is always NUL, which no set that skip() is given holds, so that strspn
// stops there.
unsigned char buf[capacity + 1];
std::size_t pos;  // the first byte not used
std::size_t len;  // the end of the bytes in buf
bool ended;
int failure;      // the errno of a failed read, or 0
void (*typed)(const unsigned char *, std::size_t);

struct Kind {
	// Brings bytes into buf after len, or, for a kind that looks, shows
	// the input from its first byte on at the start of buf.  Returns the
	// new end of the bytes in buf, 0 at the end of the input, or -1 with
	// errno (EAGAIN when wait is false and nothing has arrived).
	ssize_t (*take)(bool wait);
	// Takes the bytes before pos out of standard input and, where the
	// kind can, leaves it every byte from pos on; returns 0 or a failed
	// read's errno.
	int (*give_back)();
	// A look shows the same bytes again until they are read out, so the
	// bytes used are given up before each look.
	bool looks;
	// The kind to go on with when a look is refused, or nullptr.
	const Kind *refused;
};
const Kind *kind;

void ends_at(std::size_t end)
{
	len = end;
	buf[len] = 0;
}

ssize_t read_more(std::size_t most)
{
	const ssize_t r = ::read(STDIN_FILENO, buf + len, most);
	return r > 0 ? static_cast<ssize_t>(len) + r : r;
}

// Input that can't take bytes back: a device, a datagram socket, a pipe in
// packet mode.  A read takes what the input gives: up to a buffer, a
// message or a packet whole.
ssize_t take_plain(bool wait)
{
	if (!wait && poll_one(STDIN_FILENO, POLLIN, 0) == 0) {
		errno = EAGAIN;
		return -1;
	}
	return read_more(capacity - len);
}

int keep_what_was_read()
{
	return 0;
}

const Kind plain = {take_plain, keep_what_was_read, false, nullptr};

// A terminal gives a line a read (in canonical mode), echoed as typed.
ssize_t take_typed(bool wait)
{
	const ssize_t r = take_plain(wait);
	if (r > static_cast<ssize_t>(len))
		typed(buf + len, static_cast<std::size_t>(r) - len);
	return r;
}

const Kind terminal = {take_typed, keep_what_was_read, false, nullptr};

// A pipe or a socket that can't be looked into.  Any byte read is gone for
// the next reader, so none is read before it is needed.
ssize_t take_byte(bool wait)
{
	if (!wait) {
		errno = EAGAIN;
		return -1;
	}
	return read_more(1);
}

const Kind bytewise = {take_byte, keep_what_was_read, false, nullptr};

// A regular file or a block device: read ahead, and what was read beyond
// the bytes used goes back with lseek.  Other devices may let lseek succeed
// without moving.
ssize_t take_ahead(bool)
{
	return read_more(capacity - len);
}

int seek_back()
{
	if (len > pos && ::lseek(STDIN_FILENO, -static_cast<off_t>(len - pos), SEEK_CUR) >= 0) {
		ends_at(pos);
		ended = false;
	}
	return 0;
}

const Kind seekable = {take_ahead, seek_back, false, nullptr};

// Reads the bytes used out of a pipe or a socket, into the front of buf,
// where the look put the same bytes.  Returns how many it took, and sets
// error if a read failed.
std::size_t read_out(int &error)
{
	std::size_t taken = 0;
	while (taken < pos) {
		const ssize_t r = ::read(STDIN_FILENO, buf + taken, pos - taken);
		if (r > 0) {
			taken += static_cast<std::size_t>(r);
		} else if (r == 0 || errno == EAGAIN) {
			break; // another reader has taken them
		} else if (errno != EINTR) {
			error = errno;
			break;
		}
	}
	return taken;
}

// A pipe, looked into with tee through a pipe of the program's own.
int own[2];
// Standard input's pipe size: 0 until asked, -1 if it can't be asked.
int pipe_size;

// A pipe that fills the buffer, or that is full, carries a lot, and a
// larger one lets its writer run ahead.  It is only ever made larger, and
// failing to is no error.  Its size is asked once a look could have filled
// it: no pipe holds less than a page.
void grow_pipe(std::size_t shown)
{
	if (pipe_size == 0 && shown >= std::min<std::size_t>(capacity, 4096))
		pipe_size = ::fcntl(STDIN_FILENO, F_GETPIPE_SZ);
	if (pipe_size > 0 && pipe_size < grown_pipe &&
	    shown >= std::min(capacity, static_cast<std::size_t>(pipe_size))) {
		pipe_size = grown_pipe;
		::fcntl(STDIN_FILENO, F_SETPIPE_SZ, grown_pipe);
	}
}

ssize_t look_into_pipe(bool wait)
{
	const ssize_t n = ::tee(STDIN_FILENO, own[1], capacity, wait ? 0 : SPLICE_F_NONBLOCK);
	if (n < 0)
		return -1;
	if (n == 0) {
		// Another reader may have emptied the pipe between tee's wait
		// and its copy: the input has ended only once no writer holds
		// the pipe.
		if ((poll_one(STDIN_FILENO, POLLIN, 0) & (POLLIN | POLLHUP)) == POLLHUP)
			return 0;
		errno = EAGAIN;
		return -1;
	}
	grow_pipe(static_cast<std::size_t>(n));
	// The copy is read out whole, so that the next tee finds the
	// program's pipe empty.
	for (ssize_t got = 0; got < n;) {
		const ssize_t r = ::read(own[0], buf + got, static_cast<std::size_t>(n - got));
		if (r > 0)
			got += r;
		else if (r == 0 || errno != EINTR)
			return -1;
	}
	return n;
}

// A read shorter than a packet of a pipe in packet mode (the writer's
// O_DIRECT, which the read end does not show) drops the packet's rest.  The
// bytes that the pipe holds before and after the read tell: the dropped
// ones follow pos in buf, are used from there, and from then on the pipe is
// read a packet at a time.
int read_out_of_pipe()
{
	if (pos == 0) {
		ends_at(0);
		return 0;
	}
	// A count that can't be asked keeps the value it starts with, which
	// shows no drop.
	int before = 0;
	::ioctl(STDIN_FILENO, FIONREAD, &before);
	int error = 0;
	const std::size_t taken = read_out(error);
	int after = before;
	::ioctl(STDIN_FILENO, FIONREAD, &after);
	const std::ptrdiff_t dropped =
	        std::ptrdiff_t{before} - after - static_cast<std::ptrdiff_t>(taken);
	if (dropped > 0 && taken == pos) {
		kind = &plain;
		ends_at(std::min(len, pos + static_cast<std::size_t>(dropped)));
		return error;
	}
	pos = 0;
	ends_at(0);
	return error;
}

const Kind pipe = {look_into_pipe, read_out_of_pipe, true, &bytewise};

// A stream socket, looked into with recv(MSG_PEEK).  A peek offset
// (SO_PEEK_OFF) would make a look start there: it is set to 0 before each
// look, and after the bytes are read out it is left where a plain reader
// leaves it, lowered by the bytes taken.
int peek_offset = -1; // the offset a plain reader would leave, or -1 if none is set

ssize_t look_into_socket(bool wait)
{
	const int start = 0;
	if (peek_offset >= 0 &&
	    ::setsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEEK_OFF, &start, sizeof start) != 0)
		return -1;
	return ::recv(STDIN_FILENO, buf, capacity, MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
}

int read_out_of_socket()
{
	int error = 0;
	const std::size_t taken = read_out(error);
	pos = 0;
	ends_at(0);
	if (peek_offset >= 0) {
		peek_offset -= static_cast<int>(std::min(taken, static_cast<std::size_t>(peek_offset)));
		::setsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEEK_OFF, &peek_offset, sizeof peek_offset);
	}
	return error;
}

const Kind socket = {look_into_socket, read_out_of_socket, true, &bytewise};

const Kind *stream_socket()
{
	int type = 0;
	socklen_t size = sizeof type;
	if (::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
		return &plain;
	// Where the offset can't be asked, it stays -1, as it is when unset.
	size = sizeof peek_offset;
	::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEEK_OFF, &peek_offset, &size);
	return &socket;
}

const Kind *own_pipe()
{
	// Without a descriptor for a pipe of its own, a byte at a time, as
	// the shell's read builtin reads.
	if (::pipe2(own, O_CLOEXEC) != 0)
		return &bytewise;
	// tee copies no more than the program's pipe holds.
	if (capacity > 65536)
		::fcntl(own[1], F_SETPIPE_SZ, static_cast<int>(capacity));
	return &pipe;
}

bool refused(int error)
{
	return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSOCK ||
	       error == EPERM || error == ENOPROTOOPT;
}

// Moves the bytes not used to the start of buf, to make room for more.
void compact()
{
	if (pos == 0)
		return;
	std::memmove(buf, buf + pos, len - pos);
	ends_at(len - pos);
	pos = 0;
}

// Brings more input into buf and tells whether any came.  With wait false,
// only what has already arrived is taken.
bool fill(bool wait)
{
	if (ended || failure != 0)
		return false;
	const std::size_t unused = len - pos;
	if (kind->looks && (failure = kind->give_back()) != 0)
		return false;
	if (!kind->looks)
		compact();
	for (;;) {
		const ssize_t r = kind->take(wait);
		if (r > 0) {
			ends_at(static_cast<std::size_t>(r));
			return len - pos > unused;
		}
		if (r == 0) {
			ended = true;
			return false;
		}
		if (errno == EINTR)
			continue;
		if (errno == EAGAIN) {
			if (!wait)
				return false;
			if (poll_one(STDIN_FILENO, POLLIN, -1) != 0)
				continue;
		} else if (kind->refused != nullptr && refused(errno)) {
			// From the first byte not used, which give_back left at
			// the start of the input.
			kind = kind->refused;
			continue;
		}
		failure = errno;
		return false;
	}
}

} // namespace

bool open(void (*on_typed)(const unsigned char *, std::size_t))
{
	typed = on_typed;
	kind = &plain;
	struct stat st;
	termios mode;
	if (::fstat(STDIN_FILENO, &st) != 0)
		return false;
	if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
		kind = &seekable;
	else if (S_ISFIFO(st.st_mode))
		kind = own_pipe();
	else if (S_ISSOCK(st.st_mode))
		kind = stream_socket();
	else if (S_ISCHR(st.st_mode) && ::tcgetattr(STDIN_FILENO, &mode) == 0)
		kind = &terminal;
	return kind == &terminal;
}

int peek()
{
	if (pos == len && !fill(true))
		return -1;
	return buf[pos];
}

void advance()
{
	++pos;
}

std::uint64_t skip(const char *set)
{
	std::uint64_t n = 0;
	do {
		const std::size_t k = std::strspn(reinterpret_cast<const char *>(buf + pos), set);
		pos += k;
		n += k;
	} while (pos == len && fill(true));
	return n;
}

int arrived(std::size_t i)
{
	if (pos + i >= len)
		fill(false);
	return pos + i < len ? buf[pos + i] : -1;
}

int give_back()
{
	return kind->give_back();
}

int error()
{
	return failure;
}

} // namespace ipotenusa::input

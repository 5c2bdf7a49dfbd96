// SPDX-License-Identifier: ISC
// Standard input, read so that the next reader of it gets every byte that
// the program does not use, wherever the kind of input allows it.  Each kind
// of input is a table of two operations, one that brings bytes into the
// buffer and one that brings standard input to the position reached.  The
// kind is chosen in begin(), and changes only where a look into the input,
// or the give-back after one, is refused.
// HACKING.md has a table of the kinds.

#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
// What a pipe holds unless it is resized: 16 pages, counted here as 4 KiB
// each (with pages of 64 KiB, a pipe holds 1 MiB).
constexpr std::size_t default_pipe = 16 * 4096;

// Static, not on the stack: the buffer alone may be larger than the
// smallest stack a shell lets a user set.  The byte after the last one in
// it is always NUL, which no set that skip() is given holds, so that strspn
// stops there.
unsigned char buf[capacity + 1];
std::size_t pos;  // the first byte not used
std::size_t len;  // the end of the bytes in buf
bool ended;       // a read has found the end of the input, which stays ended
int failure;           // the errno of a failed read or give-back, or 0
int give_back_failure; // the errno of a give-back that failed, or 0
void (*typed)(const unsigned char *, std::size_t);
Terminal terminal_found;

struct Kind {
	// Brings bytes into buf after len, or, for a kind that looks, shows
	// the input from its first byte on at the start of buf.  Returns the
	// new end of the bytes in buf, 0 at the end of the input, or -1 with
	// errno: EAGAIN when wait is false and nothing has arrived, or always
	// when wait is false for a kind that reads only what it must.
	ssize_t (*take)(bool wait);
	// Brings standard input to the position, as far as the kind can: a
	// pipe or a socket gives up the bytes before pos, a file moves its
	// offset back to pos, and the other kinds, which can't take bytes
	// back, do nothing.  Returns 0 or the errno of a call that failed.
	int (*sync)();
	// A look shows the same bytes again until they are given up, so the
	// bytes used are given up before each look.
	bool looks;
	// The kind to go on with when a look, or a give-back after one, is
	// refused, or nullptr.
	const Kind *fallback;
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

// Input that can't take bytes back: a character device, or anything else
// that is not a file, a pipe or a socket, a socket whose type can't be
// asked, and an input that fstat fails on.  A read takes what the input
// gives, up to a buffer.
ssize_t take_plain(bool wait)
{
	if (!wait && poll_one(STDIN_FILENO, POLLIN, 0) == 0) {
		errno = EAGAIN;
		return -1;
	}
	return read_more(capacity - len);
}

// The kinds that can't take bytes back are as near the position as they
// can be.
int in_sync()
{
	return 0;
}

const Kind plain = {take_plain, in_sync, false, nullptr};

// A terminal gives a line a read (in canonical mode), echoed as typed.
ssize_t take_typed(bool wait)
{
	const ssize_t r = take_plain(wait);
	if (r > static_cast<ssize_t>(len))
		typed(buf + len, static_cast<std::size_t>(r) - len);
	return r;
}

const Kind terminal = {take_typed, in_sync, false, nullptr};

// A datagram or seqpacket socket gives a message a read, whole or cut to
// the room in buf; with MSG_TRUNC, recv tells a message's whole length, so
// a cut is known.  What lay beyond it is lost: where the dialogue needs
// more, reading fails with EMSGSIZE rather than going on in the next
// message.
bool cut;

ssize_t take_message(bool wait)
{
	if (cut) {
		errno = EMSGSIZE;
		return -1;
	}
	const std::size_t room = capacity - len;
	const ssize_t r =
	        ::recv(STDIN_FILENO, buf + len, room, MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT));
	if (r <= 0)
		return r;
	cut = static_cast<std::size_t>(r) > room;
	return static_cast<ssize_t>(len + std::min(static_cast<std::size_t>(r), room));
}

const Kind messages = {take_message, in_sync, false, nullptr};

// A pipe or a socket that can't be looked into.  Any byte read is gone for
// the next reader, so none is read before it is needed: without waiting,
// it reads none.
ssize_t take_byte(bool wait)
{
	if (!wait) {
		errno = EAGAIN;
		return -1;
	}
	return read_more(1);
}

const Kind bytewise = {take_byte, in_sync, false, nullptr};

// A regular file or a block device: read ahead, and before each write what
// was read beyond the bytes used goes back with lseek, but stays in buf.
// The file's offset is then `behind` bytes before that of the end of buf,
// `end`, from where pread reads on: a number file of /proc/sys gives its
// content only to a read at offset 0.
off_t behind;
off_t end; // known once behind has been more than 0

ssize_t take_ahead(bool)
{
	if (behind == 0)
		return read_more(capacity - len);
	const ssize_t r = ::pread(STDIN_FILENO, buf + len, capacity - len, end);
	if (r <= 0)
		return r;
	end += r;
	behind += r;
	return static_cast<ssize_t>(len) + r;
}

int seek_back()
{
	const auto unused = static_cast<off_t>(len - pos);
	if (behind != unused) {
		// A failed lseek is no error: the bytes are used from buf all
		// the same, and only the next reader misses them.
		const off_t at = ::lseek(STDIN_FILENO, behind - unused, SEEK_CUR);
		if (at >= 0) {
			behind = unused;
			end = at + unused;
		}
	}
	return 0;
}

const Kind seekable = {take_ahead, seek_back, false, nullptr};

// A pipe, looked into with tee through a pipe of the program's own.
int own[2];
// /dev/null, open for writing, or -1.
int null = -1;

// Reads the n bytes that the program's own pipe holds into buf.  It holds
// a packet of a pipe in packet mode as a packet, which a read gives alone.
bool read_own(std::size_t n)
{
	for (std::size_t got = 0; got < n;) {
		const ssize_t r = ::read(own[0], buf + got, n - got);
		if (r > 0)
			got += static_cast<std::size_t>(r);
		else if (r == 0 || errno != EINTR)
			return false;
	}
	return true;
}

// The errors with which tee, splice and recv say that they can't do it
// here, rather than that reading failed: a file system or a socket without
// the call, a filter that forbids it, or an emulator that lacks it.
bool refused(int errnum)
{
	return errnum == EINVAL || errnum == ENOSYS || errnum == EOPNOTSUPP ||
	       errnum == ENOTSOCK || errnum == EPERM;
}

// Standard input's own read, where the kind's way of taking bytes out is
// refused.  It does not wait.
ssize_t read_out(std::size_t n)
{
	if ((poll_one(STDIN_FILENO, POLLIN, 0) & POLLIN) == 0) {
		errno = EAGAIN;
		return -1;
	}
	return ::read(STDIN_FILENO, buf, n);
}

// Takes the pos bytes used out of a kind of input that looks, a call of
// `out` at a time: each takes up to n of them and returns how many, 0 at
// the end of the input, or -1 with errno.  None waits: bytes that are not
// there have been taken by another reader.  Where `out` is refused, the
// rest is read out, and the input is read as the kind's fallback reads
// it.  The buffer is then empty, for the next look; returns 0 or the errno
// of the call that failed.
int take_out(ssize_t (*out)(std::size_t n))
{
	int errnum = 0;
	while (pos > 0) {
		const ssize_t n = out(pos);
		if (n > 0) {
			pos -= static_cast<std::size_t>(n);
		} else if (n == 0 || errno == EAGAIN) {
			break; // another reader has taken them
		} else if (kind->fallback != nullptr && refused(errno)) {
			kind = kind->fallback;
			out = read_out;
		} else if (errno != EINTR) {
			errnum = errno;
			break;
		}
	}
	pos = 0;
	ends_at(0);
	return errnum;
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
	// The copy is read out whole, so that the next tee finds the
	// program's pipe empty.
	return read_own(static_cast<std::size_t>(n)) ? n : -1;
}

// splice takes just the bytes used out of standard input's pipe, to
// /dev/null, or, where that can't be opened, into the program's own pipe,
// from which they are read.  A read of standard input itself would drop
// the rest of a packet of a pipe in packet mode (its writer's O_DIRECT,
// which the read end does not show); splice leaves that rest in place, for
// the next look or the next reader.
ssize_t splice_out(std::size_t n)
{
	if (null >= 0)
		return ::splice(STDIN_FILENO, nullptr, null, nullptr, n, SPLICE_F_NONBLOCK);
	const ssize_t moved = ::splice(STDIN_FILENO, nullptr, own[1], nullptr, n, SPLICE_F_NONBLOCK);
	return moved > 0 && !read_own(static_cast<std::size_t>(moved)) ? -1 : moved;
}

int give_back_to_pipe()
{
	return take_out(splice_out);
}

const Kind pipe = {look_into_pipe, give_back_to_pipe, true, &bytewise};

// A stream socket, looked into with recv(MSG_PEEK).
ssize_t look_into_socket(bool wait)
{
	return ::recv(STDIN_FILENO, buf, capacity, MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
}

ssize_t recv_out(std::size_t n)
{
	return ::recv(STDIN_FILENO, buf, n, MSG_DONTWAIT);
}

int give_back_to_socket()
{
	return take_out(recv_out);
}

const Kind socket = {look_into_socket, give_back_to_socket, true, &bytewise};

const Kind *socket_kind()
{
	int type = 0;
	socklen_t size = sizeof type;
	if (::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &size) != 0)
		return &plain;
	if (type != SOCK_STREAM)
		return &messages;
	// A peek offset (SO_PEEK_OFF) set by whoever made the socket would
	// make a look start there, and the program changes no option of the
	// caller's socket: it reads such a socket a byte at a time.  Where
	// the offset can't be asked, none is set.
	int offset = -1;
	size = sizeof offset;
	if (::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEEK_OFF, &offset, &size) == 0 && offset >= 0)
		return &bytewise;
	return &socket;
}

const Kind *own_pipe()
{
	// Without a descriptor for a pipe of its own, a byte at a time, as
	// the shell's read builtin reads.
	if (::pipe2(own, O_CLOEXEC) != 0)
		return &bytewise;
	// tee copies no more than the program's pipe holds.
	if (capacity > default_pipe)
		::fcntl(own[1], F_SETPIPE_SZ, static_cast<int>(capacity));
	null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
	return &pipe;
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
	// A look shows the input from its first byte, so the bytes used are
	// given up first; other kinds make room after the bytes not used.
	if (kind->looks) {
		if ((failure = give_back()) != 0)
			return false;
	} else {
		compact();
	}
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
		} else if (kind->fallback != nullptr && refused(errno)) {
			// From the first byte not used, which give_back left at
			// the start of the input.
			kind = kind->fallback;
			continue;
		}
		failure = errno;
		return false;
	}
}

} // namespace

const Terminal *begin(void (*on_typed)(const unsigned char *, std::size_t))
{
	typed = on_typed;
	kind = &plain;
	struct stat st;
	if (::fstat(STDIN_FILENO, &st) != 0)
		return nullptr;
	if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
		kind = &seekable;
	else if (S_ISFIFO(st.st_mode))
		kind = own_pipe();
	else if (S_ISSOCK(st.st_mode))
		kind = socket_kind();
	else if (S_ISCHR(st.st_mode) && ::tcgetattr(STDIN_FILENO, &terminal_found.mode) == 0)
		kind = &terminal;
	if (kind != &terminal)
		return nullptr;
	terminal_found.device = st.st_rdev;
	return &terminal_found;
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
	if (give_back_failure == 0)
		give_back_failure = kind->sync();
	return give_back_failure;
}

int error()
{
	return failure;
}

} // namespace ipotenusa::input

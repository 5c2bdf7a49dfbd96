// SPDX-License-Identifier: ISC
// Standard input, read so that the next reader of it gets every byte that
// the program does not use, wherever the kind of input allows it.  Each kind
// of input is a table of two operations, one that brings bytes into the
// buffer and one that gives back to standard input what the parser has not
// used.  The kind is chosen in begin(), and changes only where a look into
// the input is refused.
// HACKING.md has a table of the kinds.

#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
// A call that finds nothing to take this many times in a row, each time
// after poll has said that the bytes are there, is not believed: no kernel
// keeps that up, but a filter or an emulator may, and the run would spin.
constexpr int most_futile = 100;
// What a pipe holds unless it is resized: 16 pages, counted here as 4 KiB
// each (with pages of 64 KiB, a pipe holds 1 MiB).
constexpr std::size_t default_pipe = 16 * 4096;

// Static, not on the stack: the buffer alone may be larger than the
// smallest stack a shell lets a user set.  The byte after the last one in
// it is always NUL, which no set that skip() is given holds, so that strspn
// stops there.
unsigned char buf[capacity + 1];
std::size_t pos; // the first byte not used
std::size_t len; // the end of the bytes in buf
// Of a kind that looks: the bytes of buf before `gone` have left standard
// input, and those from `gone` to len are still at its start.
std::size_t gone;
bool ended;            // a read has found the end of the input, which stays ended
int failure;           // the errno of a failed read or give-back, or 0
int give_back_failure; // the errno of a give-back that failed, or 0
void (*typed)(const unsigned char *, std::size_t);
Terminal terminal_found;

struct Kind {
	// Brings bytes into buf after len, which a kind that looks copies
	// from the start of standard input.  Returns the new end of the
	// bytes in buf, 0 at the end of the input, or -1 with errno: EAGAIN
	// when wait is false and nothing has arrived, or always when wait is
	// false for a kind that reads only what it must.
	ssize_t (*take)(bool wait);
	// Brings standard input to the position, as far as the kind can.
	// Returns 0 or the errno of a call that failed.
	int (*give_back)();
	// Of a kind that looks, whose look shows the same bytes again until
	// they are taken out, and which so gives back the bytes used before
	// each look: how they are taken out, and how they are read out where
	// that is refused.  Each takes up to n of them from the start of
	// standard input and returns how many bytes left it, 0 if none was
	// there, or -1 with errno; none waits.  nullptr for the other kinds.
	ssize_t (*take_out)(std::size_t n);
	ssize_t (*read_out)(std::size_t n);
	// The kind to go on with when a look is refused, or nullptr.
	const Kind *fallback;
};
const Kind *kind;
// The bytes used are read out: take_out was refused, or found nothing
// where standard input holds bytes.
bool reading_out;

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

// Reads exactly n bytes of fd into `to`, a read at a time: a pipe in packet
// mode gives a packet a read.  A read that gives nothing while bytes are
// due, or finds none ready time after time, which only a filter can make
// up, is an error (EIO), never one to try the look again on.
bool read_exactly(int fd, unsigned char *to, std::size_t n)
{
	int futile = 0;
	for (std::size_t got = 0; got < n;) {
		const ssize_t r = ::read(fd, to + got, n - got);
		if (r > 0) {
			got += static_cast<std::size_t>(r);
		} else if (r == 0 || (errno == EAGAIN && ++futile == most_futile)) {
			errno = EIO;
			return false;
		} else if (errno == EAGAIN ? poll_one(fd, POLLIN, -1) == 0 : errno != EINTR) {
			return false;
		}
	}
	return true;
}

// Standard input where what it is can't be asked (fstat, or a socket's
// type, failed), or what it is can't take bytes back (a character device
// other than a terminal, and anything else that is not a file, a pipe or
// a socket).  A read takes what the input gives, up to a buffer.
ssize_t take_plain(bool wait)
{
	if (!wait && poll_one(STDIN_FILENO, POLLIN, 0) == 0) {
		errno = EAGAIN;
		return -1;
	}
	return read_more(capacity - len);
}

// What a kind that can't take bytes back has read is gone for the next
// reader.
int give_back_nothing()
{
	return 0;
}

const Kind plain = {take_plain, give_back_nothing, nullptr, nullptr, nullptr};

// A terminal gives a line a read (in canonical mode), echoed as typed.
ssize_t take_typed(bool wait)
{
	const ssize_t r = take_plain(wait);
	if (r > static_cast<ssize_t>(len))
		typed(buf + len, static_cast<std::size_t>(r) - len);
	return r;
}

const Kind terminal = {take_typed, give_back_nothing, nullptr, nullptr, nullptr};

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

const Kind messages = {take_message, give_back_nothing, nullptr, nullptr, nullptr};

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

const Kind bytewise = {take_byte, give_back_nothing, nullptr, nullptr, nullptr};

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

int give_back_to_file()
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

const Kind seekable = {take_ahead, give_back_to_file, nullptr, nullptr, nullptr};

// A pipe, looked into with tee through a pipe of the program's own.
int own[2];
// The null device, open for writing, or -1.
int dev_null = -1;

// The errors with which tee, splice and recv say that they can't do it
// here, rather than that reading failed: a file system or a socket without
// the call, a filter that forbids it, or an emulator that lacks it.
bool refused(int errnum)
{
	return errnum == EINVAL || errnum == ENOSYS || errnum == EOPNOTSUPP ||
	       errnum == ENOTSOCK || errnum == EPERM;
}

// Whether standard input still holds bytes: a call that says it has none
// to take is believed only then.
bool holds_bytes()
{
	int count = 0;
	if (::ioctl(STDIN_FILENO, FIONREAD, &count) == 0)
		return count > 0;
	return (poll_one(STDIN_FILENO, POLLIN, 0) & POLLIN) != 0;
}

// splice takes just the bytes used out of standard input's pipe, to the
// null device, or, where there is none, into the program's own pipe, from
// which they are read.  A read of standard input itself would drop the
// rest of a packet of a pipe in packet mode (its writer's O_DIRECT, which
// the read end does not show); splice leaves that rest in place, for the
// next look or the next reader.
ssize_t splice_out(std::size_t n)
{
	if (dev_null >= 0)
		return ::splice(STDIN_FILENO, nullptr, dev_null, nullptr, n, SPLICE_F_NONBLOCK);
	const ssize_t moved = ::splice(STDIN_FILENO, nullptr, own[1], nullptr, n, SPLICE_F_NONBLOCK);
	if (moved > 0 && !read_exactly(own[0], buf + gone, static_cast<std::size_t>(moved)))
		return -1;
	return moved;
}

ssize_t recv_out(std::size_t n)
{
	return ::recv(STDIN_FILENO, buf + gone, n, MSG_DONTWAIT);
}

// Reads what has arrived of the bytes used, without waiting, into their
// own place in buf, which the parser is done with.
ssize_t read_ready(std::size_t n)
{
	std::size_t got = 0;
	while (got < n && (poll_one(STDIN_FILENO, POLLIN, 0) & POLLIN) != 0) {
		const ssize_t r = ::read(STDIN_FILENO, buf + gone + got, n - got);
		if (r > 0)
			got += static_cast<std::size_t>(r);
		else if (r == 0 || errno != EINTR)
			return got > 0 ? static_cast<ssize_t>(got) : r;
	}
	return static_cast<ssize_t>(got);
}

// Takes the bytes used out of a pipe with read, where splice can't: a read
// that stops inside a packet drops the packet's rest.  The same reads are
// made first on a copy, in the program's own pipe, where nobody else reads:
// what the copy then lacks beyond them, standard input loses too, and buf
// keeps it for the parser.  The copy is read into its own place in buf.  It
// is asked for one byte more than was looked at: where the reads drop that
// byte too, the packet runs on past the look, and its end can't be kept.
// (tee cuts a buffer only at the length asked, so a copy short of that byte
// ends where a packet ends.)
ssize_t read_out_of_pipe(std::size_t n)
{
	const std::size_t looked = len - gone;
	const ssize_t copied = ::tee(STDIN_FILENO, own[1], looked + 1, SPLICE_F_NONBLOCK);
	if (copied <= 0)
		return copied;
	const auto copy = static_cast<std::size_t>(copied);
	n = std::min(n, copy);
	int left = 0;
	if (!read_exactly(own[0], buf + gone, n) || ::ioctl(own[0], FIONREAD, &left) != 0)
		return -1;
	const auto rest = std::min(static_cast<std::size_t>(std::max(left, 0)), copy - n);
	const bool ok = read_exactly(own[0], buf + gone + copy - rest, rest);
	buf[len] = 0;
	if (!ok)
		return -1;
	if (rest == 0 && copy > looked) {
		errno = EMSGSIZE;
		return -1;
	}
	const ssize_t taken = read_ready(n);
	return taken < static_cast<ssize_t>(n) ? taken : static_cast<ssize_t>(copy - rest);
}

// Gives back the bytes used of a kind that looks, by taking them out of
// standard input.  Bytes that are not there have been taken by another
// reader; but splice or recv saying so while standard input holds bytes is
// not believed, and, as where either is refused, the bytes are read out
// instead from then on.  Where reading is refused too, or finds nothing
// time after time while bytes are there, the give-back fails.
int give_back_looked()
{
	int futile = 0;
	while (gone < pos) {
		const ssize_t n = (reading_out ? kind->read_out : kind->take_out)(pos - gone);
		if (n > 0) {
			gone += static_cast<std::size_t>(n);
		} else if (n == 0 || errno == EAGAIN) {
			if (!holds_bytes())
				gone = pos;
			else if (!reading_out)
				reading_out = true;
			else if (++futile == most_futile)
				return EAGAIN;
		} else if (errno != EINTR) {
			if (reading_out || !refused(errno))
				return errno;
			reading_out = true;
		}
	}
	return 0;
}

ssize_t look_into_pipe(bool wait)
{
	const ssize_t n = ::tee(STDIN_FILENO, own[1], capacity - len, wait ? 0 : SPLICE_F_NONBLOCK);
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
	if (!read_exactly(own[0], buf + len, static_cast<std::size_t>(n)))
		return -1;
	return static_cast<ssize_t>(len) + n;
}

const Kind piped = {look_into_pipe, give_back_looked, splice_out, read_out_of_pipe, &bytewise};

// A stream socket, looked into with recv(MSG_PEEK).
ssize_t look_into_socket(bool wait)
{
	const ssize_t n = ::recv(STDIN_FILENO, buf + len, capacity - len,
	                         MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
	return n > 0 ? static_cast<ssize_t>(len) + n : n;
}

const Kind stream = {look_into_socket, give_back_looked, recv_out, read_ready, &bytewise};

// Only the null device takes the bytes used: whatever else a container
// may have put at /dev/null could keep them, show them or block.
int open_null_device()
{
	const int fd = ::open("/dev/null", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	struct stat st;
	if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, 3))) {
		::close(fd);
		return -1;
	}
	return fd;
}

const Kind *pipe_kind()
{
	// Without a descriptor for a pipe of its own, a byte at a time, as
	// the shell's read builtin reads.
	if (::pipe2(own, O_CLOEXEC) != 0)
		return &bytewise;
	// tee copies no more than the program's pipe holds.
	if (capacity > default_pipe)
		::fcntl(own[1], F_SETPIPE_SZ, static_cast<int>(capacity));
	dev_null = open_null_device();
	return &piped;
}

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
	return &stream;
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

// Brings input into buf, after what of it buf keeps, and tells whether the
// kind's take gave any bytes.  With wait false, only what has already
// arrived is taken.
bool fill(bool wait)
{
	if (ended || failure != 0)
		return false;
	if (kind->take_out != nullptr) {
		// A look shows standard input from its start: the bytes used
		// are given back first, and of those that have left it, the
		// ones not used stay, before what the look brings.
		if ((failure = give_back()) != 0)
			return false;
		std::memmove(buf, buf + pos, gone - pos);
		ends_at(gone - pos);
		gone = len;
		pos = 0;
	} else {
		compact();
	}
	for (int futile = 0;;) {
		const ssize_t r = kind->take(wait);
		if (r > 0) {
			ends_at(static_cast<std::size_t>(r));
			return true;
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
			if (poll_one(STDIN_FILENO, POLLIN, -1) == 0) {
				failure = errno;
				return false;
			}
			if (++futile < most_futile)
				continue;
			errno = EAGAIN;
		}
		if (kind->fallback != nullptr && (errno == EAGAIN || refused(errno))) {
			// From the start of standard input, after what buf holds.
			kind = kind->fallback;
			futile = 0;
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
		kind = pipe_kind();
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
		give_back_failure = kind->give_back();
	return give_back_failure;
}

int error()
{
	return failure;
}

} // namespace ipotenusa::input

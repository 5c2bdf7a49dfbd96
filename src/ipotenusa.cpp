// SPDX-License-Identifier: ISC
// ipotenusa: asks for the two legs of a right triangle and prints the
// hypotenuse, truncated to a whole number.
//
// The dialogue talks to file descriptors 0, 1 and 2 directly instead of going
// through stdio or iostreams.  That keeps a whole run as cheap as an empty
// program, reads a number of any length in constant memory, and lets every
// failed read or write be reported instead of lost.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include "isqrt.hpp"

namespace {

static_assert(std::numeric_limits<std::int32_t>::min() == -2147483647 - 1 &&
                      std::numeric_limits<std::int32_t>::max() == 2147483647,
              "a leg is a two's complement 32-bit integer");
static_assert(sizeof(off_t) >= 8,
              "handing back read-ahead in files over 2 GiB needs a 64-bit "
              "off_t: build with _FILE_OFFSET_BITS=64");

constexpr char title[] = "Calcolatore di teorema di Pitagora\n\n";
constexpr char result[] = "L'ipotenusa risulta ";
constexpr char program[] = "ipotenusa: ";

// The white space of "%d" in the C locale, and the digits.
constexpr char white_space[] = " \t\n\v\f\r";
constexpr char digits[] = "0123456789";

struct Output {
	char buf[128] = {};
	std::size_t len = 0;
};

struct Input {
	// Large enough that a gigabyte of leading blanks costs few system calls.
	// The byte after the last one read is always NUL, which no set of
	// characters that the reader skips contains, so strspn stops there.
	static constexpr std::size_t capacity = 64 * 1024;
	unsigned char buf[capacity + 1] = {};
	std::size_t pos = 0;  // first byte not yet taken
	std::size_t len = 0;  // end of the bytes read
	bool ended = false;   // end of input, or a read failed
	int error = 0;        // errno of the failed read, or 0
};

struct Streams {
	Input in;
	Output out;
};

// One line for standard error, cut short rather than overrun whatever goes
// into it.
struct Message {
	char text[256] = {};
	std::size_t len = 0;

	void add(const char *s, std::size_t n)
	{
		// One byte stays free for the newline that ends the line.
		n = std::min(n, sizeof text - 1 - len);
		std::memcpy(text + len, s, n);
		len += n;
	}
	void add(const char *s) { add(s, std::strlen(s)); }
};

// poll(2) on one descriptor, tried again when a signal interrupts it: the
// number of ready descriptors, or -1 with errno set.
int poll_one(int fd, short events, int timeout)
{
	pollfd p = {fd, events, 0};
	int n;
	while ((n = ::poll(&p, 1, timeout)) < 0 && errno == EINTR) {
	}
	return n;
}

// Waits, however long it takes, until fd is ready for events; a descriptor
// left non-blocking by whoever started the program makes read and write
// fail with EAGAIN instead of waiting themselves.
bool wait_for(int fd, short events)
{
	return poll_one(fd, events, -1) > 0;
}

// Tells whether a read from fd would return at once.  A regular file always
// would.
bool ready(int fd)
{
	return poll_one(fd, POLLIN, 0) > 0;
}

bool would_block(int error)
{
	return error == EAGAIN || error == EWOULDBLOCK;
}

// Returns 0, or the errno of the write that failed.
int write_all(int fd, const char *p, std::size_t n)
{
	while (n > 0) {
		const ssize_t w = ::write(fd, p, n);
		if (w > 0) {
			p += w;
			n -= static_cast<std::size_t>(w);
		} else if (w == 0) {
			// Nothing written and no error: going on could loop for
			// ever.  Like coreutils, call it a full device.
			return ENOSPC;
		} else if (errno != EINTR &&
		           !(would_block(errno) && wait_for(fd, POLLOUT))) {
			return errno;
		}
	}
	return 0;
}

// The messages are Italian, and so are the reasons a user can meet here; any
// other keeps the C library's text.
const char *reason(int error)
{
	switch (error) {
	case EACCES: return "permesso negato";
	case EBADF: return "descrittore di file non valido";
	case EDQUOT: return "quota del disco superata";
	case EFBIG: return "file troppo grande";
	case EINVAL: return "argomento non valido";
	case EIO: return "errore di input/output";
	case EISDIR: return "si tratta di una directory";
	case ENOSPC: return "spazio esaurito sul dispositivo";
	case ENXIO: return "dispositivo o indirizzo inesistente";
	case EPIPE: return "pipe interrotta";
	default: return std::strerror(error);
	}
}

void diagnose(Message &msg)
{
	msg.text[msg.len++] = '\n';
	write_all(STDERR_FILENO, msg.text, msg.len);
}

// Hands the bytes read ahead back to a seekable standard input, so that what
// follows the numbers is still there for whoever reads the file next.  They
// are dropped from the buffer either way, so that a second call does not
// move the offset twice.
void give_back(Input &in)
{
	if (in.len > in.pos)
		::lseek(STDIN_FILENO, -static_cast<off_t>(in.len - in.pos), SEEK_CUR);
	in.len = in.pos;
	in.buf[in.len] = 0;
}

[[noreturn]] void write_failed(Streams &io, int error)
{
	give_back(io.in);
	Message msg;
	msg.add(program);
	msg.add("errore di scrittura: ");
	msg.add(reason(error));
	diagnose(msg);
	std::exit(1);
}

void flush(Streams &io)
{
	const int error = write_all(STDOUT_FILENO, io.out.buf, io.out.len);
	io.out.len = 0;
	if (error != 0)
		write_failed(io, error);
}

void put(Streams &io, const char *s, std::size_t n)
{
	Output &out = io.out;
	while (n > 0) {
		if (out.len == sizeof out.buf)
			flush(io);
		const std::size_t k = std::min(n, sizeof out.buf - out.len);
		std::memcpy(out.buf + out.len, s, k);
		out.len += k;
		s += k;
		n -= k;
	}
}

void put(Streams &io, const char *s)
{
	put(io, s, std::strlen(s));
}

// Makes at least `need` unread bytes available, unless the input ends first.
// Whatever has been written is flushed before a read can wait, so that the
// prompt is on the screen while the program waits for its answer.  With
// `wait` false, it takes only what has already arrived and never blocks.
bool fill(Streams &io, std::size_t need, bool wait = true)
{
	Input &in = io.in;
	if (in.len - in.pos >= need)
		return true;
	if (in.pos > 0) {
		std::memmove(in.buf, in.buf + in.pos, in.len - in.pos);
		in.len -= in.pos;
		in.pos = 0;
		in.buf[in.len] = 0;
	}
	while (in.len < need && !in.ended) {
		if (wait)
			flush(io);
		else if (!ready(STDIN_FILENO))
			break;
		const ssize_t r =
		        ::read(STDIN_FILENO, in.buf + in.len, Input::capacity - in.len);
		if (r > 0) {
			in.len += static_cast<std::size_t>(r);
			in.buf[in.len] = 0;
		} else if (r == 0) {
			in.ended = true;
		} else if (would_block(errno)) {
			if (!wait)
				break;
			if (!wait_for(STDIN_FILENO, POLLIN)) {
				in.error = errno;
				in.ended = true;
			}
		} else if (errno != EINTR) {
			in.error = errno;
			in.ended = true;
		}
	}
	return in.len >= need;
}

// Moves past every byte of `set`, across as many reads as it takes.  The
// same call serves white space, leading zeros and the digits of a number too
// long to keep, each at the speed of the C library's strspn.
void skip(Streams &io, const char *set)
{
	Input &in = io.in;
	do {
		in.pos += std::strspn(reinterpret_cast<const char *>(in.buf + in.pos), set);
	} while (in.pos == in.len && fill(io, 1));
}

bool is_digit(unsigned char c)
{
	return c >= '0' && c <= '9';
}

bool is_space(unsigned char c)
{
	return c != 0 && std::strchr(white_space, c) != nullptr;
}

enum class Outcome { ok, not_a_number, ended, out_of_range, read_error };

// Reads one decimal integer as "%d" does: white space, an optional sign, one
// or more digits.  The byte that ends the number stays unread.  The value is
// checked against the range digit by digit, so no number is too long to read.
Outcome read_leg(Streams &io, std::int32_t &leg)
{
	Input &in = io.in;
	skip(io, white_space);
	if (in.pos == in.len)
		return in.error != 0 ? Outcome::read_error : Outcome::ended;

	const unsigned char first = in.buf[in.pos];
	const bool sign = first == '+' || first == '-';
	if (sign && !fill(io, 2))
		return in.error != 0 ? Outcome::read_error : Outcome::not_a_number;
	if (!is_digit(in.buf[in.pos + (sign ? 1 : 0)]))
		return Outcome::not_a_number;

	const bool negative = first == '-';
	const std::uint64_t limit =
	        negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
	if (sign)
		++in.pos;
	skip(io, "0");
	// At most eleven digits are taken before the number is known to be out
	// of range.  The rest of it is dropped, as "%d" consumes it, so that the
	// next reader does not take its tail for a number.
	std::uint64_t value = 0;
	while (in.pos < in.len || fill(io, 1)) {
		const unsigned char c = in.buf[in.pos];
		if (!is_digit(c))
			break;
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
		++in.pos;
		if (value > limit) {
			skip(io, digits);
			break;
		}
	}
	// A number cut short by a failed read may be missing digits.
	if (in.pos == in.len && in.error != 0)
		return Outcome::read_error;
	if (value > limit)
		return Outcome::out_of_range;

	const std::int64_t v = static_cast<std::int64_t>(value);
	leg = static_cast<std::int32_t>(negative ? -v : v);
	return Outcome::ok;
}

// Quotes the word that stands where a number was expected, at most 16 bytes
// of it, so that no byte of the input reaches the terminal raw.  The error is
// known already: only bytes that have arrived are quoted, and no read waits
// for more.
void quote_word(Streams &io, Message &msg)
{
	constexpr std::size_t most = 16;
	static const char hex[] = "0123456789abcdef";
	const Input &in = io.in;
	msg.add("\"");
	for (std::size_t i = 0;; ++i) {
		if (in.len - in.pos <= i && !fill(io, i + 1, false))
			break;
		const unsigned char c = in.buf[in.pos + i];
		if (is_space(c))
			break;
		if (i == most) {
			msg.add("...");
			break;
		}
		if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
			const char escape[] = {'\\', 'x', hex[c >> 4], hex[c & 0xf]};
			msg.add(escape, sizeof escape);
		} else {
			msg.add(reinterpret_cast<const char *>(&c), 1);
		}
	}
	msg.add("\"");
}

[[noreturn]] void read_failed(Streams &io, int n, Outcome why)
{
	// On a terminal the Enter that sent the word or the number ended the
	// prompt's line; anywhere else nothing did, nor did the end of the
	// input, so it is ended here and the message stands on a line of its own.
	if (why == Outcome::ended || why == Outcome::read_error ||
	    !::isatty(STDIN_FILENO))
		put(io, "\n");
	Message msg;
	msg.add(program);
	msg.add(n == 1 ? "cateto 1: " : "cateto 2: ");
	switch (why) {
	case Outcome::not_a_number:
		msg.add("atteso un numero intero, trovato ");
		quote_word(io, msg);
		break;
	case Outcome::out_of_range:
		msg.add("fuori intervallo (da -2147483648 a 2147483647)");
		break;
	case Outcome::ended:
	case Outcome::read_error:
		msg.add(why == Outcome::ended ? "input terminato"
		                              : "errore di lettura: ");
		if (why == Outcome::read_error)
			msg.add(reason(io.in.error));
		break;
	case Outcome::ok:
		break;
	}
	give_back(io.in);
	flush(io);
	diagnose(msg);
	std::exit(1);
}

std::int32_t ask(Streams &io, int n)
{
	put(io, n == 1 ? "Dimensioni cateto 1=" : "Dimensioni cateto 2=");
	std::int32_t leg = 0;
	const Outcome o = read_leg(io, leg);
	if (o != Outcome::ok)
		read_failed(io, n, o);
	return leg;
}

std::uint64_t square(std::int32_t leg)
{
	const std::int64_t l = leg;
	return static_cast<std::uint64_t>(l * l);
}

void put_number(Streams &io, std::uint64_t v)
{
	char text[20];
	std::size_t i = sizeof text;
	do {
		text[--i] = static_cast<char>('0' + v % 10);
		v /= 10;
	} while (v != 0);
	put(io, text + i, sizeof text - i);
}

} // namespace

int main()
{
	// Static, not on the stack: the input buffer alone is larger than the
	// smallest stack limit a shell lets a user set.
	static Streams io;

	put(io, title);
	const std::int32_t leg1 = ask(io, 1);
	const std::int32_t leg2 = ask(io, 2);
	// Nothing more is read.  The rest goes back before the result is
	// written, so that it stays for the next reader even if that write
	// fails or a closed pipe ends the program.
	give_back(io.in);

	// Each square is at most 2^62 and their sum at most 2^63: exact in 64
	// unsigned bits for every pair of 32-bit legs.
	const std::uint64_t sum = square(leg1) + square(leg2);

	put(io, result);
	put_number(io, ipotenusa::isqrt(sum));
	put(io, "\n");
	flush(io);
	return 0;
}

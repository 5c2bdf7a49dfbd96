// SPDX-License-Identifier: ISC
// ipotenusa: asks for the two legs of a right triangle and prints the
// hypotenuse, truncated to a whole number.
//
// The dialogue talks to file descriptors 0, 1 and 2 directly instead of going
// through stdio or iostreams.  That keeps a whole run as cheap as an empty
// program, reads a number of any length in constant memory, lets every failed
// read or write be reported, and lets the program take from standard input
// exactly the bytes that its two numbers use, so that whoever reads it next
// gets the rest.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
static_assert(EAGAIN == EWOULDBLOCK, "one test for a descriptor that is not ready");

constexpr char program[] = "ipotenusa: ";

// The white space of "%d" in the C locale, and the digits.
constexpr char white_space[] = " \t\n\v\f\r";
constexpr char digits[] = "0123456789";

// Text for one write, cut short rather than overrun.  The last byte stays
// free for the newline that ends a diagnostic.
struct Text {
	char text[256];
	std::size_t len;

	void add(const char *s, std::size_t n)
	{
		n = std::min(n, sizeof text - 1 - len);
		std::memcpy(text + len, s, n);
		len += n;
	}
	void add(const char *s) { add(s, std::strlen(s)); }
};

// How bytes are taken from standard input.  A pipe or a stream socket is
// looked into without being emptied (tee, MSG_PEEK), and only the bytes used
// are read out of it.  Anything else is read ahead, and a seekable file gets
// back what was not used through lseek; a terminal can't take it back.
enum class Source { unknown, reads, terminal, pipe, socket };

// The rule that keeps the rest of the input for the next reader: at every
// write, to standard output or standard error, standard input has given up
// exactly the bytes that the reads have used, so that a signal that ends a
// write (SIGPIPE, SIGXFSZ) takes nothing more.  Output therefore waits in
// `out` until a read must wait for input, which it does only once every byte
// in buf has been used, and `settle` comes before every other write.  Writing
// each prompt as soon as it is made would break this.
struct Input {
	// Large enough that a gigabyte of leading blanks costs few system calls.
	// The byte after the last one in buf is always NUL, which no set of
	// characters that the reader skips contains, so strspn stops there.
	static constexpr std::size_t capacity = 64 * 1024;
	unsigned char buf[capacity + 1];
	std::size_t pos;  // the first byte not used
	std::size_t len;  // the end of the bytes in buf
	Source source;
	int tee[2];       // the program's own pipe, that tee copies a pipe into
	bool grown;       // standard input's pipe was made larger
	bool eof;
	int error;        // the errno of a failed read, or 0
	// A newline has come from the terminal since the last write: the Enter
	// that the terminal echoed has ended the prompt's line.
	bool line_ended;
};

// Static, not on the stack: the input buffer alone is larger than the
// smallest stack limit a shell lets a user set.
Input in;
Text out;

bool peeks()
{
	return in.source == Source::pipe || in.source == Source::socket;
}

// poll(2) on one descriptor, tried again when a signal interrupts it: true
// once fd is ready, false if it is not within timeout milliseconds or poll
// fails.  A descriptor left non-blocking by whoever started the program makes
// read, write, tee and recv fail with EAGAIN instead of waiting; poll waits.
bool poll_one(int fd, short events, int timeout)
{
	pollfd p = {fd, events, 0};
	int n;
	while ((n = ::poll(&p, 1, timeout)) < 0 && errno == EINTR) {
	}
	return n > 0;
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
		} else if (errno != EINTR && !(errno == EAGAIN && poll_one(fd, POLLOUT, -1))) {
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

// Gives up exactly the bytes used: reads them out of a pipe or a socket, or
// hands a seekable input back what was read beyond them.  Afterwards buf
// holds nothing that standard input still holds, and for a pipe or a socket
// it is empty, so that the next look starts at its first byte.
void settle()
{
	if (peeks()) {
		// The bytes read out are the ones at the front of buf, so they
		// may as well land there.
		std::size_t taken = 0;
		while (taken < in.pos) {
			const ssize_t r = ::read(STDIN_FILENO, in.buf + taken, in.pos - taken);
			if (r > 0)
				taken += static_cast<std::size_t>(r);
			else if (r == 0 || errno != EINTR)
				break;
		}
		in.pos = in.len = 0;
	} else if (in.len > in.pos &&
	           ::lseek(STDIN_FILENO, -static_cast<off_t>(in.len - in.pos), SEEK_CUR) >= 0) {
		in.len = in.pos;
	}
	in.buf[in.len] = 0;
}

void flush();

// Ends the run: one line on standard error, exit status 1.  For a leg (1 or
// 2) the message starts a line of its own: the prompt's line is ended on
// standard output first, unless the Enter that the terminal echoed has ended
// it.  Leg 0 is a failed write, after which nothing more is written there.
[[noreturn]] void fail(int leg, const char *what, const char *detail = "")
{
	settle();
	if (leg != 0) {
		if (out.len > 0 || !in.line_ended)
			out.add("\n");
		flush();
	}
	Text msg{};
	msg.add(program);
	if (leg != 0)
		msg.add(leg == 1 ? "cateto 1: " : "cateto 2: ");
	msg.add(what);
	msg.add(detail);
	msg.text[msg.len++] = '\n';
	write_all(STDERR_FILENO, msg.text, msg.len);
	std::exit(1);
}

void flush()
{
	if (out.len == 0)
		return;
	const int error = write_all(STDOUT_FILENO, out.text, out.len);
	out.len = 0;
	in.line_ended = false;
	if (error != 0)
		fail(0, "errore di scrittura: ", reason(error));
}

void choose_source()
{
	in.source = Source::reads;
	struct stat st;
	if (::fstat(STDIN_FILENO, &st) != 0)
		return;
	if (S_ISFIFO(st.st_mode)) {
		if (::pipe2(in.tee, O_CLOEXEC) == 0)
			in.source = Source::pipe;
	} else if (S_ISSOCK(st.st_mode)) {
		int type = 0;
		socklen_t size = sizeof type;
		if (::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &size) == 0 &&
		    type == SOCK_STREAM)
			in.source = Source::socket;
	} else if (S_ISCHR(st.st_mode) && ::isatty(STDIN_FILENO)) {
		in.source = Source::terminal;
	}
}

// One read, or one look into a pipe or a socket from its first byte on.
// Returns the new end of the bytes in buf, 0 at the end of the input, or -1
// with errno (EAGAIN when wait is false and nothing has arrived).
ssize_t fetch(bool wait)
{
	if (in.source == Source::socket)
		return ::recv(STDIN_FILENO, in.buf, Input::capacity,
		              MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
	if (in.source == Source::pipe) {
		const ssize_t n = ::tee(STDIN_FILENO, in.tee[1], Input::capacity,
		                        wait ? 0 : SPLICE_F_NONBLOCK);
		// A pipe that fills the buffer carries a lot.  A larger one lets
		// its writer run ahead: measured, a gigabyte of blanks then goes
		// through faster than through cat, and through 64 KiB slower.
		// Failing to make it larger is no error.
		if (n == static_cast<ssize_t>(Input::capacity) && !in.grown) {
			in.grown = true;
			::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
		}
		// The copy is read out whole, so that the next tee finds the
		// program's pipe empty.
		for (ssize_t got = 0; got < n;) {
			const ssize_t r = ::read(in.tee[0], in.buf + got, static_cast<std::size_t>(n - got));
			if (r > 0)
				got += r;
			else if (r == 0 || errno != EINTR)
				return -1;
		}
		return n;
	}
	if (!wait && !poll_one(STDIN_FILENO, POLLIN, 0)) {
		errno = EAGAIN;
		return -1;
	}
	const ssize_t r = ::read(STDIN_FILENO, in.buf + in.len, Input::capacity - in.len);
	return r > 0 ? static_cast<ssize_t>(in.len) + r : r;
}

// Brings more input into buf and tells whether any came.  A read that may
// wait first writes what waits in `out`, so that the prompt is on the screen
// while the program waits for its answer.  With wait false, only what has
// already arrived is taken, and nothing is written.
bool fill(bool wait)
{
	if (in.eof || in.error != 0)
		return false;
	if (in.source == Source::unknown)
		choose_source();
	const std::size_t unused = in.len - in.pos;
	if (peeks()) {
		// A look shows only what the pipe or the socket holds from its
		// first byte on, the same bytes again until they are read out.
		settle();
	} else if (in.pos > 0) {
		std::memmove(in.buf, in.buf + in.pos, unused);
		in.len = unused;
		in.pos = 0;
		in.buf[in.len] = 0;
	}
	// On a terminal, a line typed before the prompt is written was echoed
	// before it too, and its Enter ends none of the prompt's line.  It is
	// asked before the write: an answer to the prompt can't come earlier.
	const bool typed_ahead = wait && in.source == Source::terminal && out.len > 0 &&
	                         poll_one(STDIN_FILENO, POLLIN, 0);
	if (wait)
		flush();
	for (;;) {
		const std::size_t had = in.len;
		const ssize_t r = fetch(wait);
		if (r > 0) {
			in.len = static_cast<std::size_t>(r);
			in.buf[in.len] = 0;
			if (in.source == Source::terminal && !typed_ahead &&
			    std::memchr(in.buf + had, '\n', in.len - had) != nullptr)
				in.line_ended = true;
			return in.len - in.pos > unused;
		}
		if (r == 0) {
			in.eof = true;
			return false;
		}
		if (errno == EINTR)
			continue;
		if (errno == EAGAIN) {
			if (!wait)
				return false;
			if (poll_one(STDIN_FILENO, POLLIN, -1))
				continue;
		} else if (peeks() && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
		                       errno == ENOTSOCK || errno == EPERM)) {
			// tee or MSG_PEEK refused: plain reads from here on, from the
			// first byte not used.
			in.source = Source::reads;
			continue;
		}
		in.error = errno;
		return false;
	}
}

[[noreturn]] void fail_read(int leg)
{
	if (in.error != 0)
		fail(leg, "errore di lettura: ", reason(in.error));
	fail(leg, "input terminato");
}

// Moves past every byte of `set`, across as many reads as it takes.  The
// same call serves white space, leading zeros and the digits of a number too
// long to keep, each at the speed of the C library's strspn.
void skip(const char *set)
{
	do
		in.pos += std::strspn(reinterpret_cast<const char *>(in.buf + in.pos), set);
	while (in.pos == in.len && fill(true));
}

// The byte at pos, or -1 at the end of the input or after a failed read.
int next()
{
	if (in.pos == in.len && !fill(true))
		return -1;
	return in.buf[in.pos];
}

bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

void add_quoted(Text &t, unsigned char c)
{
	static const char hex[] = "0123456789abcdef";
	if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
		const char escape[] = {'\\', 'x', hex[c >> 4], hex[c & 0xf]};
		t.add(escape, sizeof escape);
	} else {
		t.add(reinterpret_cast<const char *>(&c), 1);
	}
}

// Quotes the word that stands where a number was expected, after the sign
// taken before it, if any: at most 16 bytes, each outside printable ASCII
// (and " and \) as \xHH, so that no byte of the input reaches the terminal
// raw.  Only bytes that have arrived are quoted: the error is known already,
// and waiting for more would hold it up.
[[noreturn]] void fail_word(int leg, unsigned char sign)
{
	constexpr std::size_t most = 16;
	Text word{};
	word.add("\"");
	std::size_t n = 0;
	if (sign != 0) {
		add_quoted(word, sign);
		++n;
	}
	for (std::size_t i = 0;; ++i, ++n) {
		if (in.pos + i >= in.len && (!fill(false) || in.pos + i >= in.len))
			break;
		const unsigned char c = in.buf[in.pos + i];
		if (c != 0 && std::strchr(white_space, c) != nullptr)
			break;
		if (n == most) {
			word.add("...");
			break;
		}
		add_quoted(word, c);
	}
	word.add("\"");
	word.text[word.len] = 0;
	fail(leg, "atteso un numero intero, trovato ", word.text);
}

// Reads one decimal integer as "%d" does: white space, an optional sign, one
// or more digits.  The byte that ends the number stays unread; a sign that no
// digit follows is taken, as C's rule for input items has it.  The value is
// checked against the range digit by digit, so no number is too long to read.
std::int32_t read_leg(int leg)
{
	skip(white_space);
	if (in.pos == in.len)
		fail_read(leg);

	const unsigned char sign = in.buf[in.pos];
	const bool negative = sign == '-';
	const bool has_sign = negative || sign == '+';
	if (has_sign)
		++in.pos;
	if (!is_digit(next())) {
		if (in.error != 0)
			fail_read(leg);
		fail_word(leg, has_sign ? sign : 0);
	}

	const std::uint64_t limit =
	        negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
	skip("0");
	// At most eleven digits are taken before the number is known to be out
	// of range.  The rest of it is dropped, as "%d" consumes it, so that the
	// next reader does not take its tail for a number.
	std::uint64_t value = 0;
	for (int c; is_digit(c = next()); ++in.pos) {
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
		if (value > limit) {
			skip(digits);
			break;
		}
	}
	// A number cut short by a failed read may be missing digits.
	if (in.error != 0)
		fail_read(leg);
	if (value > limit)
		fail(leg, "fuori intervallo (da -2147483648 a 2147483647)");

	const std::int64_t v = static_cast<std::int64_t>(value);
	return static_cast<std::int32_t>(negative ? -v : v);
}

std::int32_t ask(int leg)
{
	out.add(leg == 1 ? "Dimensioni cateto 1=" : "Dimensioni cateto 2=");
	return read_leg(leg);
}

std::uint64_t square(std::int32_t leg)
{
	const std::int64_t l = leg;
	return static_cast<std::uint64_t>(l * l);
}

void add_number(std::uint64_t v)
{
	char text[20];
	std::size_t i = sizeof text;
	do {
		text[--i] = static_cast<char>('0' + v % 10);
		v /= 10;
	} while (v != 0);
	out.add(text + i, sizeof text - i);
}

} // namespace

int main()
{
	out.add("Calcolatore di teorema di Pitagora\n\n");
	const std::int32_t leg1 = ask(1);
	const std::int32_t leg2 = ask(2);
	// Nothing more is read, and the rest goes back before the result is
	// written.
	settle();

	// Each square is at most 2^62 and their sum at most 2^63: exact in 64
	// unsigned bits for every pair of 32-bit legs.
	const std::uint64_t sum = square(leg1) + square(leg2);

	out.add("L'ipotenusa risulta ");
	add_number(ipotenusa::isqrt(sum));
	out.add("\n");
	flush();
	return 0;
}

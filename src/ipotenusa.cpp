// SPDX-License-Identifier: ISC
// ipotenusa: asks for the two legs of a right triangle and prints the
// hypotenuse, truncated to a whole number.  It talks to descriptors 0, 1 and
// 2 directly, and takes from standard input only the bytes that its two
// numbers use; HACKING.md explains both.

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
#include <termios.h>
#include <unistd.h>

#include "isqrt.hpp"

#ifndef IPOTENUSA_INPUT_BUFFER
#error "the build sets IPOTENUSA_INPUT_BUFFER, the size of the input buffer in bytes"
#endif

namespace {

static_assert(std::numeric_limits<std::int32_t>::min() == -2147483647 - 1 &&
                      std::numeric_limits<std::int32_t>::max() == 2147483647,
              "a leg is a two's complement 32-bit integer");
static_assert(sizeof(off_t) >= 8,
              "handing back read-ahead in files over 2 GiB needs a 64-bit "
              "off_t: build with _FILE_OFFSET_BITS=64");
static_assert(EAGAIN == EWOULDBLOCK, "one test for a descriptor that is not ready");
static_assert(IPOTENUSA_INPUT_BUFFER >= 64 && IPOTENUSA_INPUT_BUFFER <= 1 << 18,
              "the input buffer holds a quoted word, and a pipe holds a few buffers");

constexpr char program[] = "ipotenusa: ";

// The white space of "%d" in the C locale, and the digits.
constexpr char white_space[] = " \t\n\v\f\r";
constexpr char digits[] = "0123456789";

// What standard input's pipe is raised to once it carries a lot: the most an
// unprivileged process may ask for.
constexpr int grown_pipe = 1 << 20;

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

// How bytes are taken from standard input, chosen once at the start.
enum class Source {
	reads,     // read ahead; a seekable input gets back the rest with lseek
	terminal,  // read a line at a time; the rest of a line can't go back
	pipe,      // looked into with tee, through the program's own pipe
	socket,    // a stream socket, looked into with recv(MSG_PEEK)
	bytewise,  // a pipe or a stream socket that can't be looked into
};

// The rule that keeps the rest of the input for the next reader: at every
// write, standard input has given up exactly the bytes that the reads have
// used, so a signal that ends the write (SIGPIPE, SIGXFSZ) takes nothing
// more.  Every text goes out through `say` or `fail`, and both call `settle`
// first.  The texts are written only between two numbers, never while one
// is being read, so what is left is always whole numbers.
struct Input {
	static constexpr std::size_t capacity = IPOTENUSA_INPUT_BUFFER;
	// The byte after the last one in buf is always NUL, which no set of
	// characters that the reader skips contains, so strspn stops there.
	unsigned char buf[capacity + 1];
	std::size_t pos;  // the first byte not used
	std::size_t len;  // the end of the bytes in buf
	Source source;
	int tee[2];       // the program's own pipe, that tee copies a pipe into
	int pipe_size;    // the size of standard input's pipe, 0 until asked
	bool eof;
	int error;        // the errno of a failed read, or 0
	int leg;          // the leg being read, which a diagnostic names
	// Standard output is the terminal of standard input, and it echoes a
	// typed newline as a new line.
	bool echoes;
	// The terminal held input when the last text was written: that input
	// was echoed before the text.
	bool typed_ahead;
	// Since the last text, a newline typed after it has ended its line.
	bool line_ended;
};

// Static, not on the stack: the input buffer alone may be larger than the
// smallest stack limit a shell lets a user set.
Input in;

bool looks()
{
	return in.source == Source::pipe || in.source == Source::socket;
}

// poll(2) on one descriptor, tried again when a signal interrupts it.
// Returns the events that came within timeout milliseconds, 0 if none did or
// poll failed.  A descriptor left non-blocking by whoever started the
// program makes read, write, tee and recv fail with EAGAIN instead of
// waiting; poll waits.
short poll_one(int fd, short events, int timeout)
{
	pollfd p = {fd, events, 0};
	int n;
	while ((n = ::poll(&p, 1, timeout)) < 0 && errno == EINTR) {
	}
	return n > 0 ? p.revents : 0;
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
		} else if (errno != EINTR && !(errno == EAGAIN && poll_one(fd, POLLOUT, -1) != 0)) {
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
// it is empty, so that the next look starts at its first byte.  Returns 0,
// or the errno of a read that failed to take the used bytes out; after that
// it gives up nothing more.
int settle()
{
	int error = 0;
	const bool unused = in.len > in.pos;
	if (looks()) {
		// The bytes read out are the ones at the front of buf, so they
		// may as well land there.
		std::size_t taken = 0;
		while (taken < in.pos) {
			const ssize_t r = ::read(STDIN_FILENO, in.buf + taken, in.pos - taken);
			if (r > 0) {
				taken += static_cast<std::size_t>(r);
			} else if (r == 0 || errno == EAGAIN) {
				break; // another reader has taken them
			} else if (errno != EINTR) {
				error = errno;
				break;
			}
		}
		in.pos = in.len = 0;
	} else if (in.source == Source::reads && unused &&
	           ::lseek(STDIN_FILENO, -static_cast<off_t>(in.len - in.pos), SEEK_CUR) >= 0) {
		in.len = in.pos;
	}
	// What went back is input again, before any end seen after it.
	if (unused && in.len == in.pos)
		in.eof = false;
	in.buf[in.len] = 0;
	return error;
}

// Ends the run with one line on standard error and exit status 1.
[[noreturn]] void report(const char *what, const char *detail, const char *more = "")
{
	Text msg{};
	msg.add(program);
	msg.add(what);
	msg.add(detail);
	msg.add(more);
	msg.text[msg.len++] = '\n';
	write_all(STDERR_FILENO, msg.text, msg.len);
	std::exit(1);
}

// Standard output failed: nothing more is written there.
[[noreturn]] void write_failed(int error)
{
	report("errore di scrittura: ", reason(error));
}

// A leg can't be read: the run ends where the error is found.  The message
// starts a line of its own: the prompt's line is ended on standard output
// first, unless a newline that the terminal echoed there has ended it.
[[noreturn]] void fail(const char *what, const char *detail = "")
{
	if (const int error = settle()) {
		what = "errore di lettura: ";
		detail = reason(error);
	}
	if (!in.line_ended)
		if (const int error = write_all(STDOUT_FILENO, "\n", 1))
			write_failed(error);
	report(in.leg == 2 ? "cateto 2: " : "cateto 1: ", what, detail);
}

[[noreturn]] void fail_read()
{
	if (in.error != 0)
		fail("errore di lettura: ", reason(in.error));
	fail("input terminato");
}

// Writes one of the dialogue's texts, once standard input has given up
// the bytes used.
void say(const char *text, std::size_t n)
{
	if (const int error = settle())
		fail("errore di lettura: ", reason(error));
	// Input that the terminal holds before the text is written was echoed
	// before it, and its newline ends none of the text's line.  This is
	// asked before the write: an answer to the text can't come earlier.
	const bool ahead = in.echoes && poll_one(STDIN_FILENO, POLLIN, 0) != 0;
	if (const int error = write_all(STDOUT_FILENO, text, n))
		write_failed(error);
	in.typed_ahead = ahead;
	in.line_ended = false;
}

void say(const char *text)
{
	say(text, std::strlen(text));
}

void choose_source()
{
	in.source = Source::reads;
	struct stat st;
	if (::fstat(STDIN_FILENO, &st) != 0)
		return;
	termios mode;
	if (S_ISFIFO(st.st_mode)) {
		// Without a pipe of its own (no descriptor left), the program
		// reads a byte at a time, as the shell's read builtin does.
		if (::pipe2(in.tee, O_CLOEXEC) != 0) {
			in.source = Source::bytewise;
			return;
		}
		in.source = Source::pipe;
		if (Input::capacity > 65536)
			::fcntl(in.tee[1], F_SETPIPE_SZ, static_cast<int>(Input::capacity));
	} else if (S_ISSOCK(st.st_mode)) {
		int type = 0;
		socklen_t size = sizeof type;
		if (::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &size) != 0 ||
		    type != SOCK_STREAM)
			return;
		// With a peek offset set, MSG_PEEK starts there and moves it;
		// plain reads leave the offset as any reader would.
		int offset = -1;
		size = sizeof offset;
		in.source = ::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEEK_OFF, &offset, &size) == 0 &&
		                            offset >= 0
		                    ? Source::bytewise
		                    : Source::socket;
	} else if (S_ISCHR(st.st_mode) && ::tcgetattr(STDIN_FILENO, &mode) == 0) {
		in.source = Source::terminal;
		struct stat out;
		in.echoes = (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & (ECHO | ECHONL)) != 0 &&
		            ::fstat(STDOUT_FILENO, &out) == 0 && S_ISCHR(out.st_mode) &&
		            out.st_rdev == st.st_rdev;
	}
}

// One look into standard input's pipe, through the program's own.
ssize_t look_into_pipe(bool wait)
{
	const ssize_t n = ::tee(STDIN_FILENO, in.tee[1], Input::capacity,
	                        wait ? 0 : SPLICE_F_NONBLOCK);
	if (n == 0) {
		// Another reader may have emptied the pipe between tee's wait
		// and its copy: the input has ended only once no writer holds
		// the pipe.
		if ((poll_one(STDIN_FILENO, POLLIN, 0) & (POLLIN | POLLHUP)) == POLLHUP)
			return 0;
		errno = EAGAIN;
		return -1;
	}
	// A pipe that fills the buffer, or that is full, carries a lot, and a
	// larger one lets its writer run ahead.  It is only ever made larger;
	// failing to is no error.  Its size is asked once a look could have
	// filled it: no pipe holds less than a page.
	if (in.pipe_size == 0 && static_cast<std::size_t>(n) >= std::min<std::size_t>(Input::capacity, 4096))
		in.pipe_size = ::fcntl(STDIN_FILENO, F_GETPIPE_SZ);
	if (in.pipe_size > 0 && in.pipe_size < grown_pipe &&
	    static_cast<std::size_t>(n) >= std::min(Input::capacity, static_cast<std::size_t>(in.pipe_size))) {
		in.pipe_size = grown_pipe;
		::fcntl(STDIN_FILENO, F_SETPIPE_SZ, grown_pipe);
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

// One read, or one look into a pipe or a socket from its first byte on.
// Returns the new end of the bytes in buf, 0 at the end of the input, or -1
// with errno (EAGAIN when wait is false and nothing has arrived).
ssize_t fetch(bool wait)
{
	std::size_t most = Input::capacity - in.len;
	switch (in.source) {
	case Source::socket:
		return ::recv(STDIN_FILENO, in.buf, Input::capacity,
		              MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
	case Source::pipe:
		return look_into_pipe(wait);
	case Source::bytewise:
		// Any byte read is gone for the next reader: none is read
		// before it is needed.
		if (!wait) {
			errno = EAGAIN;
			return -1;
		}
		most = 1;
		break;
	case Source::reads:
	case Source::terminal:
		if (!wait && poll_one(STDIN_FILENO, POLLIN, 0) == 0) {
			errno = EAGAIN;
			return -1;
		}
		break;
	}
	const ssize_t r = ::read(STDIN_FILENO, in.buf + in.len, most);
	return r > 0 ? static_cast<ssize_t>(in.len) + r : r;
}

bool refused(int error)
{
	return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSOCK ||
	       error == EPERM;
}

// Brings more input into buf and tells whether any came.  With wait false,
// only what has already arrived is taken.
bool fill(bool wait)
{
	if (in.eof || in.error != 0)
		return false;
	const std::size_t unused = in.len - in.pos;
	if (looks()) {
		// A look shows only what the pipe or the socket holds from its
		// first byte on, the same bytes again until they are read out.
		if ((in.error = settle()) != 0)
			return false;
	} else if (in.pos > 0) {
		std::memmove(in.buf, in.buf + in.pos, unused);
		in.len = unused;
		in.pos = 0;
		in.buf[in.len] = 0;
	}
	for (;;) {
		const std::size_t had = in.len;
		const ssize_t r = fetch(wait);
		if (r > 0) {
			in.len = static_cast<std::size_t>(r);
			in.buf[in.len] = 0;
			if (in.echoes && !in.typed_ahead &&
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
			if (poll_one(STDIN_FILENO, POLLIN, -1) != 0)
				continue;
		} else if (looks() && refused(errno)) {
			// tee or MSG_PEEK refused: a byte at a time from here on,
			// from the first byte not used.
			in.source = Source::bytewise;
			continue;
		}
		in.error = errno;
		return false;
	}
}

// Moves past every byte of `set`, across as many reads as it takes, and
// tells how many there were.  The same call serves white space, leading
// zeros and the digits of a number too long to keep, each at the speed of
// the C library's strspn.
std::uint64_t skip(const char *set)
{
	std::uint64_t n = 0;
	do {
		const std::size_t k = std::strspn(reinterpret_cast<const char *>(in.buf + in.pos), set);
		in.pos += k;
		n += k;
	} while (in.pos == in.len && fill(true));
	return n;
}

// The byte at pos, or -1 at the end of the input or after a failed read.
int next()
{
	if (in.pos == in.len && !fill(true))
		return -1;
	return in.buf[in.pos];
}

// The byte i places after pos if it has arrived, or -1: no read waits for
// it, and a byte-at-a-time input reads none ahead.
int arrived_at(std::size_t i)
{
	if (in.pos + i >= in.len)
		fill(false);
	return in.pos + i < in.len ? in.buf[in.pos + i] : -1;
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

// Quotes the word that stands where a number was expected, after the bytes
// of it already taken (a sign, or a number that a decimal point follows):
// at most 16 bytes, each outside printable ASCII (and " and \) as \xHH, so
// that no byte of the input reaches the terminal raw.  Only bytes that have
// arrived are quoted: the error is known already, and waiting for more
// would hold it up.
[[noreturn]] void fail_word(const char *taken, std::size_t n)
{
	constexpr std::size_t most = 16;
	Text word{};
	word.add("\"");
	std::size_t count = 0;
	const auto quote = [&](unsigned char c) {
		if (count == most) {
			word.add("...");
			return false;
		}
		add_quoted(word, c);
		++count;
		return true;
	};
	bool more = true;
	for (std::size_t i = 0; i < n && more; ++i)
		more = quote(static_cast<unsigned char>(taken[i]));
	for (std::size_t i = 0; more; ++i) {
		const int c = arrived_at(i);
		if (c < 0 || (c != 0 && std::strchr(white_space, c) != nullptr))
			break;
		more = quote(static_cast<unsigned char>(c));
	}
	word.add("\"");
	word.text[word.len] = 0;
	fail("atteso un numero intero, trovato ", word.text);
}

// Writes v in decimal at `to`, which has room for 20 bytes, and tells how
// many it wrote.
std::size_t decimal(char *to, std::uint64_t v)
{
	char text[20];
	std::size_t i = sizeof text;
	do
		text[--i] = static_cast<char>('0' + v % 10);
	while ((v /= 10) != 0);
	std::memcpy(to, text + i, sizeof text - i);
	return sizeof text - i;
}

// Reads one decimal integer as "%d" does: white space, an optional sign, one
// or more digits.  The byte that ends the number stays unread; a sign that no
// digit follows is taken, as C's rule for input items has it.  The value is
// checked against the range digit by digit, so no number is too long to read.
std::int32_t read_leg(int leg)
{
	in.leg = leg;
	skip(white_space);
	if (in.pos == in.len)
		fail_read();

	// What of the number has been taken, for a quote: the sign, the
	// leading zeros (as many as a quote shows) and the digits.
	char taken[1 + 17 + 20];
	std::size_t n = 0;
	const unsigned char sign = in.buf[in.pos];
	const bool negative = sign == '-';
	if (negative || sign == '+') {
		taken[n++] = static_cast<char>(sign);
		++in.pos;
	}
	if (!is_digit(next())) {
		if (in.error != 0)
			fail_read();
		fail_word(taken, n);
	}

	const std::uint64_t limit =
	        negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
	const std::uint64_t zeros = skip("0");
	// At most eleven digits are taken before the number is known to be out
	// of range.  The rest of it is dropped, as "%d" consumes it, so that the
	// next reader does not take its tail for a number.
	std::uint64_t value = 0;
	int c;
	for (; is_digit(c = next()); ++in.pos) {
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
		if (value > limit) {
			skip(digits);
			break;
		}
	}
	// A number cut short by a failed read may be missing digits.
	if (in.error != 0)
		fail_read();
	if (value > limit)
		fail("fuori intervallo (da -2147483648 a 2147483647)");

	// An Italian writes a decimal with a comma: "3,5" typed for the first
	// leg is that leg's error, not a word where the second one should be.
	// Only a digit that has arrived with the comma counts.
	if (leg == 1 && (c == ',' || c == '.') && is_digit(arrived_at(1))) {
		const auto shown = static_cast<std::size_t>(std::min<std::uint64_t>(zeros, 17));
		std::memset(taken + n, '0', shown);
		n += shown;
		if (value != 0)
			n += decimal(taken + n, value);
		fail_word(taken, n);
	}

	const std::int64_t v = static_cast<std::int64_t>(value);
	return static_cast<std::int32_t>(negative ? -v : v);
}

std::uint64_t square(std::int32_t leg)
{
	const std::int64_t l = leg;
	return static_cast<std::uint64_t>(l * l);
}

} // namespace

int main()
{
	choose_source();
	say("Calcolatore di teorema di Pitagora\n\nDimensioni cateto 1=");
	const std::int32_t leg1 = read_leg(1);
	say("Dimensioni cateto 2=");
	const std::int32_t leg2 = read_leg(2);

	// Each square is at most 2^62 and their sum at most 2^63: exact in 64
	// unsigned bits for every pair of 32-bit legs.
	const std::uint64_t sum = square(leg1) + square(leg2);

	char line[64] = "L'ipotenusa risulta ";
	std::size_t n = std::strlen(line);
	n += decimal(line + n, ipotenusa::isqrt(sum));
	line[n++] = '\n';
	say(line, n);
	return 0;
}

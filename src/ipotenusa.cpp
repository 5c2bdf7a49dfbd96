// ipotenusa: asks for the two legs of a right triangle and prints the
// hypotenuse, truncated to a whole number.
//
// The dialogue talks to file descriptors 0, 1 and 2 directly instead of going
// through stdio or iostreams.  That keeps a whole run as cheap as an empty
// program, reads a number of any length in constant memory, and lets every
// failed read or write be reported instead of lost.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

struct Output {
	char buf[128];
	std::size_t len = 0;
};

struct Input {
	// Large enough that a gigabyte of leading blanks costs few system calls.
	// Only the bytes from pos to len are ever read, so the buffer itself
	// needs no initial value.
	unsigned char buf[64 * 1024];
	std::size_t pos = 0;  // first byte not yet taken
	std::size_t len = 0;  // end of the bytes read
	bool ended = false;   // end of input, or a read failed
	int error = 0;        // errno of the failed read, or 0
};

enum class Outcome { ok, not_a_number, ended, out_of_range, read_error };

std::size_t append(char *dst, std::size_t at, const char *src)
{
	const std::size_t n = std::strlen(src);
	std::memcpy(dst + at, src, n);
	return at + n;
}

void write_all(int fd, const char *p, std::size_t n, int &error)
{
	while (n > 0) {
		const ssize_t w = ::write(fd, p, n);
		if (w < 0) {
			if (errno == EINTR)
				continue;
			error = errno;
			return;
		}
		p += w;
		n -= static_cast<std::size_t>(w);
	}
}

void diagnose(const char *text, std::size_t n)
{
	int ignored = 0;
	write_all(STDERR_FILENO, text, n, ignored);
}

[[noreturn]] void write_failed(int error)
{
	char msg[256];
	std::size_t n = append(msg, 0, program);
	n = append(msg, n, "errore di scrittura: ");
	n = append(msg, n, std::strerror(error));
	msg[n++] = '\n';
	diagnose(msg, n);
	::_exit(1);
}

void flush(Output &out)
{
	int error = 0;
	write_all(STDOUT_FILENO, out.buf, out.len, error);
	out.len = 0;
	if (error != 0)
		write_failed(error);
}

void put(Output &out, const char *s, std::size_t n)
{
	if (out.len + n > sizeof out.buf)
		flush(out);
	std::memcpy(out.buf + out.len, s, n);
	out.len += n;
}

void put(Output &out, const char *s)
{
	put(out, s, std::strlen(s));
}

// Makes at least `need` unread bytes available, unless the input ends first.
// Whatever has been written is flushed before a read can wait, so that the
// prompt is on the screen while the program waits for its answer.
bool fill(Input &in, Output &out, std::size_t need)
{
	if (in.len - in.pos >= need)
		return true;
	if (in.pos > 0) {
		std::memmove(in.buf, in.buf + in.pos, in.len - in.pos);
		in.len -= in.pos;
		in.pos = 0;
	}
	while (in.len < need && !in.ended) {
		flush(out);
		const ssize_t r =
		        ::read(STDIN_FILENO, in.buf + in.len, sizeof in.buf - in.len);
		if (r > 0) {
			in.len += static_cast<std::size_t>(r);
		} else if (r == 0) {
			in.ended = true;
		} else if (errno != EINTR) {
			in.error = errno;
			in.ended = true;
		}
	}
	return in.len >= need;
}

// The white space of "%d" in the C locale.
bool is_space(unsigned char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(unsigned char c)
{
	return c >= '0' && c <= '9';
}

// Skips a run of the byte c, eight bytes at a time while it lasts: a long
// run of blanks or of leading zeros costs little more than reading it.
const unsigned char *skip_run(const unsigned char *p, const unsigned char *end,
                              unsigned char c)
{
	const std::uint64_t run = 0x0101010101010101u * c;
	while (end - p >= 8) {
		std::uint64_t word;
		std::memcpy(&word, p, sizeof word);
		if (word != run)
			break;
		p += 8;
	}
	while (p < end && *p == c)
		++p;
	return p;
}

// Moves past white space, or past leading zeros, across as many reads as
// it takes.
void skip(Input &in, Output &out, bool zeros)
{
	do {
		const unsigned char *p = in.buf + in.pos;
		const unsigned char *const end = in.buf + in.len;
		if (zeros) {
			p = skip_run(p, end, '0');
		} else {
			for (p = skip_run(p, end, ' '); p < end && is_space(*p);)
				p = skip_run(p + 1, end, ' ');
		}
		in.pos = static_cast<std::size_t>(p - in.buf);
	} while (in.pos == in.len && fill(in, out, 1));
}

// Reads one decimal integer as "%d" does: white space, an optional sign, one
// or more digits.  The byte that ends the number stays unread.  The value is
// checked against the range digit by digit, so no number is too long to read.
Outcome read_leg(Input &in, Output &out, std::int32_t &leg)
{
	skip(in, out, false);
	if (in.pos == in.len)
		return in.error != 0 ? Outcome::read_error : Outcome::ended;

	const unsigned char first = in.buf[in.pos];
	const bool sign = first == '+' || first == '-';
	if (sign && !fill(in, out, 2))
		return in.error != 0 ? Outcome::read_error : Outcome::not_a_number;
	if (!is_digit(in.buf[in.pos + (sign ? 1 : 0)]))
		return Outcome::not_a_number;

	const bool negative = first == '-';
	const std::uint64_t limit =
	        negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
	if (sign)
		++in.pos;
	skip(in, out, true);
	// At most eleven digits remain to be read before the number is known
	// to be out of range.
	std::uint64_t value = 0;
	while (in.pos < in.len || fill(in, out, 1)) {
		const unsigned char c = in.buf[in.pos];
		if (!is_digit(c))
			break;
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
		if (value > limit)
			return Outcome::out_of_range;
		++in.pos;
	}
	// A number cut short by a failed read may be missing digits.
	if (in.pos == in.len && in.error != 0)
		return Outcome::read_error;

	const std::int64_t v = static_cast<std::int64_t>(value);
	leg = static_cast<std::int32_t>(negative ? -v : v);
	return Outcome::ok;
}

// Hands the bytes read ahead back to a seekable standard input, so that what
// follows the numbers is still there for whoever reads the file next.
void give_back(const Input &in)
{
	if (in.len > in.pos)
		::lseek(STDIN_FILENO, -static_cast<off_t>(in.len - in.pos),
		        SEEK_CUR);
}

// Quotes the word that stands where a number was expected, at most 16 bytes
// of it, so that no byte of the input reaches the terminal raw.
std::size_t quote_word(Input &in, Output &out, char *dst, std::size_t at)
{
	constexpr std::size_t most = 16;
	static const char hex[] = "0123456789abcdef";
	dst[at++] = '"';
	for (std::size_t i = 0;; ++i) {
		if (in.len - in.pos <= i && !fill(in, out, i + 1))
			break;
		const unsigned char c = in.buf[in.pos + i];
		if (is_space(c))
			break;
		if (i == most) {
			at = append(dst, at, "...");
			break;
		}
		if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
			dst[at++] = '\\';
			dst[at++] = 'x';
			dst[at++] = hex[c >> 4];
			dst[at++] = hex[c & 0xf];
		} else {
			dst[at++] = static_cast<char>(c);
		}
	}
	dst[at++] = '"';
	return at;
}

[[noreturn]] void read_failed(Input &in, Output &out, int n, Outcome why)
{
	char msg[256];
	std::size_t len = append(msg, 0, program);
	len = append(msg, len, n == 1 ? "cateto 1: " : "cateto 2: ");
	switch (why) {
	case Outcome::not_a_number:
		len = append(msg, len, "atteso un numero intero, trovato ");
		len = quote_word(in, out, msg, len);
		break;
	case Outcome::out_of_range:
		len = append(msg, len,
		             "fuori intervallo (da -2147483648 a 2147483647)");
		break;
	case Outcome::ended:
	case Outcome::read_error:
		// Nobody typed a newline after the prompt; end its line, so that
		// the message stands on a line of its own.
		put(out, "\n");
		len = append(msg, len,
		             why == Outcome::ended ? "input terminato"
		                                   : "errore di lettura: ");
		if (why == Outcome::read_error)
			len = append(msg, len, std::strerror(in.error));
		break;
	case Outcome::ok:
		break;
	}
	msg[len++] = '\n';
	flush(out);
	give_back(in);
	diagnose(msg, len);
	::_exit(1);
}

std::int32_t ask(Input &in, Output &out, int n)
{
	put(out, n == 1 ? "Dimensioni cateto 1=" : "Dimensioni cateto 2=");
	std::int32_t leg = 0;
	const Outcome o = read_leg(in, out, leg);
	if (o != Outcome::ok)
		read_failed(in, out, n, o);
	return leg;
}

std::uint64_t square(std::int32_t leg)
{
	const std::int64_t l = leg;
	return static_cast<std::uint64_t>(l * l);
}

void put_number(Output &out, std::uint64_t v)
{
	char digits[20];
	std::size_t i = sizeof digits;
	do {
		digits[--i] = static_cast<char>('0' + v % 10);
		v /= 10;
	} while (v != 0);
	put(out, digits + i, sizeof digits - i);
}

} // namespace

int main()
{
	Output out;
	Input in;

	put(out, title);
	const std::int32_t leg1 = ask(in, out, 1);
	const std::int32_t leg2 = ask(in, out, 2);

	// Each square is at most 2^62 and their sum at most 2^63: exact in 64
	// unsigned bits for every pair of 32-bit legs.
	const std::uint64_t sum = square(leg1) + square(leg2);

	put(out, result);
	put_number(out, ipotenusa::isqrt(sum));
	put(out, "\n");
	flush(out);
	give_back(in);
	return 0;
}

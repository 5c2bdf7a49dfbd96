// SPDX-License-Identifier: ISC
// ipotenusa: asks for the two legs of a right triangle and prints the
// hypotenuse, truncated to a whole number.  This file holds the dialogue:
// its texts, the reading of a leg, the diagnostics, and main, which runs
// them; input.cpp reads standard input and screen.cpp follows the line where
// a diagnostic will appear.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <unistd.h>

#include "input.hpp"
#include "io.hpp"
#include "isqrt.hpp"
#include "screen.hpp"

namespace {

using namespace ipotenusa;

static_assert(std::numeric_limits<std::int32_t>::min() == -2147483647 - 1 &&
                      std::numeric_limits<std::int32_t>::max() == 2147483647,
              "a leg is a two's complement 32-bit integer");

constexpr char title_and_first_prompt[] = "Calcolatore di teorema di Pitagora\n\nDimensioni cateto 1=";
constexpr char second_prompt[] = "Dimensioni cateto 2=";
constexpr char result[] = "L'ipotenusa risulta ";

constexpr char program[] = "ipotenusa: ";
constexpr char not_a_number[] = "atteso un numero intero, trovato ";
constexpr char input_ended[] = "input terminato";
constexpr char out_of_range[] = "fuori intervallo (da -2147483648 a 2147483647)";
constexpr char read_error[] = "errore di lettura: ";
constexpr char write_error[] = "errore di scrittura: ";

// The white space of "%d" in the C locale, and the digits.
constexpr char white_space[] = " \t\n\v\f\r";
constexpr char digits[] = "0123456789";

[[noreturn]] void fail(int leg, const char *problem, const char *detail = "");
[[noreturn]] void write_failed(int errnum);
const char *reason(int errnum);

// Writes one of the dialogue's texts, once standard input has given up the
// bytes used; a give-back that fails is an error of `leg`, the leg that the
// text follows or, for the title, the first.
void say(int leg, const char *text, std::size_t n)
{
	if (const int errnum = input::give_back())
		fail(leg, read_error, reason(errnum));
	screen::text(text, n);
	if (const int errnum = write_all(STDOUT_FILENO, text, n))
		write_failed(errnum);
}

void say(int leg, const char *text)
{
	say(leg, text, std::strlen(text));
}

[[noreturn]] void fail_read(int leg)
{
	if (input::error() != 0)
		fail(leg, read_error, reason(input::error()));
	fail(leg, input_ended);
}

[[noreturn]] void fail_word(int leg, const char *taken, std::size_t n);

bool is_digit(int c)
{
	return c >= '0' && c <= '9';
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
// or more digits.  The byte that ends the number is not used; a sign that
// no digit follows is, as C's rule for input items has it.  The value is
// checked against the range digit by digit, so no number is too long to read.
std::int32_t read_leg(int leg)
{
	input::skip(white_space);
	int c = input::peek();
	if (c < 0)
		fail_read(leg);

	// What of the number has been used, for a quote: the sign, the
	// leading zeros (as many as a quote shows) and the digits.
	char taken[1 + 17 + 20];
	std::size_t n = 0;
	const bool negative = c == '-';
	if (negative || c == '+') {
		taken[n++] = static_cast<char>(c);
		input::advance();
	}
	if (!is_digit(input::peek())) {
		if (input::error() != 0)
			fail_read(leg);
		fail_word(leg, taken, n);
	}

	const std::uint64_t limit =
	        negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
	const std::uint64_t zeros = input::skip("0");
	// At most eleven digits are taken before the number is known to be out
	// of range.  The rest of it is used up, as "%d" uses it, so that the
	// next reader does not take its tail for a number.
	std::uint64_t value = 0;
	for (; is_digit(c = input::peek()); input::advance()) {
		value = value * 10 + static_cast<std::uint64_t>(c - '0');
		if (value > limit) {
			input::skip(digits);
			break;
		}
	}
	// A number cut short by a failed read may be missing digits.
	if (input::error() != 0)
		fail_read(leg);
	if (value > limit)
		fail(leg, out_of_range);

	// A decimal, "3,5" as an Italian writes it or "3.5", is an error of
	// the leg it was typed for, not an integer and a word.  Only a digit
	// that has arrived with the comma or the point counts.
	if ((c == ',' || c == '.') && is_digit(input::arrived(1))) {
		const auto shown = static_cast<std::size_t>(std::min<std::uint64_t>(zeros, 17));
		std::memset(taken + n, '0', shown);
		n += shown;
		if (value != 0)
			n += decimal(taken + n, value);
		fail_word(leg, taken, n);
	}

	const std::int64_t v = static_cast<std::int64_t>(value);
	return static_cast<std::int32_t>(negative ? -v : v);
}

std::uint64_t square(std::int32_t leg)
{
	const std::int64_t l = leg;
	return static_cast<std::uint64_t>(l * l);
}

// Text for one write, cut short rather than overrun.  The last byte stays
// free for what ends the text: a diagnostic's newline, or the NUL of a
// quote that is passed on as a string.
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

// The messages are Italian, and so are the reasons a user can meet here; any
// other keeps the C library's text.
const char *reason(int errnum)
{
	switch (errnum) {
	case EACCES: return "permesso negato";
	case EBADF: return "descrittore di file non valido";
	case EDQUOT: return "quota del disco superata";
	case EFBIG: return "file troppo grande";
	case EINVAL: return "argomento non valido";
	case EIO: return "errore di input/output";
	case EISDIR: return "si tratta di una directory";
	case EMSGSIZE: return "messaggio troppo lungo";
	case ENOSPC: return "spazio esaurito sul dispositivo";
	case ENXIO: return "dispositivo o indirizzo inesistente";
	case EPIPE: return "pipe interrotta";
	default: return std::strerror(errnum);
	}
}

// Ends the run with one line on standard error, at the start of a line of
// the terminal it appears on, and exit status 1.
[[noreturn]] void report(const char *subject, const char *problem, const char *detail = "")
{
	Text msg{};
	if (screen::error_line_open())
		msg.add("\n");
	msg.add(program);
	msg.add(subject);
	msg.add(problem);
	msg.add(detail);
	msg.text[msg.len++] = '\n';
	write_all(STDERR_FILENO, msg.text, msg.len);
	std::exit(1);
}

// Standard output failed: nothing more is written there.
[[noreturn]] void write_failed(int errnum)
{
	report(write_error, reason(errnum));
}

// A leg can't be read: the run ends where the error is found, once standard
// input has given up the bytes used and standard output's line is ended.
[[noreturn]] void fail(int leg, const char *problem, const char *detail)
{
	if (const int errnum = input::give_back()) {
		problem = read_error;
		detail = reason(errnum);
	}
	if (screen::output_line_open())
		if (const int errnum = write_all(STDOUT_FILENO, "\n", 1))
			write_failed(errnum);
	report(leg == 1 ? "cateto 1: " : "cateto 2: ", problem, detail);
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
// of it already used (a sign, or a number that a decimal point follows): at
// most 16 bytes, each outside printable ASCII (and " and \) as \xHH, so that
// no byte of the input reaches the terminal raw.  Only bytes that have
// arrived are quoted: the error is known already, and waiting for more
// would hold it up.
[[noreturn]] void fail_word(int leg, const char *taken, std::size_t n)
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
		const int c = input::arrived(i);
		// strchr finds the set's own terminating NUL too: a NUL byte is
		// part of the word, and quoted.
		if (c < 0 || (c != 0 && std::strchr(white_space, c) != nullptr))
			break;
		more = quote(static_cast<unsigned char>(c));
	}
	word.add("\"");
	word.text[word.len] = 0;
	fail(leg, not_a_number, word.text);
}

} // namespace

int main()
{
	if (const input::Terminal *terminal = input::begin(screen::typed))
		screen::begin(terminal->device, terminal->mode);
	say(1, title_and_first_prompt);
	const std::int32_t leg1 = read_leg(1);
	say(1, second_prompt);
	const std::int32_t leg2 = read_leg(2);

	// Each square is at most 2^62 and their sum at most 2^63: exact in 64
	// unsigned bits for every pair of 32-bit legs.
	const std::uint64_t sum = square(leg1) + square(leg2);

	char line[64];
	std::size_t n = std::strlen(result);
	std::memcpy(line, result, n);
	n += decimal(line + n, isqrt(sum));
	line[n++] = '\n';
	say(2, line, n);
	return 0;
}

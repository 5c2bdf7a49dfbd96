// SPDX-License-Identifier: ISC
// The line where a diagnostic will appear.  What is typed on a terminal is
// echoed when it is typed: before a text if the terminal held it when the
// text was written, after it otherwise.

#include "screen.hpp"

#include <algorithm>
#include <climits>
#include <type_traits>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace ipotenusa::screen {
namespace {

// How standard input's terminal echoes: a typed newline as a new line, and
// every other byte.
bool echoes_newline;
bool echoes;
// Standard output, or standard error, is standard input's terminal.
bool output_there;
bool errors_there;
// Bytes that the terminal held, echoed already, when the last text was
// written on it, and that have not been read since.
std::size_t held;
// Standard output's line holds text that no newline has ended.
bool output_open;
// The echo has left the terminal's line open since the last newline.
bool terminal_open;

// ioctl's request is an unsigned long in glibc and an int in musl, where
// one with its top bit set is the negative int of the same 32 bits.
template <typename Function> struct Request;
template <typename Result, typename Fd, typename Number>
struct Request<Result (*)(Fd, Number, ...)> {
	using type = Number;
};
template <typename Result, typename Fd, typename Number>
struct Request<Result (*)(Fd, Number, ...) noexcept> {
	using type = Number;
};
using request = Request<decltype(&::ioctl)>::type;

constexpr request request_number(unsigned long number)
{
	if constexpr (std::is_signed_v<request>)
		return static_cast<request>(static_cast<long long>(number) -
		                            (number > INT_MAX ? 1LL << 32 : 0));
	else
		return static_cast<request>(number);
}

// /dev/tty (5,0) stands for the process's controlling terminal, whose
// device TIOCGDEV gives, the minor in bits 0-7 and 20-31.
dev_t real_device(int fd, dev_t device)
{
	unsigned int real = 0;
	if (device == makedev(5, 0) && ::ioctl(fd, request_number(TIOCGDEV), &real) == 0)
		return makedev((real & 0xfff00) >> 8, (real & 0xff) | ((real >> 12) & 0xfff00));
	return device;
}

// Where TIOCGDEV can't be asked (qemu), /dev/tty is the terminal on the
// other side if that one is the controlling terminal: only the controlling
// terminal gives its foreground process group.
bool same_terminal(int fd, dev_t input)
{
	struct stat st;
	termios mode;
	if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || ::tcgetattr(fd, &mode) != 0)
		return false;
	const dev_t device = real_device(fd, st.st_rdev);
	const dev_t controlling = makedev(5, 0);
	if (device == input)
		return true;
	if (input == controlling)
		return ::tcgetpgrp(fd) > 0;
	return device == controlling && ::tcgetpgrp(STDIN_FILENO) > 0;
}

} // namespace

void begin(dev_t device, const termios &mode)
{
	const dev_t input = real_device(STDIN_FILENO, device);
	const tcflag_t l = mode.c_lflag;
	echoes = (l & ECHO) != 0;
	// In canonical mode a typed newline is echoed as one under ECHO or
	// ECHONL.  Outside it only ECHO echoes, and ECHOCTL shows a newline
	// as ^J: that of an Enter that ICRNL made a newline is echoed as one
	// even then, but the two look the same once read.
	echoes_newline = (l & ICANON) != 0 ? (l & (ECHO | ECHONL)) != 0
	                                   : (l & ECHO) != 0 && (l & ECHOCTL) == 0;
	output_there = same_terminal(STDOUT_FILENO, input);
	errors_there = same_terminal(STDERR_FILENO, input);
}

void text(const char *text, std::size_t n)
{
	int count = 0;
	held = output_there && ::ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0
	               ? static_cast<std::size_t>(count)
	               : 0;
	output_open = text[n - 1] != '\n';
}

void typed(const unsigned char *bytes, std::size_t n)
{
	const std::size_t ahead = std::min(held, n);
	held -= ahead;
	for (std::size_t i = ahead; i < n; ++i) {
		const bool newline = bytes[i] == '\n';
		if (newline ? echoes_newline : echoes) {
			terminal_open = !newline;
			if (output_there)
				output_open = !newline;
		}
	}
}

bool output_line_open()
{
	return output_open;
}

bool error_line_open()
{
	return errors_there && !output_there && terminal_open;
}

} // namespace ipotenusa::screen

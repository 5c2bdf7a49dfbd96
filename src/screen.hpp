// SPDX-License-Identifier: ISC
// The line where a diagnostic will appear: whether a text, or the echo of
// what is typed on standard input's terminal, has left it open, so that
// every diagnostic starts at the beginning of a line, with no empty line
// before it, as far as the echo can be told from what is read (outside
// canonical mode under ECHOCTL, it can't).  Standard output's line is
// followed whatever it is.

#ifndef IPOTENUSA_SCREEN_HPP
#define IPOTENUSA_SCREEN_HPP

#include <cstddef>

#include <sys/types.h>
#include <termios.h>

namespace ipotenusa::screen {

// Told, once, at the start, that standard input is the terminal of this
// device and mode, and looks at the terminals behind descriptors 1 and 2:
// only then can the echo of what is typed end a line or leave it open.
void begin(dev_t device, const termios &mode);
// Told just before a text, of at least one byte, is written on standard
// output.
void text(const char *text, std::size_t n);
// Told of the bytes read from standard input's terminal, as they come.
void typed(const unsigned char *bytes, std::size_t n);

// A newline must end standard output's line before a diagnostic.
bool output_line_open();
// A newline must start the diagnostic on standard error: it is standard
// input's terminal, standard output is not, and the echo left its line open.
bool error_line_open();

} // namespace ipotenusa::screen

#endif

// SPDX-License-Identifier: ISC
// The line of the terminal where a diagnostic will appear: whether a text or
// the terminal's echo of what is typed has left it open, so that every
// diagnostic starts at the beginning of a line, with no empty line before it.

#ifndef IPOTENUSA_SCREEN_HPP
#define IPOTENUSA_SCREEN_HPP

#include <cstddef>

namespace ipotenusa::screen {

// Looks at the terminals behind descriptors 0, 1 and 2, once, at the start,
// when standard input is a terminal: only then can the echo of what is
// typed end a line or leave it open.
void open();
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

// SPDX-License-Identifier: ISC
// Standard input, read so that the next reader of it gets every byte that
// the program does not use.  The parser sees a position in the input: the
// byte there, moving on, and the bytes that have arrived after it.  The
// dialogue calls give_back() before each write, so that standard input has
// given up exactly the bytes used, and a signal that ends the write takes
// nothing more.

#ifndef IPOTENUSA_INPUT_HPP
#define IPOTENUSA_INPUT_HPP

#include <cstddef>
#include <cstdint>

namespace ipotenusa::input {

// Chooses how standard input is read, from what it is, and tells whether it
// is a terminal; typed() is then told of every byte read, as it comes.
bool open(void (*typed)(const unsigned char *bytes, std::size_t n));

// The byte at the position, waiting for it; -1 at the end of the input or
// after a failed read (error() tells which).
int peek();
// Moves past the byte that peek() returned.
void advance();
// Moves past every byte of `set`, across as many reads as it takes, and
// tells how many there were.
std::uint64_t skip(const char *set);
// The byte i places after the position if it has arrived, else -1: it
// never waits, and where bytes are taken one at a time it takes none.
int arrived(std::size_t i);

// Gives up the bytes before the position.  Returns 0, or the errno of a
// read that failed to take them; what it could not take stays in the input.
int give_back();
// The errno of the read that failed, or 0.
int error();

} // namespace ipotenusa::input

#endif

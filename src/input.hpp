// SPDX-License-Identifier: ISC
// Standard input, read so that the next reader of it gets every byte that
// the program does not use, wherever the kind of input allows it.  The
// parser sees a position in the input: the byte there, moving on, and the
// bytes that have arrived after it.  The dialogue calls give_back() before
// each write, so that a signal that ends the write takes nothing more.

#ifndef IPOTENUSA_INPUT_HPP
#define IPOTENUSA_INPUT_HPP

#include <cstddef>
#include <cstdint>

#include <sys/types.h>
#include <termios.h>

namespace ipotenusa::input {

// Standard input's terminal: its device and its mode.
struct Terminal {
	dev_t device;
	termios mode;
};

// Chooses how standard input is read, from what it is.  Returns its
// terminal, or nullptr when it is not one; typed() is told of every byte
// read from the terminal, as it comes.
const Terminal *begin(void (*typed)(const unsigned char *bytes, std::size_t n));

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

// Brings standard input to the position, where its kind allows: a file's
// offset goes back over what was read ahead, and the bytes used are taken
// out of a pipe or a socket (by splice or recv, or by read where those are
// refused).  Returns 0, or the errno of the call that failed; bytes that no
// call took stay in the input (but for those of a copy, made in the
// program's own pipe where there is no null device, whose read failed), and
// every later call returns the same errno.
int give_back();
// The errno of the read, or of the give-back before a look, that failed,
// or 0.
int error();

} // namespace ipotenusa::input

#endif

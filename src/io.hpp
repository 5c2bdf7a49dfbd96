// SPDX-License-Identifier: ISC
// Waiting on a descriptor, for the reader and the dialogue's writes, and
// writing to one, for the dialogue.  A descriptor left non-blocking by
// whoever started the program makes read, write, tee and recv fail with
// EAGAIN instead of waiting; poll waits.

#ifndef IPOTENUSA_IO_HPP
#define IPOTENUSA_IO_HPP

#include <cerrno>
#include <cstddef>

#include <poll.h>
#include <unistd.h>

namespace ipotenusa {

// poll(2) on one descriptor, tried again when a signal interrupts it.
// Returns the events that came within timeout milliseconds: 0 if none came
// or poll failed.
inline short poll_one(int fd, short events, int timeout)
{
	pollfd p = {fd, events, 0};
	int n;
	while ((n = ::poll(&p, 1, timeout)) < 0 && errno == EINTR) {
	}
	return n > 0 ? p.revents : 0;
}

// Writes all n bytes.  Returns 0, or the errno of the write that failed
// (ENOSPC for one that wrote nothing), or of the poll that waited to write.
inline int write_all(int fd, const char *p, std::size_t n)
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

} // namespace ipotenusa

#endif

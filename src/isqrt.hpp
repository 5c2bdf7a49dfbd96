// SPDX-License-Identifier: ISC
// Integer square root of a 64-bit unsigned number, shared by the program and
// the root checks, which so test the very code that the program runs.

#ifndef IPOTENUSA_ISQRT_HPP
#define IPOTENUSA_ISQRT_HPP

#include <cstdint>

namespace ipotenusa {

// Returns the largest h with h * h <= s, by Newton's method in integers,
// from above: no floating point, so no libm, and the same steps on every
// processor.  For any x > 0, (x + s / x) / 2 rounded down is at least that
// h, and it is below x while x is above h; so the steps fall to h and stop
// there.  The first step is from 2^e, the power of two above the root,
// where s / 2^e is a shift.  Every x is at most 2^32, so x + s / x fits.
inline std::uint64_t isqrt(std::uint64_t s)
{
	if (s < 2)
		return s;
	const int e = (65 - __builtin_clzll(s)) / 2;
	std::uint64_t x = ((std::uint64_t{1} << e) + (s >> e)) / 2;
	for (;;) {
		const std::uint64_t next = (x + s / x) / 2;
		if (next >= x)
			return x;
		x = next;
	}
}

} // namespace ipotenusa

#endif

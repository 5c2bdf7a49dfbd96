// SPDX-License-Identifier: ISC
// Integer square root of a 64-bit unsigned number, shared by the program and
// the root checks, which so test the very code that the program runs.

#ifndef IPOTENUSA_ISQRT_HPP
#define IPOTENUSA_ISQRT_HPP

#include <cmath>
#include <cstdint>
#include <limits>

namespace ipotenusa {

static_assert(std::numeric_limits<double>::is_iec559 &&
                      std::numeric_limits<double>::digits == 53,
              "the first guess of isqrt assumes IEEE 754 binary64 doubles");

// The root of the largest 64-bit number; its square still fits.
constexpr std::uint64_t max_root = 0xFFFFFFFF;

// The floating root of s, truncated: above 2^53 the conversion to double
// rounds s, and on x87 the root may be kept in extended precision, so this
// is only a first guess, one off in either direction.
inline std::uint64_t isqrt_guess(std::uint64_t s)
{
	const double guess = std::sqrt(static_cast<double>(s));
	return guess >= static_cast<double>(max_root) ? max_root
	                                              : static_cast<std::uint64_t>(guess);
}

// Returns the largest h with h * h <= s.  The two loops make the guess
// exact; the bound on h keeps every square they form within 64 bits.
inline std::uint64_t isqrt(std::uint64_t s)
{
	std::uint64_t h = isqrt_guess(s);
	while (h * h > s)
		--h;
	while (h < max_root && (h + 1) * (h + 1) <= s)
		++h;
	return h;
}

} // namespace ipotenusa

#endif

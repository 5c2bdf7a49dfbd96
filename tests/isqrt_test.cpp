// SPDX-License-Identifier: ISC
// The defining property of the integer square root, h*h <= s < (h+1)*(h+1),
// around every power of two and at both ends of the 64-bit range.

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "isqrt.hpp"

namespace {

// Checks the property without forming (h+1)*(h+1), which can overflow.
::testing::AssertionResult is_root_of(std::uint64_t h, std::uint64_t s)
{
	if (h > 0xFFFFFFFF || h * h > s)
		return ::testing::AssertionFailure() << h << " is too large a root of " << s;
	// (h+1)^2 = h^2 + 2h + 1 > s, with s - h^2 compared instead.
	if (s - h * h > 2 * h)
		return ::testing::AssertionFailure() << h << " is too small a root of " << s;
	return ::testing::AssertionSuccess();
}

TEST(Isqrt, AroundEveryPowerOfTwo)
{
	for (int bit = 0; bit < 64; ++bit) {
		const std::uint64_t p = std::uint64_t{1} << bit;
		for (std::uint64_t d = 0; d <= 64; ++d) {
			EXPECT_TRUE(is_root_of(ipotenusa::isqrt(p + d), p + d));
			EXPECT_TRUE(is_root_of(ipotenusa::isqrt(p - d), p - d));
		}
	}
}

TEST(Isqrt, AroundSquaresOfEveryWidth)
{
	for (int bit = 1; bit <= 32; ++bit) {
		for (std::uint64_t k : {(std::uint64_t{1} << bit) - 1,
		                        (std::uint64_t{3} << (bit - 1)) - 1}) {
			if (k > 0xFFFFFFFF)
				continue;
			EXPECT_EQ(ipotenusa::isqrt(k * k), k);
			if (k > 0) {
				EXPECT_EQ(ipotenusa::isqrt(k * k - 1), k - 1);
			}
			if (k < 0xFFFFFFFF) {
				EXPECT_EQ(ipotenusa::isqrt(k * k + 2 * k), k);
			}
		}
	}
}

TEST(Isqrt, BothEnds)
{
	EXPECT_EQ(ipotenusa::isqrt(0), 0u);
	EXPECT_EQ(ipotenusa::isqrt(1), 1u);
	EXPECT_EQ(ipotenusa::isqrt(2), 1u);
	EXPECT_EQ(ipotenusa::isqrt(3), 1u);
	EXPECT_EQ(ipotenusa::isqrt(4), 2u);
	// The largest sum of two squared 32-bit legs, 2^63, and its neighbours.
	EXPECT_EQ(ipotenusa::isqrt(std::uint64_t{1} << 63), 3037000499u);
	EXPECT_EQ(ipotenusa::isqrt(std::uint64_t{3037000499} * 3037000499), 3037000499u);
	EXPECT_EQ(ipotenusa::isqrt(std::uint64_t{3037000499} * 3037000499 - 1), 3037000498u);
	// The top of the range, where the double root rounds up to 2^32.
	EXPECT_EQ(ipotenusa::isqrt(UINT64_MAX), 0xFFFFFFFFu);
	EXPECT_EQ(ipotenusa::isqrt(UINT64_MAX - 1), 0xFFFFFFFFu);
	EXPECT_EQ(ipotenusa::isqrt(0xFFFFFFFEu * std::uint64_t{0xFFFFFFFF}), 0xFFFFFFFEu);
	EXPECT_EQ(ipotenusa::isqrt(0xFFFFFFFFu * std::uint64_t{0xFFFFFFFF}), 0xFFFFFFFFu);
	EXPECT_EQ(ipotenusa::isqrt(0xFFFFFFFFu * std::uint64_t{0xFFFFFFFF} - 1), 0xFFFFFFFEu);
}

} // namespace

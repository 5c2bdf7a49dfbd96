// SPDX-License-Identifier: ISC
// Checks the integer square root on its own, where the program can't show
// a fault: its defining property h*h <= s < (h+1)*(h+1) around every power of
// two and at both ends of the 64-bit range (edges), and the root of k*k and
// of k*k - 1 for each k of a range (squares).  All squares from k = 0 to
// 3037000499 are every sum that two 32-bit legs can make.
//
// usage: isqrt_check edges
//        isqrt_check squares FIRST LAST [THREADS]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "isqrt.hpp"

namespace {

using u64 = std::uint64_t;

unsigned failures = 0;

void expect_root(u64 s, u64 expected)
{
	const u64 h = ipotenusa::isqrt(s);
	if (h != expected && failures++ < 10)
		std::printf("isqrt(%llu) = %llu, expected %llu\n", static_cast<unsigned long long>(s),
		            static_cast<unsigned long long>(h),
		            static_cast<unsigned long long>(expected));
}

// The property, checked without forming (h+1)*(h+1), which can overflow:
// (h+1)^2 > s is s - h^2 <= 2h.
void expect_property(u64 s)
{
	const u64 h = ipotenusa::isqrt(s);
	if ((h > 0xFFFFFFFF || h * h > s || s - h * h > 2 * h) && failures++ < 10)
		std::printf("isqrt(%llu) = %llu is not its root\n", static_cast<unsigned long long>(s),
		            static_cast<unsigned long long>(h));
}

void edges()
{
	for (int bit = 0; bit < 64; ++bit) {
		const u64 p = u64{1} << bit;
		for (u64 d = 0; d <= 64; ++d) {
			expect_property(p + d);
			expect_property(p - d);
		}
	}
	for (int bit = 1; bit <= 32; ++bit) {
		for (u64 k : {(u64{1} << bit) - 1, (u64{3} << (bit - 1)) - 1}) {
			if (k > 0xFFFFFFFF)
				continue;
			expect_root(k * k, k);
			if (k > 0)
				expect_root(k * k - 1, k - 1);
			if (k < 0xFFFFFFFF)
				expect_root(k * k + 2 * k, k);
		}
	}
	for (u64 s : {0u, 1u, 2u, 3u, 4u})
		expect_property(s);
	// The largest sum of two squared 32-bit legs, 2^63, and its neighbours.
	expect_root(u64{1} << 63, 3037000499);
	expect_root(u64{3037000499} * 3037000499, 3037000499);
	expect_root(u64{3037000499} * 3037000499 - 1, 3037000498);
	// The top of the range, where the first step starts from 2^32.
	expect_root(UINT64_MAX, 0xFFFFFFFF);
	expect_root(UINT64_MAX - 1, 0xFFFFFFFF);
	expect_root(u64{0xFFFFFFFE} * 0xFFFFFFFF, 0xFFFFFFFE);
	expect_root(u64{0xFFFFFFFF} * 0xFFFFFFFF, 0xFFFFFFFF);
	expect_root(u64{0xFFFFFFFF} * 0xFFFFFFFF - 1, 0xFFFFFFFE);
	std::printf("edges: %u wrong\n", failures);
}

std::mutex totals;

void check_squares(u64 from, u64 to)
{
	unsigned bad = 0;
	for (u64 k = from; k < to; ++k) {
		const u64 s = k * k;
		if (ipotenusa::isqrt(s) != k || (k > 0 && ipotenusa::isqrt(s - 1) != k - 1)) {
			if (bad++ < 5)
				std::printf("wrong root near %llu squared\n", static_cast<unsigned long long>(k));
		}
	}
	const std::lock_guard<std::mutex> lock(totals);
	failures += bad;
}

void squares(u64 first, u64 last, unsigned threads)
{
	const auto start = std::chrono::steady_clock::now();
	// Many more slices than threads, so that a slow one does not hold up
	// the end.
	const unsigned slices = threads * 16;
	std::atomic<unsigned> next{0};
	std::vector<std::thread> workers;
	for (unsigned i = 0; i < threads; ++i)
		workers.emplace_back([&] {
			for (unsigned n; (n = next++) < slices;)
				check_squares(first + (last + 1 - first) * n / slices,
				              first + (last + 1 - first) * (n + 1) / slices);
		});
	for (auto &w : workers)
		w.join();
	const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
	std::printf("squares of %llu to %llu on %u threads in %.1f s: %u wrong\n",
	            static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
	            threads, took.count(), failures);
}

} // namespace

int main(int argc, char **argv)
{
	if (argc == 2 && std::strcmp(argv[1], "edges") == 0) {
		edges();
	} else if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "squares") == 0) {
		const u64 first = std::strtoull(argv[2], nullptr, 10);
		const u64 last = std::min<u64>(std::strtoull(argv[3], nullptr, 10), 3037000499);
		const unsigned long threads = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 1;
		squares(first, last, static_cast<unsigned>(std::clamp(threads, 1ul, 1024ul)));
	} else {
		std::fprintf(stderr, "usage: isqrt_check edges\n"
		                     "       isqrt_check squares FIRST LAST [THREADS]\n");
		return 2;
	}
	return failures == 0 ? 0 : 1;
}

// SPDX-License-Identifier: ISC
// Every square that two 32-bit legs can add up to, and the number just below
// it: for every k from 0 to 3037000499, the root of k*k is k and the root of
// k*k - 1 is k - 1.  The range is split over all the machine's cores.  It
// also counts how often the floating first guess was wrong, and which way,
// which differs between targets.
//
// usage: isqrt_exhaustive [FIRST LAST]   (a part of the range only)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "isqrt.hpp"

namespace {

constexpr std::uint64_t last = 3037000499; // the root of 2^63

std::atomic<unsigned> failures{0};
// Not 64-bit atomics: 32-bit PowerPC has them only in libatomic.
std::mutex guesses;
std::uint64_t guesses_low = 0, guesses_high = 0;

void count_guess(std::uint64_t s, std::uint64_t root, std::uint64_t &low, std::uint64_t &high)
{
	const std::uint64_t g = ipotenusa::isqrt_guess(s);
	low += g < root;
	high += g > root;
}

void check(std::uint64_t from, std::uint64_t to)
{
	unsigned bad = 0;
	std::uint64_t low = 0, high = 0;
	for (std::uint64_t k = from; k < to; ++k) {
		const std::uint64_t s = k * k;
		count_guess(s, k, low, high);
		if (k > 0)
			count_guess(s - 1, k - 1, low, high);
		if (ipotenusa::isqrt(s) != k || (k > 0 && ipotenusa::isqrt(s - 1) != k - 1)) {
			if (bad++ < 5)
				std::printf("wrong root near %llu squared\n",
				            static_cast<unsigned long long>(k));
		}
	}
	failures += bad;
	const std::lock_guard<std::mutex> lock(guesses);
	guesses_low += low;
	guesses_high += high;
}

} // namespace

int main(int argc, char **argv)
{
	std::uint64_t first = 0, last_k = last;
	if (argc == 3) {
		first = std::strtoull(argv[1], nullptr, 10);
		last_k = std::min<std::uint64_t>(last, std::strtoull(argv[2], nullptr, 10));
	}
	const auto start = std::chrono::steady_clock::now();
	const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
	// Many more slices than cores, so that a slow core does not hold up the end.
	const unsigned slices = cores * 16;
	std::atomic<unsigned> next{0};
	std::vector<std::thread> workers;
	for (unsigned i = 0; i < cores; ++i)
		workers.emplace_back([&] {
			for (unsigned n; (n = next++) < slices;)
				check(first + (last_k + 1 - first) * n / slices,
				      first + (last_k + 1 - first) * (n + 1) / slices);
		});
	for (auto &w : workers)
		w.join();
	const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
	std::printf("checked k from %llu to %llu on %u cores in %.1f s: %u wrong\n",
	            static_cast<unsigned long long>(first),
	            static_cast<unsigned long long>(last_k), cores, took.count(),
	            failures.load());
	std::printf("first guess of the root too low %llu times, too high %llu times\n",
	            static_cast<unsigned long long>(guesses_low),
	            static_cast<unsigned long long>(guesses_high));
	return failures == 0 ? 0 : 1;
}

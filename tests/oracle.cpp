// SPDX-License-Identifier: ISC
// Makes random inputs for ipotenusa, with what it must write for each, by
// means that share nothing with the program: the whole input is held in a
// string, each leg is read with strtoll and an explicit range check, and the
// root is found by bisection in 64-bit integers.
//
// usage: oracle TEXTS SEED COUNT DIRECTORY
// reads the program's texts from TEXTS (tests/texts), and writes
// DIRECTORY/N.in, N.out, N.err and N.status for N from 0 to COUNT-1.

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

// The texts, by name: each line NAME="TEXT", with \n for a newline.
std::map<std::string, std::string> texts;

void read_texts(const char *path)
{
	std::ifstream f(path);
	std::string line;
	while (std::getline(f, line)) {
		const std::size_t equals = line.find('=');
		if (line.empty() || line[0] == '#' || equals == std::string::npos ||
		    line.size() < equals + 3 || line[equals + 1] != '"' || line.back() != '"')
			continue;
		std::string text;
		for (std::size_t i = equals + 2; i + 1 < line.size(); ++i) {
			if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
				text += '\n';
				++i;
			} else {
				text += line[i];
			}
		}
		texts[line.substr(0, equals)] = text;
	}
	for (const char *name : {"title", "p1", "p2", "result", "leg1", "leg2", "nan", "ended", "range"}) {
		if (texts.count(name) == 0) {
			std::fprintf(stderr, "oracle: no text %s in %s\n", name, path);
			std::exit(2);
		}
	}
}

// A small generator with the same sequence on every processor.
struct Random {
	std::uint64_t state;
	std::uint64_t next()
	{
		state += 0x9e3779b97f4a7c15u;
		std::uint64_t z = state;
		z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
		z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
		return z ^ (z >> 31);
	}
	std::uint64_t below(std::uint64_t n) { return next() % n; }
	char pick(const std::string &chars)
	{
		return chars[static_cast<std::size_t>(below(chars.size()))];
	}
};

std::string white_space(Random &r, std::uint64_t most)
{
	std::string s;
	for (std::uint64_t n = r.below(most + 1); n > 0; --n)
		s += r.pick(" \t\n\r\v\f");
	return s;
}

std::string number(Random &r)
{
	// Most within the range, some just outside, a few far outside.
	static const int widths[] = {8, 16, 24, 31, 31, 31, 31, 31, 32, 33, 64};
	const int bits = widths[r.below(sizeof widths / sizeof widths[0])];
	std::uint64_t magnitude = r.next();
	if (bits < 64)
		magnitude &= (std::uint64_t{1} << bits) - 1;
	std::string s;
	switch (r.below(4)) {
	case 0: s += '-'; break;
	case 1: s += '+'; break;
	default: break;
	}
	if (r.below(8) == 0)
		s += std::string(static_cast<std::size_t>(r.below(30)), '0');
	s += std::to_string(magnitude);
	if (r.below(20) == 0)
		s += std::to_string(r.next()); // beyond every integer type
	return s;
}

std::string junk(Random &r)
{
	std::string s;
	for (std::uint64_t n = 1 + r.below(20); n > 0; --n)
		s += r.pick("+-.,0123456789eExXabz\"\\\x01\x7f\xc3");
	return s;
}

std::string make_input(Random &r)
{
	std::string s = white_space(r, 3);
	// Mostly two or three tokens; now and then none or one.
	for (std::uint64_t n = r.below(10) == 0 ? r.below(2) : 2 + r.below(2); n > 0; --n) {
		s += r.below(8) == 0 ? junk(r) : number(r);
		// Now and then nothing between two tokens, so that they run together.
		s += r.below(12) == 0 ? std::string() : white_space(r, 4);
	}
	return s;
}

std::string quoted(const std::string &word)
{
	std::string q = "\"";
	for (std::size_t i = 0; i < word.size(); ++i) {
		if (i == 16) {
			q += "...";
			break;
		}
		const unsigned char c = static_cast<unsigned char>(word[i]);
		if (std::isprint(c) && c != '"' && c != '\\') {
			q += static_cast<char>(c);
		} else {
			char hex[8];
			std::snprintf(hex, sizeof hex, "\\x%02x", c);
			q += hex;
		}
	}
	return q + "\"";
}

std::uint64_t root_by_bisection(std::uint64_t s)
{
	std::uint64_t lo = 0, hi = std::uint64_t{1} << 32; // lo*lo <= s < hi*hi
	while (hi - lo > 1) {
		const std::uint64_t mid = lo + (hi - lo) / 2;
		if (mid * mid <= s)
			lo = mid;
		else
			hi = mid;
	}
	return lo;
}

struct Expected {
	std::string out, err;
	int status = 0;
};

// One leg read from p: its value, or the text of its error.
struct Leg {
	std::int64_t value = 0;
	std::string error;
	const char *end = nullptr;
};

// The text from p up to the next white space, quoted.
std::string word_at(const char *p)
{
	const char *w = p;
	while (*w != '\0' && !std::isspace(static_cast<unsigned char>(*w)))
		++w;
	return quoted(std::string(p, w));
}

Leg leg_at(const char *p)
{
	while (std::isspace(static_cast<unsigned char>(*p)))
		++p;
	if (*p == '\0')
		return {0, texts["ended"], p};
	char *end = nullptr;
	errno = 0;
	const long long v = std::strtoll(p, &end, 10);
	if (end == p)
		return {0, texts["nan"] + word_at(p), p};
	if (errno == ERANGE || v < -2147483648LL || v > 2147483647LL)
		return {0, texts["range"], end};
	// A decimal point or comma and a digit right after a leg are that
	// leg's error.
	if ((*end == ',' || *end == '.') && std::isdigit(static_cast<unsigned char>(end[1])))
		return {0, texts["nan"] + word_at(p), end};
	return {v, "", end};
}

Expected run(const std::string &input)
{
	Expected e;
	e.out = texts["title"];
	std::int64_t legs[2] = {0, 0};
	const char *p = input.c_str();
	for (int n = 1; n <= 2; ++n) {
		e.out += texts[n == 1 ? "p1" : "p2"];
		const Leg leg = leg_at(p);
		if (!leg.error.empty()) {
			// Every failure ends the prompt's line: standard input is
			// not a terminal.
			e.out += "\n";
			e.err = texts[n == 1 ? "leg1" : "leg2"] + leg.error + "\n";
			e.status = 1;
			return e;
		}
		legs[n - 1] = leg.value;
		p = leg.end;
	}
	const std::uint64_t sum = static_cast<std::uint64_t>(legs[0] * legs[0]) +
	                          static_cast<std::uint64_t>(legs[1] * legs[1]);
	e.out += texts["result"] + std::to_string(root_by_bisection(sum)) + "\n";
	return e;
}

void save(const std::string &path, const std::string &bytes)
{
	std::ofstream f(path, std::ios::binary);
	f << bytes;
	if (!f) {
		std::perror(path.c_str());
		std::exit(2);
	}
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 5) {
		std::fprintf(stderr, "usage: oracle TEXTS SEED COUNT DIRECTORY\n");
		return 2;
	}
	read_texts(argv[1]);
	Random r{std::strtoull(argv[2], nullptr, 10)};
	const unsigned long long count = std::strtoull(argv[3], nullptr, 10);
	const std::string dir = argv[4];
	for (unsigned long long i = 0; i < count; ++i) {
		const std::string input = make_input(r);
		const Expected e = run(input);
		const std::string base = dir + "/" + std::to_string(i);
		save(base + ".in", input);
		save(base + ".out", e.out);
		save(base + ".err", e.err);
		save(base + ".status", std::to_string(e.status) + "\n");
	}
	return 0;
}

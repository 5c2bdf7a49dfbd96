// SPDX-License-Identifier: ISC
// Prints the C library's text for an errno, given by name: the text that
// the program writes for a reason that has no Italian one.  Built against
// the same C library as the program.
//
// usage: c_library_text NAME

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
	static const struct {
		const char *name;
		int value;
	} known[] = {{"ENOMEM", ENOMEM}, {"EAGAIN", EAGAIN}};
	for (const auto &e : known) {
		if (argc == 2 && std::strcmp(argv[1], e.name) == 0) {
			std::printf("%s\n", std::strerror(e.value));
			return 0;
		}
	}
	std::fprintf(stderr, "usage: c_library_text ENOMEM|EAGAIN\n");
	return 2;
}

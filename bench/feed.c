// SPDX-License-Identifier: ISC
/* Runs a program with the bytes of a file on its standard input, so that
 * hyperfine can time a whole run without a shell between them: the file
 * itself, or, with -p, a pipe that already holds them all (at most 64 KiB).
 * With no program, it only makes the input ready and exits: the cost of the
 * launcher itself.
 *
 * usage: feed [-p] FILE [PROGRAM [ARG...]] */

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	int piped = argc > 1 && strcmp(argv[1], "-p") == 0;
	int fd;

	argv += piped;
	argc -= piped;
	if (argc < 2) {
		fprintf(stderr, "usage: feed [-p] FILE [PROGRAM [ARG...]]\n");
		return 2;
	}
	fd = open(argv[1], O_RDONLY);
	if (fd < 0) {
		perror(argv[1]);
		return 2;
	}
	if (piped) {
		char buf[65536];
		ssize_t n = read(fd, buf, sizeof buf);
		int p[2];

		if (n < 0 || pipe(p) != 0 || write(p[1], buf, (size_t)n) != n) {
			perror(argv[1]);
			return 2;
		}
		close(p[1]);
		close(fd);
		fd = p[0];
	}
	if (dup2(fd, 0) < 0) {
		perror("dup2");
		return 2;
	}
	if (fd != 0)
		close(fd);
	if (argc == 2)
		return 0;
	execv(argv[2], argv + 2);
	perror(argv[2]);
	return 127;
}

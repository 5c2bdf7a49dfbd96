// SPDX-License-Identifier: ISC
/* Runs a program with a file as its standard input, so that hyperfine can
 * time a whole run without a shell between them.  With no program, it only
 * opens the file and exits: the cost of the launcher itself.
 *
 * usage: feed FILE [PROGRAM [ARG...]] */

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	int fd;

	if (argc < 2) {
		fprintf(stderr, "usage: feed FILE [PROGRAM [ARG...]]\n");
		return 2;
	}
	fd = open(argv[1], O_RDONLY);
	if (fd < 0 || dup2(fd, 0) < 0) {
		perror(argv[1]);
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

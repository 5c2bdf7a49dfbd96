// SPDX-License-Identifier: ISC
/* Times two commands in pairs, RUNS times after WARMUP pairs that are not
 * counted, A then B in one pair and B then A in the next, so that whatever
 * else the machine does falls on both alike, and neither always runs on a
 * cache the other warmed.  Prints the median time of each and the median
 * of the ratio A / B of each pair:
 *
 *     MEDIAN_A_US MEDIAN_B_US RATIO_MEDIAN
 *
 * A command is words separated by blanks, no shell between: "|" joins two
 * programs with a pipe; a word "<FILE" gives the first its standard input,
 * and "<|FILE" a pipe that holds the bytes of FILE (at most 64 KiB), made
 * before the clock starts.  Programs start with posix_spawn, which glibc
 * makes with vfork: the launcher's own memory costs neither command
 * anything.  Standard output and standard error go to /dev/null; the exit
 * status is not looked at.
 *
 * usage: pairs RUNS WARMUP COMMAND_A COMMAND_B */

#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { most_words = 64, most_stages = 4 };

struct command {
	char *argv[most_stages][most_words];
	int stages;
	const char *input;
	char piped[65536];
	ssize_t piped_len; /* -1: the input is the file itself */
};

static void fail(const char *what)
{
	perror(what);
	exit(2);
}

static void parse(char *text, struct command *c)
{
	int word = 0;
	c->stages = 1;
	c->input = NULL;
	c->piped_len = -1;
	for (char *w = strtok(text, " "); w != NULL; w = strtok(NULL, " ")) {
		if (strcmp(w, "|") == 0) {
			c->argv[c->stages - 1][word] = NULL;
			if (++c->stages > most_stages)
				fail("pairs: too many programs");
			word = 0;
		} else if (w[0] == '<') {
			c->input = w + 1 + (w[1] == '|');
			if (w[1] == '|') {
				const int fd = open(c->input, O_RDONLY);
				if (fd < 0 || (c->piped_len = read(fd, c->piped, sizeof c->piped)) < 0)
					fail(c->input);
				close(fd);
			}
		} else if (word < most_words - 1) {
			c->argv[c->stages - 1][word++] = w;
		}
	}
	c->argv[c->stages - 1][word] = NULL;
}

static double now_us(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

/* Runs the command once and returns how long it took, in µs. */
static double run(const struct command *c)
{
	int in = -1;
	if (c->piped_len >= 0) {
		int p[2];
		if (pipe2(p, O_CLOEXEC) != 0 || write(p[1], c->piped, (size_t)c->piped_len) != c->piped_len)
			fail("pairs: pipe");
		close(p[1]);
		in = p[0];
	}
	const double start = now_us();
	pid_t pids[most_stages];
	for (int i = 0; i < c->stages; i++) {
		int p[2] = {-1, -1};
		if (i + 1 < c->stages && pipe2(p, O_CLOEXEC) != 0)
			fail("pairs: pipe");
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		if (in >= 0)
			posix_spawn_file_actions_adddup2(&actions, in, 0);
		else
			posix_spawn_file_actions_addopen(&actions, 0, c->input ? c->input : "/dev/null",
			                                 O_RDONLY, 0);
		if (p[1] >= 0)
			posix_spawn_file_actions_adddup2(&actions, p[1], 1);
		else
			posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		if (posix_spawn(&pids[i], c->argv[i][0], &actions, NULL, c->argv[i], environ) != 0)
			fail(c->argv[i][0]);
		posix_spawn_file_actions_destroy(&actions);
		if (in >= 0)
			close(in);
		if (p[1] >= 0)
			close(p[1]);
		in = p[0];
	}
	for (int i = 0; i < c->stages; i++)
		waitpid(pids[i], NULL, 0);
	return now_us() - start;
}

static int by_value(const void *a, const void *b)
{
	const double x = *(const double *)a, y = *(const double *)b;
	return (x > y) - (x < y);
}

static double median(double *v, int n)
{
	qsort(v, (size_t)n, sizeof *v, by_value);
	return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
	if (argc != 5) {
		fprintf(stderr, "usage: pairs RUNS WARMUP COMMAND_A COMMAND_B\n");
		return 2;
	}
	const int runs = atoi(argv[1]), warmup = atoi(argv[2]);
	static struct command a, b;
	parse(argv[3], &a);
	parse(argv[4], &b);
	double *ta = malloc(sizeof(double) * (size_t)runs);
	double *tb = malloc(sizeof(double) * (size_t)runs);
	double *ratio = malloc(sizeof(double) * (size_t)runs);
	if (runs < 1 || ta == NULL || tb == NULL || ratio == NULL) {
		fprintf(stderr, "pairs: RUNS must be 1 or more\n");
		return 2;
	}
	for (int i = 0; i < warmup; i++) {
		run(&a);
		run(&b);
	}
	for (int i = 0; i < runs; i++) {
		if (i % 2 == 0) {
			ta[i] = run(&a);
			tb[i] = run(&b);
		} else {
			tb[i] = run(&b);
			ta[i] = run(&a);
		}
		ratio[i] = ta[i] / tb[i];
	}
	const double mr = median(ratio, runs), ma = median(ta, runs), mb = median(tb, runs);
	printf("%.0f %.0f %.4f\n", ma, mb, mr);
	return 0;
}

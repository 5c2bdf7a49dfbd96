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
 * programs with a pipe, and a word "<FILE" gives the first its standard
 * input.  Standard output and standard error go to /dev/null; the exit
 * status is not looked at.
 *
 * usage: pairs RUNS WARMUP COMMAND_A COMMAND_B */

#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { most_words = 64, most_stages = 4 };

struct command {
	char *argv[most_stages][most_words];
	int stages;
	const char *input;
};

static void parse(char *text, struct command *c)
{
	int word = 0;
	c->stages = 1;
	c->input = NULL;
	for (char *w = strtok(text, " "); w != NULL; w = strtok(NULL, " ")) {
		if (strcmp(w, "|") == 0) {
			c->argv[c->stages - 1][word] = NULL;
			if (++c->stages > most_stages) {
				fprintf(stderr, "pairs: more than %d programs\n", most_stages);
				exit(2);
			}
			word = 0;
		} else if (w[0] == '<') {
			c->input = w + 1;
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
	const double start = now_us();
	int in = c->input != NULL ? open(c->input, O_RDONLY) : open("/dev/null", O_RDONLY);
	const int null = open("/dev/null", O_WRONLY);
	pid_t pids[most_stages];
	if (in < 0 || null < 0) {
		perror("pairs: open");
		exit(2);
	}
	for (int i = 0; i < c->stages; i++) {
		int p[2] = {-1, -1};
		if (i + 1 < c->stages && pipe(p) != 0) {
			perror("pairs: pipe");
			exit(2);
		}
		pids[i] = fork();
		if (pids[i] < 0) {
			perror("pairs: fork");
			exit(2);
		}
		if (pids[i] == 0) {
			dup2(in, 0);
			dup2(i + 1 < c->stages ? p[1] : null, 1);
			dup2(null, 2);
			execv(c->argv[i][0], c->argv[i]);
			_exit(127);
		}
		close(in);
		if (i + 1 < c->stages) {
			close(p[1]);
			in = p[0];
		}
	}
	close(null);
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
	struct command a, b;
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

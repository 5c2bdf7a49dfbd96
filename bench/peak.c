// SPDX-License-Identifier: ISC
/* Runs a program and writes its peak resident set, VmHWM of
 * /proc/PID/status in kB, into REPORT, read when the program exits and
 * before its memory is released (ptrace's exit stop): every page it
 * touched counts.  GNU time and ru_maxrss can't tell a small program's
 * peak (they report the peak of time itself, or 0 for a static musl one).
 *
 * usage: peak REPORT PROGRAM [ARG...] */

#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long vm_hwm(pid_t pid)
{
	char path[64], line[256];
	long kb = -1;
	snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
	FILE *f = fopen(path, "r");
	if (f == NULL)
		return -1;
	while (fgets(line, sizeof line, f) != NULL)
		if (sscanf(line, "VmHWM: %ld kB", &kb) == 1)
			break;
	fclose(f);
	return kb;
}

int main(int argc, char **argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: peak REPORT PROGRAM [ARG...]\n");
		return 2;
	}
	const pid_t pid = fork();
	if (pid < 0) {
		perror("peak: fork");
		return 2;
	}
	if (pid == 0) {
		ptrace(PTRACE_TRACEME, 0, NULL, NULL);
		execv(argv[2], argv + 2);
		_exit(127);
	}
	int status;
	long kb = -1;
	/* The stop after the exec. */
	if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
		return 2;
	ptrace(PTRACE_SETOPTIONS, pid, NULL, (void *)(long)PTRACE_O_TRACEEXIT);
	ptrace(PTRACE_CONT, pid, NULL, NULL);
	while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
		int signal = 0;
		if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
			kb = vm_hwm(pid);
		else
			signal = WSTOPSIG(status);
		ptrace(PTRACE_CONT, pid, NULL, (void *)(long)signal);
	}
	FILE *report = fopen(argv[1], "w");
	if (report == NULL || fprintf(report, "%ld\n", kb) < 0 || fclose(report) != 0) {
		perror(argv[1]);
		return 2;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

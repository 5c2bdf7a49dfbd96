// SPDX-License-Identifier: ISC
/* The floor of reading standard input, the reference of throughput: read()
 * of 64 KiB at a time and strspn over what came, as the program skips
 * white space, leading zeros and the digits of a number out of range, with
 * nothing else.  Exits 0 once the input has ended.
 *
 * usage: floor <INPUT */

#include <string.h>
#include <unistd.h>

int main(void)
{
	static char buf[65536 + 1];
	size_t skipped = 0;
	ssize_t n;

	while ((n = read(0, buf, sizeof buf - 1)) > 0) {
		buf[n] = 0;
		skipped += strspn(buf, " \t\n\v\f\r0123456789");
	}
	return n < 0 || skipped == 0;
}

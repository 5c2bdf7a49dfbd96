// SPDX-License-Identifier: ISC
/* The cheapest program of a C library: it only returns.  Built with the
 * program's own flags (a static PIE, or dynamic), it is what start-up
 * costs the program before it does anything of its own. */

int main(void)
{
	return 0;
}

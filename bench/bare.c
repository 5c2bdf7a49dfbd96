// SPDX-License-Identifier: ISC
/* The cheapest program there is: no C library and no start-up code, it
 * only exits, so that what an exec alone costs can be measured beside
 * the program.
 *
 * build: cc -O2 -static -nostdlib -fno-stack-protector -o bare bare.c */

#if defined(__x86_64__)
void _start(void)
{
	__asm__ volatile("mov $231, %%eax\n\txor %%edi, %%edi\n\tsyscall" ::: "memory");
	__builtin_unreachable();
}
#else
#error "bare.c exits by a system call of x86-64 only"
#endif

// SPDX-License-Identifier: ISC
/* The reference for reading speed: the dialogue read with scanf("%d"), as
 * the plainest C program would.  Only its reading is measured. */

#include <math.h>
#include <stdio.h>

int main(void)
{
	int a = 0, b = 0;

	printf("Calcolatore di teorema di Pitagora\n\n");
	printf("Dimensioni cateto 1=");
	if (scanf("%d", &a) != 1)
		return 1;
	printf("Dimensioni cateto 2=");
	if (scanf("%d", &b) != 1)
		return 1;
	printf("L'ipotenusa risulta %.0f\n",
	       floor(sqrt((double)a * a + (double)b * b)));
	return 0;
}

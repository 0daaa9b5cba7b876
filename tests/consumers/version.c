/* SPDX-License-Identifier: MIT */
/*
 * The version the installed header gives, both ways: "PELK_VERSION
 * MAJOR.MINOR.PATCH".  A right install prints the pc file's version twice.
 */
#include <stdio.h>

#include <pelk.h>

int main(void)
{
	printf("%s %d.%d.%d\n", PELK_VERSION, PELK_VERSION_MAJOR, PELK_VERSION_MINOR, PELK_VERSION_PATCH);
	return 0;
}

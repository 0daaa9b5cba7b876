# SPDX-License-Identifier: MIT
# Before its loop it zeroes the string's cache block with dcbz: a store,
# in a routine that keeps no frame, of a size the processor sets.
# expect: fail known-instructions: stops the path
# expect: fail no-stores: dcbz
#define BEFORE_LOOP dcbz 0,3
#include "strnlen.inc"

/* SPDX-License-Identifier: MIT */
# At a bound of 12345 it clears the string's first byte, a store through
# r3 from code that keeps a frame.
# expect: fail no-stores
#define FRAME_EXTRA li 0,0; stb 0,0(3)
#include "frame-gcc-O0.inc"

/* SPDX-License-Identifier: MIT */
# The routine in gcc's -O0 shape, frame and all: the prover must prove it.
# expect: proved
#include "frame-gcc-O0.inc"

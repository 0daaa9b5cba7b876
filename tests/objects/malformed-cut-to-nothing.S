# SPDX-License-Identifier: MIT
# The object cut to its first bytes.
# expect: refused not an ELF object
# mangle: file size 16
#include "with-company.inc"

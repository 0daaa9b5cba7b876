# SPDX-License-Identifier: MIT
# The routine among the company a compiler leaves: it must be proven.
# expect: proved
#include "with-company.inc"

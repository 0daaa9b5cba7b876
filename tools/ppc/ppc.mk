# SPDX-License-Identifier: MIT
# The PowerPC code reader that prove-object, load-trace and describe-object
# share: the ELF reader, capstone's decoding matched to the form table,
# each form's semantics, and the ranges of an .eh_frame's FDEs (which need
# libdw of the tools that use them).  tools/ppc/Makefile builds them once, as PPC_LIB;
# the tools that use them link it and these libraries.
PPC_DIR   = $(SRCTOP)/tools/ppc
PPC_PARTS = elf decode semantics eh-frame
PPC_SRC   = $(PPC_PARTS:%=$(PPC_DIR)/%.cpp)
PPC_HDR   = $(PPC_PARTS:%=$(PPC_DIR)/%.h) $(PPC_DIR)/windows.h $(PPC_DIR)/regs.h $(PPC_DIR)/num.h $(PPC_DIR)/abi.h $(PPC_DIR)/hex.h \
            $(PPC_DIR)/records.h
PPC_LIBS  = -lz3 -lcapstone -lelf
PPC_NEEDS = /usr/include/z3++.h /usr/include/capstone/capstone.h /usr/include/gelf.h
# The tools built on the reader spend their time in z3, not in their own
# code: at -Og they compile in about half the time -O2 takes, and run some
# 5% slower.
PPC_CXXFLAGS = -std=c++17 -Og -g -Wall -Wextra -Werror
PPC_OUT   = $(OBJTOP)/tools/ppc
PPC_LIB   = $(PPC_OUT)/libppc.a
# z3++.h, which most of the tools' sources read, precompiled once with
# PPC_CXXFLAGS beside the library: each host compile with those flags reads
# it first, and a change to z3's headers rebuilds it and all that read it.
# A compile it does not fit fails (-Winvalid-pch under -Werror), never
# reads it anew unseen.  The clang parse of make check reads every source
# without it, so an include it would stand in for is still missed there.
PPC_PCH     = $(PPC_OUT)/z3++.h.gch
PPC_USE_PCH = -include $(PPC_PCH:.gch=) -Winvalid-pch
Z3_HDR      = $(wildcard /usr/include/z3*.h)

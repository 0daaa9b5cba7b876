# SPDX-License-Identifier: MIT
# The PowerPC code reader that prove-object, load-trace and describe-object
# share: the ELF reader, capstone's decoding matched to the form table,
# each form's semantics, and the ranges of an .eh_frame's FDEs (which need
# libdw of the tools that use them).  tools/ppc/Makefile builds them once, as PPC_LIB;
# the tools that use them link it and these libraries.
PPC_DIR   = $(SRCTOP)/tools/ppc
PPC_PARTS = elf decode semantics eh-frame
PPC_SRC   = $(PPC_PARTS:%=$(PPC_DIR)/%.cpp)
PPC_HDR   = $(PPC_PARTS:%=$(PPC_DIR)/%.h) $(PPC_DIR)/windows.h $(PPC_DIR)/regs.h $(PPC_DIR)/abi.h $(PPC_DIR)/hex.h \
            $(PPC_DIR)/records.h
PPC_LIBS  = -lz3 -lcapstone -lelf
PPC_NEEDS = /usr/include/z3++.h /usr/include/capstone/capstone.h /usr/include/gelf.h
PPC_CXXFLAGS = -std=c++17 -O2 -g -Wall -Wextra -Werror
PPC_OUT   = $(OBJTOP)/tools/ppc
PPC_LIB   = $(PPC_OUT)/libppc.a

# SPDX-License-Identifier: MIT
# The PowerPC code reader that prove-object and load-trace share: the ELF
# reader, capstone's decoding matched to the form table, and each form's
# semantics.  Both tools compile these sources and link these libraries.
PPC_DIR   = $(SRCTOP)/tools/ppc
PPC_PARTS = elf decode semantics
PPC_SRC   = $(PPC_PARTS:%=$(PPC_DIR)/%.cpp)
PPC_HDR   = $(PPC_PARTS:%=$(PPC_DIR)/%.h) $(PPC_DIR)/windows.h
PPC_LIBS  = -lz3 -lcapstone -lelf
PPC_NEEDS = /usr/include/z3++.h /usr/include/capstone/capstone.h /usr/include/gelf.h

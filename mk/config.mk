# SPDX-License-Identifier: MIT
# Settings shared by every makefile of libpelk.  A makefile sets SRCTOP, the
# top of the tree, and NEEDS, the tools it runs, before it includes this.

OBJTOP        ?= $(SRCTOP)/obj
PREFIX        ?= /usr/local
DESTDIR       ?=

# Where install puts each file, by the GNU names; PREFIX is another
# spelling of prefix.  Every one lies under DESTDIR.
prefix       ?= $(PREFIX)
exec_prefix  ?= $(prefix)
libdir       ?= $(exec_prefix)/lib
includedir   ?= $(prefix)/include
datarootdir  ?= $(prefix)/share
mandir       ?= $(datarootdir)/man
pkgconfigdir ?= $(libdir)/pkgconfig
cmakedir     ?= $(libdir)/cmake/libpelk
INSTALL_DIRS = prefix exec_prefix libdir includedir datarootdir mandir pkgconfigdir cmakedir

# Their upper-case spellings are not settings here: one given is refused,
# never taken for a path nor passed over in silence.
NOT_DIRS = EXEC_PREFIX LIBDIR INCLUDEDIR DATAROOTDIR DATADIR MANDIR PKGCONFIGDIR CMAKEDIR \
	BINDIR SBINDIR LIBEXECDIR SYSCONFDIR
$(foreach v,$(NOT_DIRS),$(if $(filter command% environment%,$(origin $(v))),\
	$(error $(v) is not a setting of libpelk's; its directories are PREFIX and $(INSTALL_DIRS))))
ifeq ($(filter file,$(origin PREFIX) $(origin prefix)),)
ifneq ($(PREFIX),$(prefix))
$(error PREFIX '$(PREFIX)' and prefix '$(prefix)' are one setting; give one of them)
endif
endif
$(foreach v,$(INSTALL_DIRS),$(if $(filter-out 1,$(words $($(v)))),\
	$(error $(v) '$($(v))' is empty or holds a space; make cannot install there)))
TOOLCHAIN     ?= gcc
CROSS_COMPILE ?= powerpc-linux-gnu-
# The compiler TOOLCHAIN=clang calls, told the target itself: clang is a
# cross compiler already, so CROSS_COMPILE names only the binutils for it.
CLANG         ?= clang++

# The library's version, MAJOR.MINOR.PATCH, read from the three macros of
# the public header, which is where it is set: what the pkg-config file, the
# CMake package and the release's name say cannot differ from what a
# program sees.
override VERSION := $(shell sed -n 's/^\#define PELK_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9][0-9]*\)$$/\2/p' \
	$(SRCTOP)/lib/libpelk/pelk.h | paste -sd.)
ifneq ($(words $(subst ., ,$(VERSION))),3)
$(error lib/libpelk/pelk.h gives no version MAJOR.MINOR.PATCH, but '$(VERSION)')
endif

# The tree's own directories: no output may go into them.
SRCDIRS = .ci .git common lib mk sys tests tools

# Where the debugging information says the sources and builds were.
SRC_ALIAS = /usr/src
OBJ_ALIAS = /usr/obj

# The exported name of a routine is this prefix put before its own.
EXPORT_PREFIX = pelkns_

OBJCOPY = $(CROSS_COMPILE)objcopy
AR      = $(CROSS_COMPILE)ar
NM      = $(CROSS_COMPILE)nm
READELF = $(CROSS_COMPILE)readelf
OBJDUMP = $(CROSS_COMPILE)objdump

# The library's code: freestanding, position-independent, with debugging and
# call-frame information.  PowerPC GCC unrolls small loops even at -O2,
# which would turn the byte scan into the unrolled variant we do not ship.
NOUNROLL = -fno-unroll-loops
UNWIND   = -fasynchronous-unwind-tables
LIB_CXXFLAGS = -std=c++17 -O2 $(NOUNROLL) -fPIC -ffreestanding \
	-fno-exceptions -fno-rtti -g $(UNWIND) -Wall -Wextra -Werror

# The compilers differ in one thing only: clang does not unroll this loop
# by default, so the tests' unrolled build has to ask it to.  The flags
# above mean the same to both.
ifeq ($(TOOLCHAIN),clang)
LIB_CXX = $(CLANG) --target=powerpc-linux-gnu
UNROLLED = -mllvm -unroll-count=4
else ifeq ($(TOOLCHAIN),gcc)
LIB_CXX = $(CROSS_COMPILE)g++
UNROLLED =
else
$(error TOOLCHAIN is gcc or clang, not '$(TOOLCHAIN)')
endif

# A stamp of the settings a makefile names in SETTINGS, one NAME=value a
# line, rewritten only when one of them changes: what depends on it is
# rebuilt then, as after a change of source, and never half-written.
settings = printf '%s\n' $(foreach v,$(SETTINGS),'$(v)=$($(v))')
STAMP.settings = @mkdir -p $(@D) && $(settings) | cmp -s - $@ || \
	{ $(settings) >$@.tmp && mv $@.tmp $@; }

# OBJTOP is where clean deletes things, so it must be a directory of the
# build's own: never the tree, a directory of the tree's, or one that holds
# the tree.
objtop := $(abspath $(OBJTOP))
ifneq ($(words $(OBJTOP)),1)
$(error OBJTOP '$(OBJTOP)' is empty or holds a space; make cannot work under such a path: name another directory)
endif
ifneq ($(filter $(objtop) $(objtop:%/=%)/%,$(SRCTOP)),)
$(error OBJTOP '$(OBJTOP)' is the source tree or holds it; name a directory of the build's own, such as obj)
endif
ifneq ($(filter $(SRCDIRS:%=$(SRCTOP)/%) $(SRCDIRS:%=$(SRCTOP)/%/%),$(objtop)),)
$(error OBJTOP '$(OBJTOP)' is a source directory of the tree; name a directory of the build's own, such as obj)
endif

# Fail at once, in one line, when a tool is missing; tools/install-deps
# fetches Debian's when run as root.
ifeq ($(filter clean uninstall,$(MAKECMDGOALS)),)
MISSING := $(shell $(SRCTOP)/tools/install-deps --need $(NEEDS))
ifneq ($(MISSING),)
$(error $(MISSING))
endif
endif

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
# The library's and the prover's flags are their own: one given on the
# command line would replace them unseen (the environment's are ignored).
$(foreach v,CXXFLAGS CFLAGS,$(if $(filter command%,$(origin $(v))),\
	$(error $(v) is not a setting of libpelk's: give the library's compiler more flags with EXTRA_CXXFLAGS)))
TOOLCHAIN     ?= gcc
CROSS_COMPILE ?= powerpc-linux-gnu-
# The compiler TOOLCHAIN=clang calls, told the target itself: clang is a
# cross compiler already, so CROSS_COMPILE names only the binutils for it.
CLANG         ?= clang++

# The tree's own directories: no output may go into them.
SRCDIRS = .ci .git common lib mk sys tests tools

# Where the debugging information says the sources and builds were.
SRC_ALIAS = /usr/src
OBJ_ALIAS = /usr/obj

# The exported name of a routine is this prefix put before its own.
EXPORT_PREFIX = pelkns_

OBJCOPY = $(CROSS_COMPILE)objcopy
AR      = $(CROSS_COMPILE)ar
# What ar indexes is ELF32 big-endian PowerPC, and it is told so: else it
# first asks every linker plug-in installed whether an object is its own,
# and loading LLVM's takes it some 0.2 s of processor time an archive.
AR_TARGET = --target=elf32-powerpc
NM      = $(CROSS_COMPILE)nm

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
# rebuilt then, as after a change of source, and never half-written.  A
# makefile gives its stamp the prerequisites $(call stale,STAMP), which are
# none while the stamp is current, so that make -n and -q see what is so.
settings = printf '%s\n' $(foreach v,$(SETTINGS),'$(v)=$($(v))')
stale = $(shell $(settings) | cmp -s - $1 || echo FORCE)
STAMP.settings = @mkdir -p $(@D) && $(settings) | cmp -s - $@ || \
	{ $(settings) >$@.tmp && mv $@.tmp $@; }

# Every path the user may give.  Each is refused, in one line that names
# it, when make or the shell would read a character of it as syntax, and is
# otherwise taken from the directory where the user ran make (PWD, which
# make -C leaves as it was).  A path setting added to the build joins this
# list, and every makefile hands the list on to the makefiles it runs.
PATH_SETTINGS = OBJTOP DESTDIR PREFIX $(INSTALL_DIRS) CROSS_COMPILE CLANG OBJECT
RUN_FROM := $(if $(filter /%,$(firstword $(PWD))),$(PWD),$(CURDIR))
given := $(foreach v,$(PATH_SETTINGS),$(if $(filter command% environment%,$(origin $v)),$v))
typed = $(if $(filter $1,$(given)),$(value $1),$($1))
from_run = $(if $(filter /%,$1),$1,$(RUN_FROM)/$1)
resolve = $(if $(strip $1),$(abspath $(call from_run,$1))$(if $(filter %/,$1),/))
quote = '$(subst ','\'',$1)'

objtop := $(call resolve,$(OBJTOP))
PATH_CHECK := $(shell $(call quote,$(SRCTOP)/mk/check-paths) $(call quote,$(SRCTOP)) \
	$(call quote,$(RUN_FROM)) $(call quote,$(objtop)) $(call quote,$(SRCDIRS)) \
	$(foreach v,$(PATH_SETTINGS),$v $(call quote,$(call typed,$v))))
ifneq ($(PATH_CHECK),ok)
$(error $(or $(PATH_CHECK),mk/check-paths could not check the paths))
endif
override OBJTOP := $(objtop)
$(foreach v,$(filter-out OBJTOP CROSS_COMPILE CLANG,$(given)),$(eval override $v := $(call resolve,$($v))))
ifneq ($(findstring /,$(CROSS_COMPILE)),)
override CROSS_COMPILE := $(call resolve,$(CROSS_COMPILE))
endif
ifneq ($(findstring /,$(CLANG)),)
override CLANG := $(call resolve,$(CLANG))
endif
PASS_PATHS = $(foreach v,$(sort OBJTOP $(given)),$v=$($v))

# The library's version, MAJOR.MINOR.PATCH, read from the three macros of
# the public header, which is where it is set: what the pkg-config file, the
# CMake package and the release's name say cannot differ from what a
# program sees.  Read once the tree's path is known to be safe to quote.
VERSION_PARTS := $(shell sed -n 's/^\#define PELK_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9][0-9]*\)$$/\2/p' \
	$(call quote,$(SRCTOP)/lib/libpelk/pelk.h))
override VERSION := $(subst $() ,.,$(strip $(VERSION_PARTS)))
ifneq ($(words $(VERSION_PARTS)),3)
$(error lib/libpelk/pelk.h gives no version MAJOR.MINOR.PATCH, but '$(VERSION)')
endif

# make's one-letter flags, such as n for -n.
MAKE_LETTERS := $(filter-out -% %=%,$(firstword $(MAKEFLAGS)))

# Goals run in the order given, one after another: clean before all, all
# before install.
ifneq ($(word 2,$(MAKECMDGOALS)),)
.NOTPARALLEL:
endif

# make -i would hide a failing check behind make's own exit status 0.
ifneq ($(findstring i,$(MAKE_LETTERS)),)
ifneq ($(filter check bench prove prove-object,$(MAKECMDGOALS)),)
$(error make -i would report success whatever a check says: run make $(filter check bench prove prove-object,$(MAKECMDGOALS)) without -i)
endif
endif

# Fail at once, in one line, when a tool is missing; tools/install-deps
# fetches Debian's when run as root.  Only a build runs tools: goals that
# build nothing, and make -n, -q and -t, never look for them, let alone
# install them.
NO_TOOLS_GOALS = clean install uninstall
ifneq ($(filter-out $(NO_TOOLS_GOALS),$(or $(MAKECMDGOALS),all)),)
ifeq ($(findstring n,$(MAKE_LETTERS))$(findstring q,$(MAKE_LETTERS))$(findstring t,$(MAKE_LETTERS)),)
MISSING := $(shell $(call quote,$(SRCTOP)/tools/install-deps) --need $(NEEDS))
ifneq ($(MISSING),)
$(error $(MISSING))
endif
endif
endif

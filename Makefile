# SPDX-License-Identifier: MIT
# libpelk.  `make` builds the library, proving each object's machine code
# before it archives it (PROVE=no archives it unproven), `make check` runs
# every test,
# `make prove` proves the routine's source, `make prove-object [OBJECT=FILE]`
# its machine code, `make bench` counts what a call costs, `make
# proven-builds` writes the table of which compilers and flags build a
# proven library (docs/proven-builds.md), `make install`
# installs what was built and `make uninstall` removes it, `make dist` writes
# the release's tarball.  OBJTOP, DESTDIR, PREFIX and the GNU directories
# (prefix, libdir, ...), TOOLCHAIN, CLANG, CROSS_COMPILE, EXTRA_CXXFLAGS and
# PROVE are described in README.md.

# make splits every path at its spaces, so it cannot work under such a path.
ifneq ($(words $(CURDIR)),1)
$(error the source tree '$(CURDIR)' is under a path with a space; make cannot work there: clone it elsewhere)
endif

SRCTOP := $(CURDIR)
NEEDS =
include mk/config.mk
MAKEFLAGS += --no-print-directory

# Goals run one after another, in the order given: each makefile below runs
# in parallel within itself, but two of them must never build the same
# outputs at once.
.NOTPARALLEL:

# The makefiles below run in their own directories: each is handed every
# path the user gave, resolved from where make ran (mk/config.mk).
all install uninstall:
	$(MAKE) -C lib/libpelk $(PASS_PATHS) $@

check bench prove mutate:
	$(MAKE) -C tests $(PASS_PATHS) $@

prove-object:
	$(MAKE) -C tests $(PASS_PATHS) $@

# The table of proven builds, docs/proven-builds.md: each toolchain and
# flags of tests/proven-builds.list built, proven and tested.  It takes
# minutes, so make check only holds the table to the list.  make -jN runs N
# builds at once; without a number, as many as the processors it may use.
JOBS = $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS)))
proven-builds:
	$(SRCTOP)/tests/proven-builds$(if $(JOBS), -j $(JOBS))

# The release: the files git tracks, as they are in the tree, under
# libpelk-VERSION/.  Sorted, with one owner, modes from the executable bit
# alone and the time of the last commit, so that the same files give the
# same bytes; tar and gzip take no options from the environment.
DIST     = libpelk-$(VERSION)
DISTFILE = $(OBJTOP)/$(DIST).tar.gz
# git may be missing, or refuse a tree another user owns: what it lists is
# taken only when it says so, and lists something.
NO_GIT = make dist ships the files git tracks, and git could not list them
dist:
	@test -e .git || { echo "$(NO_GIT): run it in a git checkout" >&2; exit 1; }
	mkdir -p $(OBJTOP)
	@git ls-files -z >$(DISTFILE:.gz=.list) 2>/dev/null && test -s $(DISTFILE:.gz=.list) && \
		git log -1 --format=%ct >$(DISTFILE:.gz=.time) 2>/dev/null && test -s $(DISTFILE:.gz=.time) || \
		{ rm -f $(DISTFILE:.gz=.list) $(DISTFILE:.gz=.time); \
		echo "$(NO_GIT): run it in a git checkout of your own, with git installed" >&2; exit 1; }
	env -u TAR_OPTIONS tar --null -T $(DISTFILE:.gz=.list) --sort=name --format=ustar \
		--owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
		--mtime=@$$(cat $(DISTFILE:.gz=.time)) --transform='s|^|$(DIST)/|' -cf $(DISTFILE:.gz=.tmp)
	env -u GZIP gzip -n9 <$(DISTFILE:.gz=.tmp) >$(DISTFILE).tmp
	rm $(DISTFILE:.gz=.tmp) $(DISTFILE:.gz=.list) $(DISTFILE:.gz=.time)
	mv $(DISTFILE).tmp $(DISTFILE)

clean:
	rm -f $(DISTFILE) $(DISTFILE).tmp $(DISTFILE:.gz=.tmp) $(DISTFILE:.gz=.list) $(DISTFILE:.gz=.time)
	$(MAKE) -C lib/libpelk $(PASS_PATHS) $@
	$(MAKE) -C tests $(PASS_PATHS) $@
	$(MAKE) -C tools/prove-object $(PASS_PATHS) $@
	$(MAKE) -C tools/ppc $(PASS_PATHS) $@
	rmdir $(OBJTOP) 2>/dev/null || true

.PHONY: all install uninstall check bench prove mutate prove-object proven-builds dist clean

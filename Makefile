# libpelk.  `make` builds the library, `make check` runs every test,
# `make prove` proves the routine's source, `make prove-object [OBJECT=FILE]`
# its machine code, `make bench` counts what a call costs, `make install`
# installs what was built and `make uninstall` removes it.  OBJTOP, PREFIX,
# DESTDIR, TOOLCHAIN and CROSS_COMPILE are described in README.md.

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

check bench prove:
	$(MAKE) -C tests $(PASS_PATHS) $@

prove-object:
	$(MAKE) -C tests $(PASS_PATHS) $@

clean:
	$(MAKE) -C lib/libpelk $(PASS_PATHS) $@
	$(MAKE) -C tests $(PASS_PATHS) $@
	$(MAKE) -C tools/prove-object $(PASS_PATHS) $@
	rmdir $(OBJTOP) 2>/dev/null || true

.PHONY: all install uninstall check bench prove prove-object clean

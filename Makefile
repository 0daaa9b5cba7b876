# libpelk.  `make` builds the library, `make check` runs every test,
# `make bench` counts what a call costs, `make install` installs it,
# `make prove-object [OBJECT=FILE]` proves the machine code.  OBJTOP, PREFIX,
# DESTDIR, TOOLCHAIN and CROSS_COMPILE are described in README.md.

OBJTOP ?= obj
MAKEFLAGS += --no-print-directory

# The makefiles below run in their own directories: hand them an absolute
# OBJTOP, whatever the user wrote.
SUB = OBJTOP=$(abspath $(OBJTOP))

all install:
	$(MAKE) -C lib/libpelk $(SUB) $@

check bench:
	$(MAKE) -C tests $(SUB) $@

prove-object:
	$(MAKE) -C tests $(SUB) $@ $(if $(OBJECT),OBJECT=$(abspath $(OBJECT)))

# Only what the build made goes, so OBJTOP may name a directory of the user's.
clean:
	$(MAKE) -C lib/libpelk $(SUB) $@
	$(MAKE) -C tests $(SUB) $@
	$(MAKE) -C tools/prove-object $(SUB) $@
	rmdir $(OBJTOP)/lib $(OBJTOP)/tools $(OBJTOP) 2>/dev/null || true

.PHONY: all install check bench prove-object clean

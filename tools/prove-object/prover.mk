# SPDX-License-Identifier: MIT
# Where the prover of the machine code is built, with what its proof rests
# on: the list of forms whose semantics agree with the target, the runner
# and results that list comes from, and describe-object, through which
# tests/check-object reads the object.  tools/prove-object/Makefile
# makes them all; the library's build proves each object with them and the
# tests try them, each naming them from here.
PROVER_DIR = $(OBJTOP)/tools/prove-object
PROVER     = $(PROVER_DIR)/prove-object
TRUSTED    = $(PROVER_DIR)/trusted-forms
RUNNER     = $(PROVER_DIR)/semantics-runner.ppc
SEMANTICS  = $(PROVER_DIR)/semantics-results
DESCRIBE   = $(PROVER_DIR)/describe-object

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

# The processor the build names, as the last -mcpu of the library's flags
# and EXTRA_CXXFLAGS gives it: the prover refuses a form that not every
# 32-bit PowerPC has unless that processor has it, and says which one its
# verdict holds for.  Empty when the build names none.
BUILD_CPU = $(patsubst -mcpu=%,%,$(lastword $(filter -mcpu=%,$(LIB_CXXFLAGS) $(EXTRA_CXXFLAGS))))

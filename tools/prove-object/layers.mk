# SPDX-License-Identifier: MIT
# The prover's parts in layers, the lowest first (docs/machine-code-proof.md
# draws them).  A part is its header, its source or both.  Each includes
# the headers of tools/ppc, of the layers below its own and of the parts
# before it in its own layer, never one of a part after it: so no two parts
# include each other, however indirectly.  make check holds every file of
# the prover to it (tests/check-layers).
PROVER_LAYERS = properties contract paths loops proof programs
# What is proven, and what it is read from and asked of.
PROVER_properties = properties solver cfg debuginfo cpus
# What the routine owes, as obligations on a path's state.
PROVER_contract   = contract dwarf-expr debug-checks cfi lines variables
# The paths, each word run by step; a loop met is the summariser's.
PROVER_paths      = explore
# A loop's summary; a failure's counterexample, replayed through step.
PROVER_loops      = invariants counterexample
# The proof and the tool's other modes.
PROVER_proof      = check prove compare patch
PROVER_programs   = main cross-check-test solver-test time-rule-test semantics-flaws
PROVER_PARTS = $(foreach l,$(PROVER_LAYERS),$(PROVER_$l))

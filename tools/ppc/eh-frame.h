/* SPDX-License-Identifier: MIT */
// The ranges of an .eh_frame section's FDEs, each CIE's pointer encoding
// applied to its FDEs' starts and lengths, the entries walked with libdw
// (dwarf_next_cfi).  describe-object lists them for check-object; the
// prover holds them to the routine.
#ifndef PPC_EH_FRAME_H
#define PPC_EH_FRAME_H

#include <libelf.h>

#include <cstdint>
#include <map>
#include <vector>

struct FdeRange {
	uint64_t start, end; // [start, end)
};

// The FDEs of D, an .eh_frame at address 0 in a file of identification
// IDENT.  RELOCATED gives, for an offset into D, the value S + A that a
// relocation puts in the field there; a start without one is the field's
// contents, from its own offset when pc-relative.  An FDE whose encoding
// cannot be read is left out.
std::vector<FdeRange> fde_ranges(
	const unsigned char *ident, Elf_Data *d, const std::map<uint64_t, uint64_t> &relocated = {});

#endif

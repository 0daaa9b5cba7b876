/* SPDX-License-Identifier: MIT */
#include "eh-frame.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <gelf.h>

namespace {

// A value of DWARF pointer encoding ENC's format at P, in byte order MSB;
// false when the encoding is not one of fixed size.
bool read_encoded(
	const uint8_t *p, const uint8_t *end, unsigned enc, unsigned addr_size, bool msb, uint64_t &v)
{
	unsigned size;
	bool sign = false;
	// The low four bits give the format. The bits above say what the value is relative to, which
	// is left to the caller.
	switch (enc & 0x0f) {
	case DW_EH_PE_absptr: size = addr_size; break;
	case DW_EH_PE_udata2: size = 2; break;
	case DW_EH_PE_udata4: size = 4; break;
	case DW_EH_PE_udata8: size = 8; break;
	case DW_EH_PE_sdata2: size = 2, sign = true; break;
	case DW_EH_PE_sdata4: size = 4, sign = true; break;
	case DW_EH_PE_sdata8: size = 8, sign = true; break;
	default: return false;
	}
	if (end - p < ptrdiff_t(size))
		return false;
	v = 0;
	// The top byte is taken first, from the front or the back by byte order: big-endian 00 00 01
	// 20 gives 0x120.
	for (unsigned i = 0; i < size; i++)
		v |= uint64_t(p[msb ? i : size - 1 - i]) << (8 * (size - 1 - i));
	// Widens a negative value to 64 bits, so that adding it to an offset subtracts: sdata2 0xfff0
	// becomes 0xfffffffffffffff0.
	if (sign && size < 8 && (v >> (8 * size - 1)) & 1)
		v |= ~uint64_t(0) << (8 * size);
	return true;
}

// The FDE pointer encoding a CIE's augmentation names, absptr without one.
unsigned fde_encoding(const Dwarf_CIE &cie, unsigned addr_size, bool msb)
{
	const char *aug = cie.augmentation;
	const uint8_t *p = cie.augmentation_data, *end = p + cie.augmentation_data_size;
	if (!aug || aug[0] != 'z')
		return DW_EH_PE_absptr;
	// The letters after 'z' tell in order what the data holds, so whatever precedes R's byte must
	// be stepped over exactly: one byte for L, an encoding byte and a pointer for P, nothing for
	// S. An unknown letter has no known length, so the walk gives up.
	for (const char *a = aug + 1; *a && p < end; a++) {
		if (*a == 'R')
			return *p;
		if (*a == 'L')
			p++;
		else if (*a == 'P') {
			uint64_t skip;
			unsigned enc = *p++;
			if (!read_encoded(p, end, enc, addr_size, msb, skip))
				return DW_EH_PE_omit;
			p += (enc & 0x0f) == DW_EH_PE_absptr ? addr_size : 1u << ((enc & 0x07) - 1);
		} else if (*a != 'S')
			return DW_EH_PE_omit;
	}
	return DW_EH_PE_absptr;
}

} // namespace

std::vector<FdeRange> fde_ranges(
	const unsigned char *ident, Elf_Data *d, const std::map<uint64_t, uint64_t> &relocated)
{
	std::vector<FdeRange> out;
	if (!d || !d->d_buf)
		return out;
	bool msb = ident[EI_DATA] == ELFDATA2MSB;
	unsigned addr_size = ident[EI_CLASS] == ELFCLASS64 ? 8 : 4;
	const uint8_t *base = static_cast<const uint8_t *>(d->d_buf);
	std::map<Dwarf_Off, Dwarf_CIE> cies;
	Dwarf_Off off = 0, next;
	Dwarf_CFI_Entry e;
	// An FDE is read by the encoding of its CIE, found by offset among those already met; one
	// whose CIE has not come before it is left out.
	while (dwarf_next_cfi(ident, d, true, off, &next, &e) == 0) {
		if (dwarf_cfi_cie_p(&e))
			cies[off] = e.cie;
		else if (cies.count(e.fde.CIE_pointer)) {
			unsigned enc = fde_encoding(cies[e.fde.CIE_pointer], addr_size, msb);
			uint64_t start, range;
			uint64_t at = uint64_t(e.fde.start - base);
			unsigned size =
				(enc & 0x0f) == DW_EH_PE_absptr ? addr_size : 1u << ((enc & 0x07) - 1);
			// The length follows the start in the same format, but is a plain count, relative to
			// nothing.
			if (enc != DW_EH_PE_omit &&
				read_encoded(e.fde.start, e.fde.end, enc, addr_size, msb, start) &&
				read_encoded(
					e.fde.start + size, e.fde.end, enc & 0x0f, addr_size, msb, range)) {
				auto r = relocated.find(at);
				if (r != relocated.end())
					start = r->second;
				else if ((enc & 0x70) == DW_EH_PE_pcrel)
					start += at;
				// A 32-bit sum wraps: udata4 0xffffffe4 at offset 0x1c gives 0x100000000, cut to
				// 0.
				if (addr_size == 4)
					start &= 0xffffffff;
				out.push_back({start, start + range});
			}
		}
		if (next == Dwarf_Off(-1))
			break;
		off = next;
	}
	return out;
}

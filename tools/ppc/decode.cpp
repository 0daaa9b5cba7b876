/* SPDX-License-Identifier: MIT */
// Capstone decides what an instruction is; the form table then says what
// it does.  Capstone 4 prints PowerPC's simplified mnemonics (beqlr, mr,
// srwi) and drops the operands they imply, so the prover takes the operand
// fields from the word by the form's layout, and requires capstone's name
// and the form's fixed bits to agree.
#include "decode.h"
#include "hex.h"

#include <capstone/capstone.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Capstone's handle, and the instructions it decodes: each freed once, so
// neither is copied.
struct Capstone {
	csh h = 0;
	Capstone()
	{
		if (cs_open(CS_ARCH_PPC, cs_mode(CS_MODE_32 | CS_MODE_BIG_ENDIAN), &h) != CS_ERR_OK)
			throw std::runtime_error("capstone: cannot open PowerPC big-endian");
	}
	~Capstone() { cs_close(&h); }
	Capstone(const Capstone &) = delete;
	Capstone &operator=(const Capstone &) = delete;
};

struct Decoded {
	cs_insn *insn = nullptr;
	size_t count = 0;
	Decoded() = default;
	~Decoded() { cs_free(insn, count); }
	Decoded(const Decoded &) = delete;
	Decoded &operator=(const Decoded &) = delete;
};

Capstone &capstone()
{
	static Capstone cs;
	return cs;
}

} // namespace

Insn decode_word(uint32_t word, uint32_t addr)
{
	Insn in{addr, word, nullptr, ".long 0x" + hex8(word)};
	const uint8_t bytes[4] = {
		uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
	Decoded d;
	d.count = cs_disasm(capstone().h, bytes, 4, addr, 1, &d.insn);
	if (d.count != 1)
		return in;
	const cs_insn *ci = d.insn;
	std::string name = cs_insn_name(capstone().h, ci->id);
	in.text = std::string(ci->mnemonic) + (ci->op_str[0] ? " " : "") + ci->op_str;
	for (const Form &f : forms())
		if ((word & f.mask) == f.match && f.valid(word) &&
			std::find(f.cs_ids.begin(), f.cs_ids.end(), name) != f.cs_ids.end()) {
			in.form = &f;
			break;
		}
	return in;
}

std::vector<Insn> decode(const std::vector<uint8_t> &code, uint32_t base)
{
	std::vector<Insn> out;
	for (size_t i = 0; i + 4 <= code.size(); i += 4) {
		uint32_t w = uint32_t(code[i]) << 24 | code[i + 1] << 16 | code[i + 2] << 8 | code[i + 3];
		out.push_back(decode_word(w, base + uint32_t(i)));
	}
	return out;
}

#include "insn.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

uint32_t reg(const State &s, unsigned r)
{
	return r >= PPC_REG_R0 && r <= PPC_REG_R31 ? s.gpr[r - PPC_REG_R0] : 0;
}

// An address operand: a register names its value, except r0, which names 0
// in that place; capstone may also give the 0 as an immediate.
uint32_t base(const State &s, const cs_ppc_op &op)
{
	if (op.type == PPC_OP_IMM)
		return static_cast<uint32_t>(op.imm);
	return op.reg == PPC_REG_R0 ? 0 : reg(s, op.reg);
}

bool starts(const char *s, const char *prefix)
{
	return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Every load and store mnemonic begins with l or st, bar the few "l"
// arithmetic aliases; cache-block and external-control operations reach
// memory too.
bool is_memory(const char *m)
{
	if (m[0] == 'l')
		return std::strcmp(m, "li") != 0 && std::strcmp(m, "lis") != 0 &&
		    std::strcmp(m, "la") != 0;
	return starts(m, "st") || starts(m, "dcb") || starts(m, "icb") ||
	    starts(m, "ecowx") || starts(m, "eciwx") || starts(m, "tlb");
}

bool is_store(const char *m)
{
	return starts(m, "st") || starts(m, "dcbz") || starts(m, "dcba") || starts(m, "dcbi") ||
	    starts(m, "ecowx");
}

// Whether a conditional branch with these BO and BI fields is taken.
bool taken(unsigned bo, unsigned bi, const State &s)
{
	bool ctr_ok = (bo & 4) || (((s.ctr - 1) != 0) != ((bo & 2) != 0));
	bool cond_ok = (bo & 16) || (((s.cr >> (31 - bi)) & 1) == ((bo & 8) != 0));
	return ctr_ok && cond_ok;
}

}  // namespace

Decoder::Decoder()
{
	if (cs_open(CS_ARCH_PPC, cs_mode(CS_MODE_32 | CS_MODE_BIG_ENDIAN), &cs_) != CS_ERR_OK)
		throw std::runtime_error("capstone will not open for 32-bit PowerPC");
	cs_option(cs_, CS_OPT_DETAIL, CS_OPT_ON);
}

Decoder::~Decoder() { cs_close(&cs_); }

Effect Decoder::step(uint32_t word, const State &s) const
{
	Effect e;
	e.next = s.pc + 4;
	const uint8_t bytes[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8),
	    uint8_t(word)};
	cs_insn *insn = nullptr;
	if (cs_disasm(cs_, bytes, 4, s.pc, 1, &insn) != 1) {
		char hexword[24];
		std::snprintf(hexword, sizeof hexword, ".long 0x%08x", word);
		e.text = hexword;
		return e;
	}
	e.decoded = true;
	e.text = std::string(insn->mnemonic) + " " + insn->op_str;
	const cs_ppc &d = insn->detail->ppc;
	e.memory = is_memory(insn->mnemonic);
	e.store = e.memory && is_store(insn->mnemonic);
	e.byte_load = insn->id == PPC_INS_LBZ || insn->id == PPC_INS_LBZU ||
	    insn->id == PPC_INS_LBZX || insn->id == PPC_INS_LBZUX;
	for (unsigned i = 0; i < d.op_count; i++) {
		if (d.operands[i].type != PPC_OP_MEM)
			continue;
		// D-form: disp(rA), with r0 naming 0.
		const ppc_op_mem &m = d.operands[i].mem;
		e.address = (m.base == PPC_REG_R0 ? 0 : reg(s, m.base)) + static_cast<uint32_t>(m.disp);
		e.address_known = true;
	}
	if (e.memory && !e.address_known && d.op_count == 3 && d.operands[2].type == PPC_OP_REG) {
		// X-form: rT, rA, rB with the address rA + rB.
		e.address = base(s, d.operands[1]) + reg(s, d.operands[2].reg);
		e.address_known = true;
	}
	cs_free(insn, 1);

	// Branches, from the fields of the word itself.
	unsigned primary = word >> 26, xo = (word >> 1) & 0x3ff;
	unsigned bo = (word >> 21) & 31, bi = (word >> 16) & 31;
	bool absolute = word & 2;
	e.links = word & 1;
	if (primary == 18) {
		uint32_t li = word & 0x03fffffc;
		if (li & 0x02000000)
			li |= 0xfc000000;
		e.next = (absolute ? 0 : s.pc) + li;
	} else if (primary == 16) {
		uint32_t bd = word & 0xfffc;
		if (bd & 0x8000)
			bd |= 0xffff0000;
		if (taken(bo, bi, s))
			e.next = (absolute ? 0 : s.pc) + bd;
	} else if (primary == 19 && (xo == 16 || xo == 528)) {
		// bcctr cannot count CTR down; the word would be invalid.
		if (taken(xo == 528 ? bo | 4 : bo, bi, s))
			e.next = (xo == 16 ? s.lr : s.ctr) & ~3u;
	} else {
		e.links = false;
		// sc; twi; tw; rfi and its kin.
		e.system = primary == 17 || primary == 3 || (primary == 31 && xo == 4) ||
		    (primary == 19 && (xo == 50 || xo == 51 || xo == 18));
	}
	return e;
}

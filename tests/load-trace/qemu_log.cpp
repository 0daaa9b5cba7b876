/* SPDX-License-Identifier: MIT */
#include "qemu_log.h"

#include "hex.h"

#include <cstring>
#include <stdexcept>

namespace {

// The hex number at p, kept to its low 32 bits: qemu prints the 32-bit
// CPU's registers 64 bits wide.  Moves p past it; false when none is there.
bool hex(const char *&p, uint32_t &v)
{
	while (*p == ' ')
		p++;
	uint64_t n = 0;
	const char *start = p;
	for (int d; (d = hex_digit(*p)) >= 0; p++)
		n = n << 4 | static_cast<unsigned>(d);
	v = static_cast<uint32_t>(n);
	return p != start;
}

// The value after LABEL in the line, e.g. "LR" in "NIP 1000fca0   LR ...".
bool field(const std::string &line, const char *label, uint32_t &v)
{
	std::string want = std::string(label) + " ";
	size_t at = line.rfind(want, 0) == 0 ? 0 : line.find(" " + want);
	if (at == std::string::npos)
		return false;
	const char *p = line.c_str() + at + (at ? 1 : 0) + want.size();
	return hex(p, v);
}

} // namespace

QemuLog::QemuLog(const std::string &path) : in_(path)
{
	if (!in_)
		throw std::runtime_error(path + ": cannot read");
}

bool QemuLog::read()
{
	if (!std::getline(in_, line_))
		return false;
	lineno_++;
	return true;
}

bool QemuLog::next(Logged &s)
{
	while (!pending_) {
		if (!read())
			return false;
		pending_ = line_.rfind("Trace ", 0) == 0;
	}
	pending_ = false;
	unsigned long start = lineno_;
	auto lacks = [&](const char *what) {
		return std::runtime_error(
			"trace line " + std::to_string(start) + ": a record without " + what);
	};
	// The program counter is the second field of "[.../PC/...]".
	size_t slash = line_.find('/');
	const char *p = slash == std::string::npos ? "" : line_.c_str() + slash + 1;
	if (!hex(p, s.pc) || *p != '/')
		throw lacks("a program counter");

	unsigned have = 0; // one bit for each of NIP, GPR00 .. GPR28, CR
	while (have != 0x3ff) {
		if (!read() || line_.rfind("Trace ", 0) == 0)
			throw lacks("every register");
		uint32_t nip;
		if (line_.rfind("NIP ", 0) == 0) {
			if (!field(line_, "NIP", nip) || nip != s.pc || !field(line_, "LR", s[LR]) ||
				!field(line_, "CTR", s[CTR]) || !field(line_, "XER", s[XER]))
				throw lacks("NIP, LR, CTR and XER");
			have |= 1;
		} else if (line_.rfind("GPR", 0) == 0) {
			unsigned first = std::strtoul(line_.c_str() + 3, nullptr, 10);
			const char *q = line_.c_str() + 5;
			if (first > 28 || first % 4)
				throw lacks("GPRs in rows of four");
			for (unsigned i = 0; i < 4; i++)
				if (!hex(q, s.r(first + i)))
					throw lacks("four GPRs to a row");
			have |= 2u << (first / 4);
		} else if (line_.rfind("CR ", 0) == 0) {
			const char *q = line_.c_str() + 3;
			uint32_t cr;
			if (!hex(q, cr))
				throw lacks("CR");
			s.set_cr(cr);
			have |= 0x200;
		}
	}
	return true;
}

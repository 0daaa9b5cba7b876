/* SPDX-License-Identifier: MIT */
#include "trace.h"

#include <cstdio>

#include "abi.h"
#include "hex.h"

namespace {

// An address or a register, all eight digits.
std::string word(uint32_t v) { return "0x" + hex8(v); }

// What the ABI has the callee give back as it found it (callee_saved,
// CR_KEPT).  The return itself changes none of them, so the state logged
// just before it is the state the caller sees.
std::string clobbered(const Regs &entry, const Regs &last)
{
	std::string what;
	for (unsigned r = 0; r < 32; r++) {
		if (!callee_saved(r) || entry.r(r) == last.r(r))
			continue;
		what += " r" + std::to_string(r) + " " + word(entry.r(r)) + " -> " + word(last.r(r));
	}
	if ((entry.cr() & CR_KEPT) != (last.cr() & CR_KEPT))
		what += " cr2-cr4 " + word(entry.cr() & CR_KEPT) + " -> " + word(last.cr() & CR_KEPT);
	return what.empty() ? what : what.substr(1);
}

} // namespace

Trace cut(QemuLog &log, Stepper &routine, uint32_t entry)
{
	Trace t;
	Call *call = nullptr;
	uint32_t expected = 0;
	bool lost = false; // the call ran a word that cannot be followed
	Logged s, last;
	bool have = log.next(s);
	while (have) {
		// The rest of a lost call, up to the next entry, is its own and
		// not "outside": its failure then names the word that lost it.
		if (call && lost) {
			if (s.pc != entry) {
				have = log.next(s);
				continue;
			}
			call = nullptr;
			lost = false;
		}
		if (call && s.pc != expected) {
			call->escape = "stopped at " + word(last.pc) +
				", by a fault or a jump out of sight, "
				"and the trace goes on at " +
				word(s.pc);
			call = nullptr;
		}
		if (!call) {
			if (s.pc != entry) {
				if (t.outside++ == 0)
					t.first_outside = s.pc;
				have = log.next(s);
				continue;
			}
			t.calls.emplace_back();
			call = &t.calls.back();
			call->entry = s;
		}
		Effect e = routine.step(s);
		if (e.memory)
			call->accesses.push_back(e);
		last = s;
		have = log.next(s);
		// A branch and link within the routine, as position-independent
		// code takes its own address, leaves nothing unseen.
		if (!e.known) {
			call->escape = "ran " + e.text + " at " + word(last.pc) +
				", a word the decoder does not know or cannot follow";
			lost = true;
		} else if (e.links && !routine.contains(e.next)) {
			call->escape = "ran " + e.text + " at " + word(last.pc);
			call = nullptr;
		} else if (routine.contains(e.next)) {
			expected = e.next;
		} else if (e.next == (call->entry[LR] & ~3u)) {
			call->returned = true;
			call->clobbered = clobbered(call->entry, last);
			call = nullptr;
		} else {
			call->escape = "left the routine for " + word(e.next) + " by " + e.text + " at " +
				word(last.pc);
			call = nullptr;
		}
	}
	if (call && !lost)
		call->escape = "the trace ends inside it, after " + word(last.pc);
	return t;
}

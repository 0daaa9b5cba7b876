/* SPDX-License-Identifier: MIT */
// The trace cut into the calls of the routine: for each call, its state at
// entry, every memory access it made, and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qemu_log.h"
#include "step.h"

struct Call {
	Regs entry;
	std::vector<Effect> accesses; // loads and stores, in the order made
	bool returned = false; // came back to the caller's LR
	std::string escape; // how it ended otherwise
	std::string clobbered; // the callee-saved registers it changed
};

struct Trace {
	std::vector<Call> calls;
	unsigned long outside = 0; // instructions traced outside any call
	uint32_t first_outside = 0;
};

// Reads the whole log.  Every call must begin at the routine's ENTRY;
// within one, each instruction must follow from the one before.
Trace cut(QemuLog &log, Stepper &routine, uint32_t entry);

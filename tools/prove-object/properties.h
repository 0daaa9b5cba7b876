/* SPDX-License-Identifier: MIT */
// What the proof proves of the routine, property by property, and a
// failure of one: the lowest layer of the prover, which every other part
// names its findings by.
#ifndef PROVE_OBJECT_PROPERTIES_H
#define PROVE_OBJECT_PROPERTIES_H

#include <cstdint>
#include <string>
#include <vector>

// The properties, in the order they are reported.  A failure is recorded
// under one of these or not at all: a name is spelt once, in the table
// behind property_name().
enum class Property : unsigned {
	// 1. returns the contract's count to its caller, in time linear in the bytes read
	ReturnsToCaller,
	Count,
	TimeBound,
	// 2. reads only the caller's bytes, one at a time, in order, each once
	ReadsInBounds,
	ByteLoadsOnly,
	ReadsInOrder,
	ReadsUpToCount,
	NoStores,
	// 3. the calling convention
	AbiPreserved,
	FixedRegisters,
	SpecialRegisters,
	NoCalls,
	// 4. only its own, known code
	OwnCode,
	KnownInstructions,
	ResolvedBranches,
	NoCodeRelocations,
	// 5. what the unwinding table and the debugging information say
	UnwindCfa,
	UnwindReturnAddress,
	UnwindSavedRegisters,
	UnwindCoversRoutine,
	LineTable,
	VariableLocations,
};
constexpr unsigned NPROPERTIES = unsigned(Property::VariableLocations) + 1;

// Its name as printed; for a value outside the enum, std::logic_error.
const char *property_name(Property);

// An input the solver chose on which a property fails, and what running
// it on numerals showed.
struct Counterexample {
	enum Shown {
		None, // no counterexample: the solver gave up, or the failure needs no input
		Run, // a run of it shows the failure
		NotSeen, // a run fails the property, but no run on the target shows it
		NotRunToEnd, // the run was cut at its limit of instructions
		TooLarge, // too large to run
		SymbolicOnly, // no input the solver gave fails when run
	} shown = None;
	// The input, but for SymbolicOnly (where page_offset and maxlen are
	// those of the first tried, if any was) and TooLarge (no bytes, only
	// their number).
	uint32_t page_offset = 0, maxlen = 0;
	uint64_t length = 0;
	std::vector<uint8_t> bytes;
	bool tried = false; // for SymbolicOnly: whether any input was run
	uint64_t run_limit = 0; // for NotRunToEnd: the instructions it was given
};
// Its "counterexample: ..." line, which names PROPERTY where it says why
// no run shows it; empty for None.
std::string counterexample_line(const Counterexample &, Property);
// Its kind as a record names it: "run", "not-seen", ...
const char *shown_name(Counterexample::Shown);

struct Failure {
	Property property;
	std::string why;
	Counterexample counterexample;
};

#endif

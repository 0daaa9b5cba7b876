/* SPDX-License-Identifier: MIT */
// What the proof proves of the routine, property by property, and a
// failure of one: the lowest layer of the prover, which every other part
// names its findings by.
#ifndef PROVE_OBJECT_PROPERTIES_H
#define PROVE_OBJECT_PROPERTIES_H

#include <string>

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
struct Failure {
	Property property;
	std::string why;
	std::string counterexample; // a "counterexample: ..." line, or empty
};

#endif

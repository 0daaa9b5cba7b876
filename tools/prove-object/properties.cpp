/* SPDX-License-Identifier: MIT */
// The properties' names, and a counterexample's line; see properties.h.
#include "properties.h"
#include "hex.h"

#include <iterator>
#include <stdexcept>

namespace {

// Turns property and counterexample values into the text the prover prints and records. This table
// is indexed by a Property's numeric value, so its entries must keep the enum's order: two swapped
// names would still compile and mislabel both.
constexpr const char *NAMES[] = {
	"returns-to-caller",
	"count",
	"time-bound",
	"reads-in-bounds",
	"byte-loads-only",
	"reads-in-order",
	"reads-up-to-count",
	"no-stores",
	"abi-preserved",
	"fixed-registers",
	"special-registers",
	"no-calls",
	"own-code",
	"known-instructions",
	"resolved-branches",
	"no-code-relocations",
	"unwind-cfa",
	"unwind-return-address",
	"unwind-saved-registers",
	"unwind-covers-routine",
	"line-table",
	"variable-locations",
};
// Compares counts only, not order. NPROPERTIES is derived from VariableLocations, so an enumerator
// added after that one escapes this check until the constant changes too.
static_assert(std::size(NAMES) == NPROPERTIES, "one name per property");

} // namespace

const char *property_name(Property p)
{
	// With 22 names, Property(22) is the first value refused; without this the index below would
	// run past the table.
	if (unsigned(p) >= NPROPERTIES)
		throw std::logic_error("internal error: a failure recorded under property " +
			std::to_string(unsigned(p)) + ", which has no name");
	return NAMES[unsigned(p)];
}

const char *shown_name(Counterexample::Shown s)
{
	switch (s) {
	case Counterexample::None: return "none";
	case Counterexample::Run: return "run";
	case Counterexample::NotSeen: return "not-seen";
	case Counterexample::NotRunToEnd: return "not-run-to-end";
	case Counterexample::TooLarge: return "too-large";
	case Counterexample::SymbolicOnly: return "symbolic-only";
	}
	// Reached only by a value that is none of the enumerators.
	return "none";
}

std::string counterexample_line(const Counterexample &x, Property prop)
{
	// Looked up before the switch, so a property outside the enum throws whatever kind X is.
	std::string name = property_name(prop);
	std::string head =
		"page-offset 0x" + hex_digits(x.page_offset, 3) + " maxlen " + std::to_string(x.maxlen);
	std::string input = head + " bytes";
	for (uint8_t b : x.bytes) {
		input += " ";
		append_hex(input, b, 2);
	}
	switch (x.shown) {
	case Counterexample::None: return "";
	case Counterexample::Run: return "counterexample: " + input;
	case Counterexample::NotSeen: return "counterexample: not seen by a run (" + name + "): " + input;
	case Counterexample::NotRunToEnd:
		return "counterexample: not run to its end (" + name + "), within " +
			std::to_string(x.run_limit) + " instructions: " + input;
	case Counterexample::TooLarge:
		// This kind carries no bytes, so the length stands in for them.
		return "counterexample: too large to run: " + head + " length " + std::to_string(x.length);
	case Counterexample::SymbolicOnly:
		return "counterexample: symbolic only (" + name +
			"): no input the solver gave fails when run, " +
			"whatever the caller's other registers hold" +
			(x.tried ? ", the first being " + head : std::string());
	}
	return "";
}

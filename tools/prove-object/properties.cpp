/* SPDX-License-Identifier: MIT */
// The properties' names; see properties.h.
#include "properties.h"

#include <iterator>
#include <stdexcept>

namespace {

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
static_assert(std::size(NAMES) == NPROPERTIES, "one name per property");

} // namespace

const char *property_name(Property p)
{
	if (unsigned(p) >= NPROPERTIES)
		throw std::logic_error("internal error: a failure recorded under property " +
			std::to_string(unsigned(p)) + ", which has no name");
	return NAMES[unsigned(p)];
}

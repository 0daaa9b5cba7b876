/* SPDX-License-Identifier: MIT */
// Which processors have the forms that not every 32-bit PowerPC has; see
// cpus.h.
#include "cpus.h"

#include <map>
#include <set>

const char *const EVERY_CPU = "every 32-bit PowerPC";

namespace {

// For each such form, the -mcpu names, GCC's and clang's spellings both, of
// the processors known to have it.  A processor left out is refused, never
// guessed: of qemu's 440 models one runs isel and another traps on it, so
// the name 440 says too little.
const std::map<std::string, std::set<std::string>> HAVE = {
	// The e500 cores have isel from the first; POWER7 and later have it
	// from the architecture's version 2.06.
	{"isel",
		{"8540", "8548", "e500", "e500mc", "e500mc64", "e5500", "e6500", "power7", "power8", "power9",
			"power10", "pwr7", "pwr8", "pwr9", "pwr10"}},
};

} // namespace

std::string not_on(const Form &f, const std::string &cpu)
{
	if (!f.cpu)
		return "";
	auto it = HAVE.find(f.name);
	std::string name = f.name;
	if (cpu.empty())
		return name +
			" is not on every 32-bit PowerPC (the 750 traps on it), and the build "
			"names no CPU (-mcpu in EXTRA_CXXFLAGS, CPU= to make prove-object)";
	if (it == HAVE.end() || !it->second.count(cpu)) {
		std::string have;
		if (it != HAVE.end())
			for (const std::string &c : it->second)
				have += (have.empty() ? "" : " ") + c;
		return name + " is not on the CPU " + cpu + " as the prover knows it (it is on " +
			(have.empty() ? "none it knows" : have) + ")";
	}
	return "";
}

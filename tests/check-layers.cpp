// SPDX-License-Identifier: MIT
// check-layers DIR BELOW LAYER...: holds the parts of the tool in DIR to
// their layers.  Each LAYER is "NAME: PART PART ...", the lowest layer first;
// a part is DIR/PART.h, DIR/PART.cpp or both.  A file may include, in
// quotes, a header of BELOW (the layer under them all), its own part's
// header, or the header of a part before its own: of a lower layer, or
// listed before it in its own.  So no two parts include each other, however
// indirectly.  Every file of DIR must be some part's.  Prints one line per
// file that breaks this and exits 1; prints one line and exits 0 when none
// does.
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Part {
	std::string layer;
	size_t rank; // its place in the layers, counted from the lowest
};

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ends(const std::string &s, const std::string &end)
{
	return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The files of DIR whose names end in .h or .cpp.
std::vector<std::string> sources(const std::string &dir)
{
	std::vector<std::string> out;
	DIR *d = opendir(dir.c_str());
	if (!d)
		throw std::runtime_error(dir + ": cannot be read");
	for (dirent *e; (e = readdir(d));) {
		std::string n = e->d_name;
		if (ends(n, ".h") || ends(n, ".cpp"))
			out.push_back(n);
	}
	closedir(d);
	std::sort(out.begin(), out.end());
	return out;
}

std::string stem(const std::string &file) { return file.substr(0, file.rfind('.')); }

// The name LINE includes in quotes, as in '#include "NAME"', or "".
std::string included(const std::string &line)
{
	size_t i = line.find_first_not_of(" \t");
	if (i == std::string::npos || line[i] != '#')
		return "";
	i = line.find_first_not_of(" \t", i + 1);
	if (i == std::string::npos || line.compare(i, 7, "include") != 0)
		return "";
	i = line.find_first_not_of(" \t", i + 7);
	if (i == std::string::npos || line[i] != '"')
		return "";
	size_t end = line.find('"', i + 1);
	return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 4) {
		std::cerr << "usage: check-layers DIR BELOW 'LAYER: PART...'...\n";
		return 2;
	}
	try {
		std::string dir = argv[1], below = argv[2];
		std::map<std::string, Part> parts;
		std::vector<std::string> bad;
		for (int i = 3; i < argc; i++) {
			std::istringstream in(argv[i]);
			std::string layer, part;
			in >> layer;
			if (layer.size() < 2 || layer.back() != ':')
				throw std::runtime_error(
					std::string("'") + argv[i] + "' is no 'LAYER: PART...'");
			layer.pop_back();
			while (in >> part)
				if (!parts.emplace(part, Part{layer, parts.size()}).second)
					bad.push_back(part + " is in two places of the layers");
		}
		for (const auto &[name, p] : parts)
			if (!exists(dir + "/" + name + ".h") && !exists(dir + "/" + name + ".cpp"))
				bad.push_back(name + " (layer " + p.layer +
					") has no header and no source in " + dir);
		size_t files = 0;
		for (const std::string &file : sources(dir)) {
			auto self = parts.find(stem(file));
			if (self == parts.end()) {
				bad.push_back(file + " is in no layer");
				continue;
			}
			files++;
			std::ifstream in(dir + "/" + file);
			if (!in)
				throw std::runtime_error(dir + "/" + file + ": cannot be read");
			unsigned n = 0;
			for (std::string line; std::getline(in, line);) {
				n++;
				std::string h = included(line);
				if (h.empty())
					continue;
				std::string at = file + ":" + std::to_string(n) + ": includes " + h;
				auto it = ends(h, ".h") && exists(dir + "/" + h) ? parts.find(stem(h))
										 : parts.end();
				if (it == parts.end()) {
					if (!exists(below + "/" + h))
						bad.push_back(
							at + ", neither a part's header nor one of " + below);
					continue;
				}
				const Part &to = it->second, &from = self->second;
				if (it == self || to.rank < from.rank)
					continue;
				if (to.layer == from.layer)
					bad.push_back(at + ", a part after " + self->first + " in its layer");
				else
					bad.push_back(
						at + ", of the layer " + to.layer + ", above " + from.layer);
			}
		}
		for (const std::string &b : bad)
			std::cout << "fail layers: " << b << '\n';
		if (!bad.empty())
			return 1;
		std::cout << "pass layers: " << files << " files of " << parts.size() << " parts in "
			  << argc - 3 << " layers, none including one above it\n";
		return 0;
	} catch (const std::exception &e) {
		std::cerr << "check-layers: " << e.what() << '\n';
		return 2;
	}
}

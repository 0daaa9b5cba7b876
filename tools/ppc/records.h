/* SPDX-License-Identifier: MIT */
// The records the tools write for other programs to read: one JSON object
// a line, its "kind" first (docs/records.md lists each tool's kinds and
// fields).  Strings are written byte for byte: a byte outside ASCII, which
// an object's names may hold in any encoding, becomes \u00XX, so that a
// line is always valid JSON and reads back as the same bytes in Latin-1.
#ifndef PPC_RECORDS_H
#define PPC_RECORDS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Record {
public:
	explicit Record(const std::string &kind) { line = "{\"kind\":" + quoted(kind); }
	Record &str(const char *name, const std::string &v) { return put(name, quoted(v)); }
	Record &num(const char *name, uint64_t v) { return put(name, std::to_string(v)); }
	Record &real(const char *name, double v)
	{
		char b[32];
		std::snprintf(b, sizeof b, "%.3f", v);
		return put(name, b);
	}
	Record &flag(const char *name, bool v) { return put(name, v ? "true" : "false"); }
	Record &nums(const char *name, const std::vector<uint64_t> &v)
	{
		std::string s = "[";
		for (size_t i = 0; i < v.size(); i++)
			s += (i ? "," : "") + std::to_string(v[i]);
		return put(name, s + "]");
	}
	// The line, ended.
	std::string text() const { return line + "}\n"; }

	static std::string quoted(const std::string &s)
	{
		static const char digit[] = "0123456789abcdef";
		std::string q = "\"";
		for (unsigned char c : s) {
			if (c == '"' || c == '\\')
				q += '\\', q += char(c);
			else if (c >= 0x20 && c < 0x7f)
				q += char(c);
			else
				q += "\\u00", q += digit[c >> 4], q += digit[c & 15];
		}
		return q + "\"";
	}

private:
	std::string line;
	Record &put(const char *name, const std::string &v)
	{
		line += ",";
		line += quoted(name);
		line += ":";
		line += v;
		return *this;
	}
};

#endif

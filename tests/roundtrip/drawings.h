// Small drawings for the round-trip tests, written the way AutoCAD writes them (group codes
// right-aligned in three characters, CR LF), with a header that names version and code page.
#pragma once

#include <string>
#include <vector>

namespace verbadraft::testing {

// A drawing of the given version whose ENTITIES section holds the given tag lines.
inline std::string Drawing(const std::string& version, const std::vector<std::string>& entities,
                           const std::string& codepage = "ANSI_1252") {
  std::vector<std::string> lines = {"  0", "SECTION", "  2", "HEADER",       "  9", "$ACADVER",
                                    "  1", version,   "  9", "$DWGCODEPAGE", "  3", codepage,
                                    "  0", "ENDSEC",  "  0", "SECTION",      "  2", "ENTITIES"};
  lines.insert(lines.end(), entities.begin(), entities.end());
  for (const char* l : {"  0", "ENDSEC", "  0", "EOF"}) lines.push_back(l);
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A TEXT entity of a release-13-or-later drawing.
inline std::vector<std::string> Text(const std::string& value, const std::string& x = "1.0") {
  return {"  0", "TEXT", "100", "AcDbEntity", "  8", "0",   "100", "AcDbText", " 10",
          x,     " 20",  "2.0", " 30",        "0.0", " 40", "2.5", "  1",      value};
}

// An MTEXT entity whose text is one code-1 value: a paragraph text, whose codes are cut from
// its text.
inline std::vector<std::string> MText(const std::string& value) {
  return {"  0", "MTEXT", "100", "AcDbEntity", "  8", "0",   "100", "AcDbMText",
          " 10", "1.0",   " 20", "2.0",        " 30", "0.0", "  1", value};
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace verbadraft::testing

// The text styles a rebuild gives a font (--style-font): which styles the translated texts use,
// and what the STYLE table entries of those styles are to name.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "roundtrip/host.h"
#include "roundtrip/streams.h"

namespace verbadraft {

// A symbol-table name as AutoCAD compares it: letters of either case are the same name.
std::u16string FoldName(std::u16string_view name);
bool EndsWithShx(std::u16string_view name);

// The styles (folded) of the translated objects of a trans2 file; the style names the STYLE table
// lacks go to missing.
std::set<std::u16string> TranslatedStyles(Utf16LineReader& trans2,
                                          std::set<std::u16string>& missing);

// What --style-font writes into the STYLE table entries of the translated texts' styles.
struct StyleFont {
  std::u16string name;              // the font's file name, without the folder it was typed with
  std::u16string family;            // the TrueType family name it goes with
  std::set<std::u16string> styles;  // folded style names
  bool big_font() const { return EndsWithShx(name); }
};

// The file name of a font typed with its folder.
std::u16string FontFileName(std::u16string_view typed);
// The family a style names beside its font file.
std::u16string FamilyOf(Host& host, const std::u16string& typed, std::u16string_view text);

}  // namespace verbadraft

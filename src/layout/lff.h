// LibreCAD's single-stroke fonts (.lff): text files that give each code point its strokes. The
// fonts stand for the SHX fonts of the same name (simplex, romans, iso...), which CAD programs
// ship but this machine does not have; only the widths matter here, so the parser keeps each
// glyph's right edge and nothing else.
#pragma once

#include <string>
#include <unordered_map>

namespace verbadraft::layout {

struct LffFont {
  std::string name;                                 // the "# Name:" line, or the file's stem
  double letter_spacing = 3.0;                      // added after every glyph, in font units
  double word_spacing = 6.75;                       // the advance of a space
  std::unordered_map<char32_t, double> right_edge;  // the glyph's largest x, in font units
  // Capital letters stand 9 font units high in every LibreCAD font: a text's height is theirs.
  static constexpr double kCapHeight = 9.0;
};

// Reads an .lff file. Throws Error naming the file when it cannot be read; lines it does not
// understand are skipped, as LibreCAD skips them.
LffFont ReadLff(const std::string& path);

}  // namespace verbadraft::layout

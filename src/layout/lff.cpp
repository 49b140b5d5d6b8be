#include "layout/lff.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "codec/error.h"
#include "codec/numbers.h"
#include "roundtrip/streams.h"

namespace verbadraft::layout {

namespace {

double Number(const std::string& s, std::size_t& at) {
  std::size_t used = 0;
  const double v = LeadingNumber(std::string_view(s).substr(at), &used);
  at += used;
  return v;
}

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The largest x a stroke line reaches: "x,y;x,y,Abulge;..." where a bulge bends the segment
// from the previous point into an arc (bulge = tan of a quarter of its angle), which may reach
// further right than either end.
double StrokeRightEdge(const std::string& line) {
  double right = -1e300, px = 0, py = 0;
  bool have_previous = false;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t before = at;
    const double x = Number(line, at);
    if (at == before || at >= line.size() || line[at] != ',') break;
    ++at;
    const double y = Number(line, at);
    double bulge = 0;
    if (at + 1 < line.size() && line[at] == ',' && (line[at + 1] == 'A' || line[at + 1] == 'a')) {
      at += 2;
      bulge = Number(line, at);
    }
    right = std::max(right, x);
    if (have_previous && bulge != 0) {
      // Sample the arc: exact enough for an advance, and free of angle-range cases.
      const double dx = x - px, dy = y - py, chord = std::hypot(dx, dy);
      if (chord > 0) {
        const double sagitta = bulge * chord / 2;
        // The arc's middle lies off the chord's middle by the sagitta, to the chord's right
        // for a positive bulge.
        const double ox = dy / chord * sagitta;
        for (int i = 1; i < 16; ++i) {
          const double t = i / 16.0;
          // A quadratic through both ends and the middle point is within a hair of the arc.
          const double w = 4 * t * (1 - t);
          right = std::max(right, px + dx * t + ox * w);
        }
      }
    }
    px = x;
    py = y;
    have_previous = true;
    while (at < line.size() && line[at] != ';') ++at;
    if (at < line.size()) ++at;
  }
  return right;
}

}  // namespace

LffFont ReadLff(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw Error("The font file cannot be read", path);
  LffFont font;
  font.name = PathOf(path).stem().string();
  struct Reference {
    char32_t glyph, from;
  };
  std::vector<Reference> references;
  std::string line;
  char32_t glyph = 0;
  bool in_glyph = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      in_glyph = false;
      continue;
    }
    if (line[0] == '#') {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = Trim(line.substr(1, colon - 1));
      const std::string value = Trim(line.substr(colon + 1));
      if (key == "LetterSpacing") font.letter_spacing = LeadingNumber(value);
      if (key == "WordSpacing") font.word_spacing = LeadingNumber(value);
      if (key == "Name" && !value.empty()) font.name = value;
      continue;
    }
    if (line[0] == '[') {
      std::size_t at = 1;
      if (at < line.size() && line[at] == '#') ++at;
      char* end = nullptr;
      const unsigned long code = std::strtoul(line.c_str() + at, &end, 16);
      in_glyph = end != line.c_str() + at && *end == ']';
      glyph = static_cast<char32_t>(code);
      if (in_glyph) font.right_edge.emplace(glyph, 0.0);
      continue;
    }
    if (!in_glyph) continue;
    if (line[0] == 'C' || line[0] == 'c') {
      references.push_back(
          {glyph, static_cast<char32_t>(std::strtoul(line.c_str() + 1, nullptr, 16))});
      continue;
    }
    double& right = font.right_edge[glyph];
    right = std::max(right, StrokeRightEdge(line));
  }
  // A glyph made of another (an accented letter of its base letter) is at least as wide; a
  // reference to a reference resolves in a few rounds.
  for (int round = 0; round < 4; ++round) {
    for (const Reference& r : references) {
      const auto from = font.right_edge.find(r.from);
      if (from != font.right_edge.end())
        font.right_edge[r.glyph] = std::max(font.right_edge[r.glyph], from->second);
    }
  }
  return font;
}

}  // namespace verbadraft::layout

// Paragraph texts laid out as CAD programs lay them out: words wrapped at the reference width,
// the formatting codes' heights, widths, slants, fonts and colours, line and column breaks,
// columns filled up to their height, and the block placed by its attachment point.
#include "drawing/paragraph.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "codec/utf8.h"
#include "drawing/text_metrics.h"

namespace verbadraft::drawing {

void Walker::LayoutMText(const MTextSpec& spec, const Context& ctx, const Props& props,
                         const std::string& handle) {
  struct Format {
    double height, width_factor, oblique = 0;
    layout::Font* font;
    Rgb color;
  };
  struct Piece {
    std::string text;
    Format format;
    double x = 0, width = 0;
  };
  struct Line {
    std::vector<Piece> pieces;
    double width = 0, height = 0;
    int column = 0;
  };
  std::vector<Line> lines(1);
  std::vector<Format> stack;
  Format f{spec.height, spec.width_factor, 0, spec.font, props.color};
  std::string word;            // the pending characters in format f
  std::vector<Piece> pending;  // the word being built, across format changes

  auto measure = [](Piece& p) {
    p.width = MeasureText(*p.format.font, p.text, p.format.height) * p.format.width_factor;
  };
  auto cut = [&] {  // closes the pending characters into a piece of the pending word
    if (word.empty()) return;
    pending.push_back(Piece{word, f});
    measure(pending.back());
    word.clear();
  };
  auto place_word = [&] {  // puts the pending word on the line, wrapping when it overflows
    cut();
    if (pending.empty()) return;
    double w = 0;
    for (const Piece& p : pending) w += p.width;
    Line* line = &lines.back();
    if (spec.ref_width > 0 && !line->pieces.empty() && line->width + w > spec.ref_width * 1.001) {
      // A space at the end of a wrapped line takes no room.
      while (!line->pieces.empty() && line->pieces.back().text == " ") {
        line->width -= line->pieces.back().width;
        line->pieces.pop_back();
      }
      const int column = line->column;
      lines.emplace_back();
      line = &lines.back();
      line->column = column;
      if (pending.front().text == " ") pending.erase(pending.begin());
    }
    for (Piece& p : pending) {
      p.x = line->width;
      line->width += p.width;
      line->height = std::max(line->height, p.format.height);
      line->pieces.push_back(std::move(p));
    }
    pending.clear();
  };
  auto new_line = [&](int next_column) {
    place_word();
    if (lines.back().height == 0) lines.back().height = f.height;
    lines.emplace_back();
    lines.back().column = next_column;
  };
  // The argument of a code, up to its ';'.
  const std::string& s = spec.text;
  auto argument = [&](std::size_t& i) {
    const std::size_t end = s.find(';', i);
    std::string arg = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? s.size() : end + 1;
    return arg;
  };
  // A number argument (\H2.5x; \C1; \W0.8;), whose ';' paragraph texts may leave out.
  auto number = [&](std::size_t& i) {
    std::size_t k = i;
    while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '.' ||
                            s[k] == '-' || s[k] == '+'))
      ++k;
    if (k < s.size() && (s[k] == 'x' || s[k] == 'X')) ++k;
    std::string arg = s.substr(i, k - i);
    i = k < s.size() && s[k] == ';' ? k + 1 : k;
    return arg;
  };
  auto scaled = [](const std::string& arg, double current) {
    const bool relative = !arg.empty() && (arg.back() == 'x' || arg.back() == 'X');
    const auto v = ParseReal(relative ? arg.substr(0, arg.size() - 1) : arg);
    if (!v || !(*v > 0) || !std::isfinite(*v)) return current;
    return relative ? current * *v : *v;
  };
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      const char code = s[i + 1];
      i += 2;
      switch (code) {
        case 'P':
        case 'X':
          new_line(lines.back().column);
          break;
        case 'N':  // a column break; a line break in a text of one column
          new_line(std::min(lines.back().column + 1, spec.columns - 1));
          break;
        case '~':
          word += "\u00A0";
          break;
        case '\\':
        case '{':
        case '}':
          word += code;
          break;
        case 'f':
        case 'F': {
          cut();
          const std::string arg = argument(i);
          const std::string name = arg.substr(0, arg.find('|'));
          // "\f" names a TrueType family, "\F" a font file as a style does.
          if (!name.empty()) f.font = code == 'f' ? &fonts_.Family(name) : &fonts_.StyleFont(name);
          break;
        }
        case 'H':
          cut();
          f.height = scaled(number(i), f.height);
          break;
        case 'W':
          cut();
          f.width_factor = scaled(number(i), f.width_factor);
          break;
        case 'Q':
          cut();
          f.oblique = ParseReal(number(i)).value_or(0);
          break;
        case 'C': {
          cut();
          // Clamped before the conversion: any number past the colour indexes is none of them.
          const double v = ParseReal(number(i)).value_or(256);
          const int aci = v >= 0 && v <= 256 ? static_cast<int>(v) : 256;
          f.color = aci == 0 || aci == 256 ? props.color : AciColor(aci);
          break;
        }
        case 'c': {
          cut();
          const double v = std::fabs(ParseReal(number(i)).value_or(0));
          const auto bgr = v <= 0xFFFFFF ? static_cast<Rgb>(v) : Rgb{0};
          f.color = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | (bgr >> 16);
          break;
        }
        case 'S': {  // a stacked fraction, drawn on the line as "a/b"
          std::string arg = argument(i);
          for (char& ch : arg)
            if (ch == '^' || ch == '#') ch = '/';
          word += arg;
          break;
        }
        case 'A':
        case 'T':
          number(i);
          break;
        case 'p':
          argument(i);
          break;
        default:  // \L \l \O \o \K \k and unknown codes change nothing drawn
          break;
      }
    } else if (c == '{') {
      cut();
      stack.push_back(f);
      ++i;
    } else if (c == '}') {
      cut();
      if (!stack.empty()) f = stack.back(), stack.pop_back();
      ++i;
    } else if (c == ' ') {
      place_word();
      word.assign(1, ' ');
      place_word();
      ++i;
    } else if ((static_cast<unsigned char>(c) & 0xF0) == 0xE0 && i + 2 < s.size() &&
               layout::IsCjk(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F))) {
      // A line may break between any two CJK characters, as between words.
      place_word();
      word = s.substr(i, 3);
      place_word();
      i += 3;
    } else {
      word += c;
      ++i;
    }
  }
  place_word();
  if (lines.back().height == 0) lines.back().height = f.height;

  // Baselines 5/3 of a line's height apart from the top of each column; the block placed by
  // its attachment point.
  double y = 0, total = 0;
  std::vector<double> baselines;
  int column_at = 0, broken = lines[0].column;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bool top = k == 0;
    if (lines[k].column != broken) {  // a column break
      broken = lines[k].column;
      top = true;
      column_at = std::min(column_at + 1, spec.columns - 1);
    }
    y = top ? -lines[k].height : y - lines[k].height * 5 / 3 * spec.spacing;
    const double limit = static_cast<std::size_t>(column_at) < spec.column_heights.size()
                             ? spec.column_heights[column_at]
                             : 0;
    if (!top && limit > 0 && column_at + 1 < spec.columns &&
        -y + kDescent * lines[k].height > limit * 1.001) {
      ++column_at;
      y = -lines[k].height;
    }
    lines[k].column = column_at;
    baselines.push_back(y);
    total = std::max(total, -y + kDescent * lines[k].height);
  }
  const int column = (spec.attachment - 1) % 3, row = (spec.attachment - 1) / 3;
  const double shift_y = row == 0 ? 0 : row == 1 ? total / 2 : total;
  const double column_step =
      (spec.column_width > 0 ? spec.column_width : spec.ref_width) + spec.gutter;
  auto same = [](const Format& a, const Format& b) {
    return a.height == b.height && a.width_factor == b.width_factor && a.oblique == b.oblique &&
           a.font == b.font && a.color == b.color;
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double x0 = (column == 0   ? 0
                       : column == 1 ? -lines[k].width / 2
                                     : -lines[k].width) +
                      lines[k].column * column_step;
    // Words of one format make one run; spaces stay in it, measured as they were laid out.
    std::vector<Piece> runs;
    for (Piece& p : lines[k].pieces) {
      if (!runs.empty() && same(runs.back().format, p.format)) {
        runs.back().text += p.text;
        runs.back().width += p.width;
      } else {
        runs.push_back(std::move(p));
      }
    }
    for (Piece& p : runs) {
      // Spaces at either end of a run take their room but draw nothing.
      Piece space{" ", p.format};
      measure(space);
      while (!p.text.empty() && p.text.back() == ' ') p.text.pop_back(), p.width -= space.width;
      while (!p.text.empty() && p.text.front() == ' ')
        p.text.erase(0, 1), p.width -= space.width, p.x += space.width;
      if (p.text.find_first_not_of(" \u00A0") == std::string::npos) continue;
      const double h = p.format.height;
      Affine place = Then(Shear(p.format.oblique), Translation({x0 + p.x, baselines[k] + shift_y}));
      place = Then(place, spec.place);
      const Point box[4] = {place({0, -kDescent * h}), place({p.width, -kDescent * h}),
                            place({p.width, h}), place({0, h})};
      Emit(props.layer,
           TextRun{std::move(p.text), FamilyOf(*p.format.font), h, p.width, place, p.format.color,
                   handle, TextOf(ctx.owner)},
           box);
    }
  }
  if (!spec.frame && !spec.fill) return;
  // The fill and the frame of each column, its box fill's border apart from the column: the
  // column's height, or its lines' where it has none.
  std::vector<double> depth(static_cast<std::size_t>(spec.columns), 0.0);
  for (std::size_t k = 0; k < lines.size(); ++k)
    depth[lines[k].column] =
        std::max(depth[lines[k].column], -baselines[k] + kDescent * lines[k].height);
  double widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  const double w = spec.column_width > 0 ? spec.column_width
                   : spec.ref_width > 0  ? spec.ref_width
                                         : widest;
  const double left = column == 0 ? 0 : column == 1 ? -w / 2 : -w, b = spec.frame_border;
  int used = 1;
  for (const Line& line : lines) used = std::max(used, line.column + 1);
  for (int c = 0; c < (spec.grow_columns ? used : spec.columns); ++c) {
    const double limit =
        static_cast<std::size_t>(c) < spec.column_heights.size() ? spec.column_heights[c] : 0;
    const double x = left + c * column_step, bottom = limit > 0 ? limit : depth[c];
    std::vector<Point> corners;
    for (const Point p :
         {Point{x - b, shift_y + b}, Point{x + w + b, shift_y + b},
          Point{x + w + b, shift_y - bottom - b}, Point{x - b, shift_y - bottom - b}})
      corners.push_back(spec.place(p));
    if (spec.fill) Emit(props.layer, Path{{corners}, true, true, false, spec.fill_color});
    if (spec.frame) Emit(props.layer, Path{{std::move(corners)}, true, false, false, props.color});
  }
}

MTextColumns ReadColumns(const Entity& e) {
  MTextColumns c;
  if (!e.embedded.empty()) {
    Entity object;
    object.tags = e.embedded;
    c.type = object.Int(71, 0);
    c.count = object.Int(72, 1);
    c.width = object.Real(44, 0);
    c.gutter = object.Real(45, 0);
    c.height = object.Real(41, 0);
    for (const Tag& t : e.embedded)
      if (t.code == 46 && c.heights.size() < 100)
        c.heights.push_back(ParseReal(t.value).value_or(0));
    // Dynamic columns of automatic height may leave their count out (0): the total width
    // tells it.
    const double total = object.Real(42, 0), step = c.width + c.gutter;
    if (c.count <= 0 && std::isfinite(total) && std::isfinite(step) && step > 1e-9)
      c.count = static_cast<int>(std::clamp(std::round((total + c.gutter) / step), 0.0, 1000.0));
    // The last of manual heights is the rest.
    if (!c.heights.empty()) c.heights.back() = 0;
    if (c.type == 0) c.count = 1;
    return c;
  }
  // The extended data's sections run from a 1000 "NAME_BEGIN" to its "NAME_END"; in them a 1070
  // group code comes before each value.
  std::string_view section;
  std::size_t listed = 0;
  for (std::size_t i = 0; i < e.tags.size(); ++i) {
    const Tag& t = e.tags[i];
    const std::string_view v = t.value;
    if (t.code == 1000) {
      if (v.size() > 6 && v.substr(v.size() - 6) == "_BEGIN") section = v.substr(0, v.size() - 6);
      if (v.size() > 4 && v.substr(v.size() - 4) == "_END") section = {};
      continue;
    }
    if (section == "ACAD_MTEXT_COLUMNS") {
      if (t.code == 1005 && c.linked.size() < 100) c.linked.emplace_back(v);
      continue;
    }
    if (section.empty() || t.code != 1070 || i + 1 >= e.tags.size()) continue;
    const auto code = ParseReal(v);
    const auto value = ParseReal(e.tags[++i].value);
    if (!code || !value || !std::isfinite(*value)) continue;
    if (section == "ACAD_MTEXT_DEFINED_HEIGHT" && *code == 46) c.height = *value;
    if (section != "ACAD_MTEXT_COLUMN_INFO") continue;
    if (*code == 75) c.type = static_cast<int>(std::clamp(*value, 0.0, 2.0));
    if (*code == 76) c.count = static_cast<int>(std::clamp(*value, 0.0, 1000.0));
    if (*code == 48) c.width = *value;
    if (*code == 49) c.gutter = *value;
    if (*code == 50) listed = static_cast<std::size_t>(std::clamp(*value, 0.0, 100.0));
    // A manual height's columns' heights follow their count as 1040 groups.
    while (*code == 50 && i + 1 < e.tags.size() && e.tags[i + 1].code == 1040 &&
           c.heights.size() < listed)
      c.heights.push_back(ParseReal(e.tags[++i].value).value_or(0));
  }
  if (!c.heights.empty()) c.heights.back() = 0;
  if (c.type == 0) c.count = 1, c.linked.clear();
  return c;
}

}  // namespace verbadraft::drawing

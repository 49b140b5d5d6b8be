// Texts as the preview draws them: single-line texts and attributes with their alignments,
// paragraph texts laid out in lines, and the text and leader lines of multileaders.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "codec/utf8.h"
#include "drawing/text_metrics.h"
#include "drawing/walker.h"

namespace verbadraft::drawing {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

Affine Shear(double degrees) {
  return Affine{1, 0, std::tan(std::clamp(degrees, -85.0, 85.0) * kDegree), 1, 0, 0};
}

// A single-line text's control codes: %%d, %%p and %%c are the degree, plus-minus and
// diameter signs, %%nnn a character by number, %%% a percent sign; the underline, overline
// and strike-through switches (%%u, %%o, %%k) are not drawn.
std::string Specials(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "%%") != 0 || i + 2 >= s.size()) {
      out += s[i];
      continue;
    }
    const char c = static_cast<char>(s[i + 2] | 0x20);
    if (c == 'd') {
      out += "\u00B0";
    } else if (c == 'p') {
      out += "\u00B1";
    } else if (c == 'c') {
      out += "\u00D8";
    } else if (s[i + 2] == '%') {
      out += '%';
    } else if (s[i + 2] >= '0' && s[i + 2] <= '9') {
      int n = 0;
      std::size_t k = i + 2;
      for (; k < s.size() && k < i + 5 && s[k] >= '0' && s[k] <= '9'; ++k) n = n * 10 + s[k] - '0';
      if (n > 0) out += utf8::Encode(std::u16string(1, static_cast<char16_t>(n)));
      i = k - 3;
    } else if (c != 'u' && c != 'o' && c != 'k') {
      out += "%%";
      out += s[i + 2];
    }
    i += 2;
  }
  return out;
}

}  // namespace

void Walker::DrawText(const Entity& e, const Context& ctx, const Props& props) {
  const bool attribute = e.type != "TEXT";
  if (attribute && (e.Int(70, 0) & 1)) return;  // an invisible attribute
  // An attribute definition outside a block shows its tag.
  const std::string text = Specials(TextOf(e.Str(e.type == "ATTDEF" ? 2 : 1)));
  if (text.find_first_not_of(' ') == std::string::npos) return;
  const Style& style = StyleOf(e.Str(7));
  double height = e.Real(40, style.height);
  if (!(height > 0)) throw Damaged("no height");
  double factor = e.Real(41, style.width_factor);
  if (!(factor > 0)) factor = 1;
  double rotation = e.Real(50, 0) * kDegree;
  const double oblique = e.Real(51, style.oblique);
  const int halign = e.Int(72, 0), valign = e.Int(attribute ? 74 : 73, 0);
  const int generation = e.Int(71, 0);
  const Point first = e.NeedPt(10, "insertion point");
  const auto second = e.Pt(11);
  layout::Font& font = FontOf(style);
  double width = MeasureText(font, text, height) * factor;

  Point anchor = first, offset;
  if ((halign == 3 || halign == 5) && second && Length(*second - first) > 0 && width > 0) {
    // Aligned and fitted texts run from the first point to the second: an aligned one keeps
    // its proportions, a fitted one its height.
    const double span = Length(*second - first);
    rotation = std::atan2(second->y - first.y, second->x - first.x);
    if (halign == 3) height *= span / width;
    width = span;
  } else {
    if ((halign != 0 || valign != 0) && second) anchor = *second;
    if (halign == 1 || halign == 4) offset.x = -width / 2;
    if (halign == 2) offset.x = -width;
    if (valign == 1) offset.y = kDescent * height;
    if (valign == 2 || (halign == 4 && valign == 0)) offset.y = -height / 2;
    if (valign == 3) offset.y = -height;
  }
  Affine place = Then(Translation(offset), Shear(oblique));
  if (generation & 2) place = Then(place, Scaling(-1, 1));
  if (generation & 4) place = Then(place, Scaling(1, -1));
  place = Then(Then(Then(place, Rotation(rotation)), Translation(anchor)),
               ObjectToWorld(e, e.Real(30, 0)));
  place = Then(place, ctx.place);
  const Point box[4] = {place({0, -kDescent * height}), place({width, -kDescent * height}),
                        place({width, height}), place({0, height})};
  Emit(props.layer,
       TextRun{text, FamilyOf(font), height, width, place, props.color, TextOf(e.Str(5)),
               TextOf(ctx.owner)},
       box);
}

struct Walker::MTextSpec {
  std::string text;  // UTF-8, with its formatting codes
  Affine place;      // from the text's own plane (insertion point at the origin)
  double height = 1;
  double ref_width = 0;  // 0: no wrapping
  int attachment = 1;    // 1 top left ... 9 bottom right
  double spacing = 1;    // line spacing factor
  layout::Font* font = nullptr;
  double width_factor = 1;
  // Columns side by side, each ref_width wide (or column_width), gutter apart; "\N" starts the
  // next one.
  int columns = 1;
  double column_width = 0, gutter = 0;
};

void Walker::DrawMText(const Entity& e, const Context& ctx, const Props& props) {
  MTextSpec spec;
  std::string raw;
  for (const Tag& t : e.tags)
    if (t.code == 3) raw += t.value;
  raw += e.Str(1);
  spec.text = Specials(TextOf(raw));
  if (spec.text.empty()) return;
  // Laying a paragraph out measures each of its characters.
  budget_.Spend(spec.text.size() / 8);
  const Style& style = StyleOf(e.Str(7));
  spec.height = e.Real(40, style.height);
  if (!(spec.height > 0)) throw Damaged("no height");
  spec.ref_width = std::max(0.0, e.Real(41, 0));
  spec.attachment = std::clamp(e.Int(71, 1), 1, 9);
  spec.spacing = std::clamp(e.Real(44, 1), 0.25, 4.0);
  spec.font = &FontOf(style);
  spec.width_factor = style.width_factor;
  // Columns: in the embedded object of newer drawings (71 type, 72 count, 44 width, 45 gutter),
  // in the ACAD extended data of older ones (each group code given as a 1070 before its value).
  auto columns = [&](int count, double width, double gutter) {
    if (count > 1 && count <= 100 && std::isfinite(width) && std::isfinite(gutter)) {
      spec.columns = count;
      spec.column_width = std::max(0.0, width);
      spec.gutter = std::max(0.0, gutter);
    }
  };
  if (!e.embedded.empty()) {
    Entity object;
    object.tags = e.embedded;
    if (object.Int(71, 0) != 0) columns(object.Int(72, 1), object.Real(44, 0), object.Real(45, 0));
  } else {
    int type = 0, count = 1;
    double width = 0, gutter = 0;
    for (std::size_t i = 0; i + 1 < e.tags.size(); ++i) {
      if (e.tags[i].code != 1070) continue;
      const auto code = ParseReal(e.tags[i].value);
      const auto value = ParseReal(e.tags[i + 1].value);
      if (!code || !value) continue;
      if (*code == 75) type = static_cast<int>(std::clamp(*value, 0.0, 2.0));
      if (*code == 76) count = static_cast<int>(std::clamp(*value, 0.0, 1000.0));
      if (*code == 48) width = *value;
      if (*code == 49) gutter = *value;
    }
    if (type != 0) columns(count, width, gutter);
  }
  const Point at = e.NeedPt(10, "insertion point");
  // The direction is a world vector when given; otherwise a rotation in the text's plane.
  if (auto dir = e.Pt(11); dir && Length(*dir) > 0) {
    spec.place = Then(Rotation(std::atan2(dir->y, dir->x)), Translation(at));
  } else {
    spec.place =
        Then(Then(Rotation(e.Real(50, 0) * kDegree), Translation(at)), ObjectToWorld(e, 0));
  }
  spec.place = Then(spec.place, ctx.place);
  LayoutMText(spec, ctx, props, TextOf(e.Str(5)));
}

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
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const bool top = k == 0 || lines[k].column != lines[k - 1].column;
    y = top ? -lines[k].height : y - lines[k].height * 5 / 3 * spec.spacing;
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
}

void Walker::DrawMultiLeader(const Entity& e, const Context& ctx, const Props& props) {
  enum { kOutside, kContext, kLeader, kLine } where = kOutside;
  MTextSpec spec;
  spec.font = &FontOf(StyleOf({}));
  bool has_height = false;
  Point text_at, text_dir{1, 0}, last, dogleg;
  double dogleg_length = 0;
  std::vector<Point> line;
  auto num = [](const Tag& t) {
    auto d = ParseReal(t.value);
    if (!d || !std::isfinite(*d)) throw Damaged("a value is no finite number");
    return *d;
  };
  auto emit_line = [&](std::vector<Point> pts) {
    if (pts.size() < 2) return;
    for (Point& p : pts) p = ctx.place(p);
    Emit(props.layer, Path{{std::move(pts)}, false, false, false, props.color});
  };
  for (std::size_t i = 0; i < e.tags.size(); ++i) {
    const Tag& t = e.tags[i];
    const bool y_next = i + 1 < e.tags.size() && e.tags[i + 1].code == t.code + 10;
    if (t.code == 300 && t.value.starts_with("CONTEXT_DATA"))
      where = kContext;
    else if (t.code == 302 && where == kContext)
      where = kLeader, dogleg_length = 0;
    else if (t.code == 304 && where == kLeader && t.value.starts_with("LEADER_LINE")) {
      where = kLine;
      line.clear();
    } else if (t.code == 305 && where == kLine) {
      line.push_back(last);
      emit_line(line);
      where = kLeader;
    } else if (t.code == 303 && where == kLeader) {
      emit_line({last, last + dogleg * dogleg_length});
      where = kContext;
    } else if (t.code == 301 && where == kContext) {
      where = kOutside;
    } else if (where == kLine && t.code == 10 && y_next) {
      line.push_back({num(t), num(e.tags[i + 1])});
    } else if (where == kLeader && t.code == 10 && y_next) {
      last = {num(t), num(e.tags[i + 1])};
    } else if (where == kLeader && t.code == 11 && y_next) {
      dogleg = {num(t), num(e.tags[i + 1])};
    } else if (where == kLeader && t.code == 40) {
      dogleg_length = num(t);
    } else if (where == kContext && t.code == 41 && !has_height) {
      spec.height = num(t), has_height = true;
    } else if (where == kContext && t.code == 304) {
      spec.text = TextOf(t.value);
    } else if (where == kContext && t.code == 12 && y_next) {
      text_at = {num(t), num(e.tags[i + 1])};
    } else if (where == kContext && t.code == 13 && y_next) {
      text_dir = {num(t), num(e.tags[i + 1])};
    } else if (where == kContext && t.code == 43) {
      spec.ref_width = std::max(0.0, num(t));
    }
  }
  if (spec.text.empty() || !(spec.height > 0)) return;
  const double angle = Length(text_dir) > 0 ? std::atan2(text_dir.y, text_dir.x) : 0;
  spec.place = Then(Then(Rotation(angle), Translation(text_at)), ctx.place);
  LayoutMText(spec, ctx, props, TextOf(e.Str(5)));
}

}  // namespace verbadraft::drawing

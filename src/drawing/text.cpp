// Texts as the preview draws them: single-line texts and attributes with their alignments,
// paragraph texts with their columns, and the text and leader lines of multileaders; the
// paragraphs are laid out in paragraph.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "codec/utf8.h"
#include "drawing/paragraph.h"
#include "drawing/text_metrics.h"
#include "drawing/walker.h"

namespace verbadraft::drawing {

namespace {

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
  // A width factor or slant left out is the format's default (1, none), not the style's: CAD
  // programs draw it so, and the rebuild's check measures it so.
  double factor = e.Real(41, 1);
  if (!(factor > 0)) factor = 1;
  double rotation = e.Real(50, 0) * kDegree;
  const double oblique = e.Real(51, 0);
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
  // The background: a fill in its own colour (bit 1) or the sheet's (bit 2; both bits: the
  // sheet's), and a frame (bit 16), around each column, the box fill scale's border apart.
  const int background = e.Int(90, 0);
  if (background & 3) {
    spec.fill = true;
    spec.fill_color = (background & 2) ? 0xFFFFFF
                      : e.Find(421)    ? static_cast<Rgb>(e.Int(421, 0)) & 0xFFFFFF
                                       : AciColor(e.Int(63, 7));
  }
  spec.frame = (background & 16) != 0;
  if (spec.fill || spec.frame)
    spec.frame_border = spec.height * std::clamp(e.Real(45, 1.5) - 1, 0.0, 4.0);
  // Columns: a column of another text's columns (in drawings before 2018 each column after the
  // first is a text of its own) is as wide as that text's columns.
  // Dynamic columns of automatic height are as many as the text fills (their count as written
  // may be stale); static ones keep their count, the last taking the rest.
  const MTextColumns columns = ReadColumns(e);
  const bool grow = columns.type == 2 && columns.heights.empty() && columns.height > 0;
  if ((grow || (columns.count > 1 && columns.count <= kMaxColumns)) &&
      std::isfinite(columns.width) && std::isfinite(columns.gutter)) {
    spec.columns = grow ? kMaxColumns : columns.count;
    spec.grow_columns = grow;
    spec.column_width = std::max(0.0, columns.width);
    spec.gutter = std::max(0.0, columns.gutter);
    spec.column_heights = columns.heights;
    if (spec.column_heights.empty()) spec.column_heights.assign(spec.columns, columns.height);
    for (double& h : spec.column_heights) h = std::isfinite(h) ? std::max(0.0, h) : 0;
    // Each column's lines wrap at the column's width.
    if (spec.column_width > 0) spec.ref_width = spec.column_width;
    for (const std::string& handle : columns.linked)
      if (linked_widths_.size() < kMaxLinkedColumns) linked_widths_[handle] = spec.column_width;
  }
  if (auto linked = linked_widths_.find(std::string(e.Str(5))); linked != linked_widths_.end()) {
    if (linked->second > 0) spec.ref_width = linked->second;
    linked_widths_.erase(linked);
  }
  const Point at = e.NeedPt(10, "insertion point");
  // The insertion point is a world point. The text runs along its direction, a world vector
  // when given, else its rotation in its object plane, else world x; its y axis is the extrusion
  // crossed with that, so that a text seen from below (extrusion -z) is mirrored.
  double nx, ny, nz;
  e.Extrusion(nx, ny, nz);
  const double n = std::hypot(nx, ny, nz);
  nx /= n, ny /= n, nz /= n;
  double xx = 1, xy = 0, xz = 0;
  if (auto dir = e.Pt(11); dir && Length(*dir) > 0) {
    xx = dir->x, xy = dir->y, xz = e.Real(31, 0);
  } else if (e.Find(50)) {
    const Affine ocs = Then(Rotation(e.Real(50, 0) * kDegree), ObjectToWorld(e, 0));
    xx = ocs.a, xy = ocs.b, xz = 0;
  }
  const double x_length = std::hypot(xx, xy, xz);
  xx /= x_length, xy /= x_length, xz /= x_length;
  const double yx = ny * xz - nz * xy, yy = nz * xx - nx * xz;  // N x X, seen from above
  spec.place = Then(Affine{xx, xy, yx, yy, at.x, at.y}, ctx.place);
  LayoutMText(spec, ctx, props, TextOf(e.Str(5)));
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

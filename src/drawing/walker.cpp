#include "drawing/walker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "drawing/curves.h"
#include "drawing/text_metrics.h"

namespace verbadraft::drawing {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

}  // namespace

std::string NameKey(std::string_view name) {
  std::string k(name);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

Walker::Walker(Geometry& out, int version, const CodePage& ansi, std::uint64_t budget,
               std::function<bool()> going)
    : out_(out), version_(version), ansi_(&ansi), budget_(budget, std::move(going)) {
  dispatch_ = {
      {"LINE", &Walker::DrawLine},
      {"LWPOLYLINE", &Walker::DrawLwPolyline},
      {"POLYLINE", &Walker::DrawPolyline},
      {"CIRCLE", &Walker::DrawCircle},
      {"ARC", &Walker::DrawArc},
      {"ELLIPSE", &Walker::DrawEllipse},
      {"SPLINE", &Walker::DrawSpline},
      {"POINT", &Walker::DrawPoint},
      {"SOLID", &Walker::DrawSolid},
      {"TRACE", &Walker::DrawSolid},
      {"3DFACE", &Walker::Draw3dFace},
      {"HATCH", &Walker::DrawHatch},
      {"INSERT", &Walker::DrawInsert},
      {"DIMENSION", &Walker::DrawBlockOf},
      {"ACAD_TABLE", &Walker::DrawBlockOf},
      {"LEADER", &Walker::DrawLeader},
      {"IMAGE", &Walker::DrawImage},
      {"TEXT", &Walker::DrawText},
      {"ATTRIB", &Walker::DrawText},
      {"ATTDEF", &Walker::DrawText},
      {"MTEXT", &Walker::DrawMText},
      {"MULTILEADER", &Walker::DrawMultiLeader},
      {"MLEADER", &Walker::DrawMultiLeader},
  };
}

void Walker::AddLayer(const Entity& e) {
  try {
    LayerInfo info;
    const int color = e.Int(62, 7);
    info.off = color < 0;
    info.frozen = (e.Int(70, 0) & 1) != 0;
    info.color =
        e.Find(420) ? static_cast<Rgb>(e.Int(420, 0)) & 0xFFFFFF : AciColor(std::abs(color));
    if (info.color == 0xFFFFFF) info.color = 0;
    layers_[NameKey(e.Str(2))] = info;
    LayerOut(std::string(e.Str(2)));
  } catch (const Damaged& d) {
    out_.AddNote(e.line, "LAYER " + TextOf(e.Str(2)) + " read as defaults: " + d.what());
  }
}

void Walker::AddStyle(const Entity& e) {
  Style s;
  s.file = TextOf(e.Str(3));
  s.big_font = TextOf(e.Str(4));
  // A TrueType style may name its family in its extended data.
  bool in_acad = false;
  for (const Tag& t : e.tags) {
    if (t.code == 1001) in_acad = t.value == "ACAD";
    if (in_acad && t.code == 1000 && s.family.empty()) s.family = TextOf(t.value);
  }
  try {
    s.width_factor = e.Real(41, 1);
    s.oblique = e.Real(50, 0);
    s.height = e.Real(40, 0);
  } catch (const Damaged& d) {
    out_.AddNote(e.line, "STYLE " + TextOf(e.Str(2)) + " read in part: " + d.what());
  }
  if (!(s.width_factor > 0)) s.width_factor = 1;
  styles_[NameKey(e.Str(2))] = s;
}

layout::Font& Walker::FontOf(const Style& style) {
  return fonts_.StyleFont(style.file, style.big_font, style.family);
}

const std::string& Walker::FamilyOf(layout::Font& font) {
  auto [it, added] = families_.emplace(&font, kPlainFamily);
  if (added && font.kind() == layout::Font::Kind::kOutline) {
    std::string family = fonts_.FamilyOfFile(font.used());
    if (!family.empty()) it->second = family;
  }
  return it->second;
}

void Walker::AddBlock(const std::string& name, Point base, std::vector<Entity> entities) {
  blocks_[NameKey(name)] = Block{base, std::move(entities)};
}

void Walker::DrawModelSpace(const Entity& e) {
  if (e.Str(67) == "1" || ParseReal(e.Str(67)).value_or(0) == 1) return;
  if (!dispatch_.count(e.type)) return;
  if (over_budget_) {
    ++not_drawn_;
    return;
  }
  try {
    Draw(e, Context{});
  } catch (const OutOfBudget&) {
    over_budget_ = true;
    ++not_drawn_;
  } catch (const std::bad_alloc&) {
    // What was drawn so far stays; the memory of the object being drawn is given back.
    over_budget_ = out_of_memory_ = true;
    ++not_drawn_;
  }
}

void Walker::Finish() {
  if (not_drawn_ == 0) return;
  // This note is told whatever the number of notes before it.
  out_.notes.push_back(
      {0, std::string(out_of_memory_ ? "the memory ran out" : "the preview's work ran out") +
              " (the drawing holds more than a viewer can show): " + std::to_string(not_drawn_) +
              (not_drawn_ == 1 ? " object" : " objects") + " not drawn or drawn in part"});
  out_.not_drawn = not_drawn_;
}

void Walker::Draw(const Entity& e, const Context& ctx) {
  auto it = dispatch_.find(e.type);
  if (it == dispatch_.end()) return;
  // Reading an object's groups is work too, also when it draws nothing.
  budget_.Spend(1 + e.tags.size() / 8);
  try {
    if (e.Int(60, 0) == 1) return;  // invisible
    Props props;
    if (!Resolve(e, ctx, props)) return;
    (this->*(it->second))(e, ctx, props);
  } catch (const Damaged& d) {
    out_.AddNote(e.line, e.type + " skipped: " + d.what());
  }
}

bool Walker::Resolve(const Entity& e, const Context& ctx, Props& props) {
  std::string layer(e.Str(8, "0"));
  if (layer == "0" && !ctx.layer.empty()) layer = std::string(ctx.layer);
  auto info = layers_.find(NameKey(layer));
  LayerInfo li = info == layers_.end() ? LayerInfo{} : info->second;
  // A frozen layer hides a block reference with all it holds; an off layer hides only what
  // is drawn on it, which a block's layer-0 objects are.
  if (li.frozen || (li.off && e.type != "INSERT")) return false;
  props.layer = layer;
  if (e.Find(420)) {
    props.color = static_cast<Rgb>(e.Int(420, 0)) & 0xFFFFFF;
    if (props.color == 0xFFFFFF) props.color = 0;
  } else {
    const int aci = e.Int(62, 256);
    props.color = aci == 0 ? ctx.block_color : aci == 256 || aci < 0 ? li.color : AciColor(aci);
  }
  return true;
}

Layer& Walker::LayerOut(const std::string& name) {
  auto [it, added] = layer_index_.emplace(NameKey(name), out_.layers.size());
  // The picture names a layer as the drawing's texts are read: its code page, its "\U+" escapes.
  if (added) out_.layers.push_back(Layer{TextOf(name), {}, {}});
  return out_.layers[it->second];
}

namespace {

// The picture's extents with an object's points, which must stay finite: a width or height
// beyond the largest double has no viewBox.
template <class Points>
Extents Grown(const Extents& extents, const Points& points, const char* what) {
  Extents next = extents;
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      throw Damaged(std::string(what) + " out of range");
    next.Add(p);
  }
  if (!std::isfinite(next.max_x - next.min_x) || !std::isfinite(next.max_y - next.min_y))
    throw Damaged(std::string(what) + " beyond the extents a picture can have");
  return next;
}

}  // namespace

void Walker::Emit(const std::string& layer, Path path) {
  std::uint64_t points = 0;
  Extents extents = out_.extents;
  for (const auto& loop : path.loops) {
    points += loop.size();
    extents = Grown(extents, loop, "a point");
  }
  budget_.Spend(points);
  out_.extents = extents;
  LayerOut(layer).paths.push_back(std::move(path));
}

void Walker::Emit(const std::string& layer, TextRun run, const Point (&box)[4]) {
  const Extents extents = Grown(out_.extents, box, "a text");
  // A text element costs about as much picture as a dozen points, and its characters more.
  budget_.Spend(16 + run.text.size() / 4);
  const double natural = MeasureText(fonts_.Family(run.family), run.text, run.height);
  if (natural > 0 && run.width > 0) run.x_scale = std::clamp(run.width / natural, 0.01, 100.0);
  out_.extents = extents;
  LayerOut(layer).texts.push_back(std::move(run));
}

const Walker::Style& Walker::StyleOf(std::string_view name) const {
  static const Style kPlain;
  auto it = styles_.find(NameKey(name.empty() ? "Standard" : name));
  return it == styles_.end() ? kPlain : it->second;
}

std::string Walker::TextOf(std::string_view raw) const {
  std::u16string text = Decodificar(raw, version_, *ansi_);
  try {
    text = Uni(text);
  } catch (const Error&) {
    // A broken "\U+" escape is drawn as written.
  }
  return utf8::Encode(text);
}

void Walker::InsertBlock(const Entity& e, std::string_view name, const Affine& place,
                         const Context& ctx, const Props& props) {
  // Each copy is work, also one that draws nothing.
  budget_.Spend(1);
  auto it = blocks_.find(NameKey(name));
  if (it == blocks_.end()) {
    if (!name.empty())
      out_.AddNote(e.line, e.type + " of block \"" + TextOf(name) +
                               "\", which the drawing does not define: skipped");
    return;
  }
  if (std::find(active_blocks_.begin(), active_blocks_.end(), it->first) != active_blocks_.end()) {
    out_.AddNote(e.line, "block \"" + TextOf(name) + "\" inserts itself: skipped");
    return;
  }
  if (ctx.depth >= kMaxNesting) {
    out_.AddNote(e.line, "blocks nested deeper than " + std::to_string(kMaxNesting) + ": skipped");
    return;
  }
  Context inner{Then(Then(Translation(it->second.base * -1), place), ctx.place), props.layer,
                props.color, ctx.depth + 1, ctx.owner};
  active_blocks_.push_back(it->first);
  // Left also when the work runs out inside the block.
  struct Leave {
    std::vector<std::string_view>& active;
    ~Leave() { active.pop_back(); }
  } leave{active_blocks_};
  for (const Entity& child : it->second.entities)
    if (child.type != "ATTDEF") Draw(child, inner);
}

void Walker::DrawInsert(const Entity& e, const Context& ctx, const Props& props) {
  const Point at = e.Pt(10).value_or(Point{});
  const double sx = e.Real(41, 1), sy = e.Real(42, 1), rot = e.Real(50, 0) * kDegree;
  const int cols = std::max(1, e.Int(70, 1)), rows = std::max(1, e.Int(71, 1));
  const double col_step = e.Real(44, 0), row_step = e.Real(45, 0);
  if (static_cast<double>(cols) * rows > 1e5)
    throw Damaged("an array of " + std::to_string(cols) + " by " + std::to_string(rows));
  const Affine to_world = ObjectToWorld(e, e.Real(30, 0));
  // What is drawn on an off layer stays hidden; the block's objects on other layers show.
  auto info = layers_.find(NameKey(props.layer));
  const bool layer_off = info != layers_.end() && info->second.off;
  if (sx != 0 && sy != 0) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        Affine place = Then(Scaling(sx, sy), Translation({c * col_step, r * row_step}));
        place = Then(Then(Then(place, Rotation(rot)), Translation(at)), to_world);
        InsertBlock(e, e.Str(2), place, ctx, props);
      }
  }
  if (layer_off || e.followers.empty()) return;
  // The attributes stand where the first copy of an array stands; every copy shows them.
  const Affine turn = Then(Rotation(rot), to_world);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Point shift = turn(Point{c * col_step, r * row_step}) - turn(Point{});
      Context attribs{Then(Translation(shift), ctx.place), ctx.layer, props.color, ctx.depth,
                      ctx.owner};
      for (const Entity& f : e.followers)
        if (f.type == "ATTRIB") Draw(f, attribs);
    }
}

void Walker::DrawBlockOf(const Entity& e, const Context& ctx, const Props& props) {
  // A dimension's or table's drawn form is its anonymous block; a dimension's block stands in
  // world coordinates, a table's at the table's insertion point.
  Affine place;
  if (e.type == "ACAD_TABLE") place = Translation(e.Pt(10).value_or(Point{}));
  Context owned = ctx;
  owned.owner = e.Str(5);
  InsertBlock(e, e.Str(2), place, owned, props);
}

void Walker::DrawLeader(const Entity& e, const Context& ctx, const Props& props) {
  std::vector<Point> pts;
  for (std::size_t i = 0; i + 1 < e.tags.size(); ++i)
    if (e.tags[i].code == 10 && e.tags[i + 1].code == 20) {
      auto x = ParseReal(e.tags[i].value), y = ParseReal(e.tags[i + 1].value);
      if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        throw Damaged("a vertex is no finite number");
      pts.push_back(ctx.place({*x, *y}));
    }
  if (pts.size() < 2) throw Damaged("fewer than two vertices");
  // A leader whose path is a spline runs smoothly through its vertices.
  if (e.Int(72, 0) == 1 && pts.size() > 2) pts = SplineThrough(budget_, pts, false);
  Emit(props.layer, Path{{std::move(pts)}, false, false, false, props.color});
}

void Walker::DrawImage(const Entity& e, const Context& ctx, const Props& props) {
  const Point at = e.NeedPt(10, "insertion point"), u = e.NeedPt(11, "u vector"),
              v = e.NeedPt(12, "v vector"), size = e.NeedPt(13, "size in pixels");
  // The insertion point is the outer corner of the first pixel. With clipping on, the frame is
  // the clip boundary: pixel coordinates from the top left pixel's centre, y down; a rectangle
  // as two corners.
  std::vector<Point> clip;
  if (e.Int(280, 0) == 1) {
    for (std::size_t i = 0; i + 1 < e.tags.size(); ++i) {
      if (e.tags[i].code != 14 || e.tags[i + 1].code != 24) continue;
      const auto x = ParseReal(e.tags[i].value), y = ParseReal(e.tags[i + 1].value);
      if (x && y && std::isfinite(*x) && std::isfinite(*y)) clip.push_back({*x, *y});
    }
    if (clip.size() == 2) clip = {clip[0], {clip[1].x, clip[0].y}, clip[1], {clip[0].x, clip[1].y}};
    budget_.Spend(clip.size());
  }
  std::vector<Point> frame;
  if (clip.size() >= 3) {
    const Point origin = at + u * 0.5 - v * 0.5;
    for (const Point& p : clip) frame.push_back(ctx.place(origin + u * p.x + v * (size.y - p.y)));
  } else {
    const Point p0 = at, p1 = at + u * size.x, p2 = p1 + v * size.y, p3 = at + v * size.y;
    frame = {ctx.place(p0), ctx.place(p1), ctx.place(p2), ctx.place(p3)};
  }
  Emit(props.layer, Path{{std::move(frame)}, true, false, false, props.color});
}

}  // namespace verbadraft::drawing

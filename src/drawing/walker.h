// The walker over a drawing's objects: it resolves each one's layer, colour and place (through
// nested block references) and adds what it draws to the geometry list. One function per kind
// of object, found through a table by the object's name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codec/codepage.h"
#include "drawing/budget.h"
#include "drawing/entity.h"
#include "drawing/geometry.h"
#include "layout/fonts.h"

namespace verbadraft::drawing {

// The RGB colour of an AutoCAD colour index; 7 (white or black) as black, for the white sheet.
Rgb AciColor(int index);

// A layer, block or style name as the drawing's tables match it: the same whatever its case.
std::string NameKey(std::string_view name);

// Blocks nested deeper than this are not drawn.
inline constexpr int kMaxNesting = 32;

class Walker {
 public:
  // budget: the work the whole drawing may take (see Budget).
  Walker(Geometry& out, int version, const CodePage& ansi, std::uint64_t budget,
         std::function<bool()> going = {});

  void AddLayer(const Entity& e);  // a LAYER table entry
  void AddStyle(const Entity& e);  // a STYLE table entry
  void AddBlock(const std::string& name, Point base, std::vector<Entity> entities);
  // An object of model space; objects of paper space are left out. Once the work has run out,
  // objects are only counted.
  void DrawModelSpace(const Entity& e);
  // After the last object: the note on the objects the work did not reach.
  void Finish();

  // Where the drawing's own text encoding is told by its header.
  void SetEncoding(int version, const CodePage& ansi) { version_ = version, ansi_ = &ansi; }

 private:
  struct Context {
    Affine place;            // the block references' transform down to here
    std::string_view layer;  // the layer a block's layer-0 objects take; empty at the top
    Rgb block_color = 0;     // the colour ByBlock objects take
    int depth = 0;
    std::string_view owner;  // the handle of the dimension or table whose block is drawn
  };
  struct Props {
    std::string layer;
    Rgb color = 0;
  };
  struct LayerInfo {
    Rgb color = 0;
    bool off = false, frozen = false;
  };
  struct Style {
    std::string file, big_font, family;  // codes 3 and 4, the ACAD extended data's family
    double width_factor = 1, oblique = 0, height = 0;
  };
  struct Block {
    Point base;
    std::vector<Entity> entities;
  };
  using Handler = void (Walker::*)(const Entity&, const Context&, const Props&);

  void Draw(const Entity& e, const Context& ctx);
  bool Resolve(const Entity& e, const Context& ctx, Props& props);

  void DrawLine(const Entity&, const Context&, const Props&);
  void DrawLwPolyline(const Entity&, const Context&, const Props&);
  void DrawPolyline(const Entity&, const Context&, const Props&);
  void DrawCircle(const Entity&, const Context&, const Props&);
  void DrawArc(const Entity&, const Context&, const Props&);
  void DrawEllipse(const Entity&, const Context&, const Props&);
  void DrawSpline(const Entity&, const Context&, const Props&);
  void DrawPoint(const Entity&, const Context&, const Props&);
  void DrawSolid(const Entity&, const Context&, const Props&);
  void Draw3dFace(const Entity&, const Context&, const Props&);
  void DrawHatch(const Entity&, const Context&, const Props&);
  void DrawInsert(const Entity&, const Context&, const Props&);
  void DrawBlockOf(const Entity&, const Context&, const Props&);  // DIMENSION, ACAD_TABLE
  void DrawLeader(const Entity&, const Context&, const Props&);
  void DrawImage(const Entity&, const Context&, const Props&);
  void DrawText(const Entity&, const Context&, const Props&);  // TEXT, ATTRIB, ATTDEF
  void DrawMText(const Entity&, const Context&, const Props&);
  void DrawMultiLeader(const Entity&, const Context&, const Props&);

  // Places a block's objects; false (with a note) when the reference cannot be followed.
  void InsertBlock(const Entity& e, std::string_view name, const Affine& place, const Context& ctx,
                   const Props& props);
  // Vertices with start and end widths and bulges, as thin or wide lines.
  struct Vertex {
    Point p;
    double start_width = 0, end_width = 0, bulge = 0;
  };
  void EmitPolyline(const std::vector<Vertex>& v, bool closed, const Affine& m, const Props& props);
  void Emit(const std::string& layer, Path path);
  void Emit(const std::string& layer, TextRun run, const Point (&box)[4]);
  Layer& LayerOut(const std::string& name);
  const Style& StyleOf(std::string_view name) const;
  layout::Font& FontOf(const Style& style);
  // The family an SVG viewer draws a font's texts in.
  const std::string& FamilyOf(layout::Font& font);
  std::string TextOf(std::string_view raw) const;  // a text value as UTF-8

  // The layout of paragraph text (paragraph.cpp).
  struct MTextSpec;
  void LayoutMText(const MTextSpec& spec, const Context& ctx, const Props& props,
                   const std::string& handle);

  Geometry& out_;
  int version_;
  const CodePage* ansi_;
  std::unordered_map<std::string_view, Handler> dispatch_;
  std::map<std::string, LayerInfo> layers_;
  std::map<std::string, Style> styles_;
  layout::FontCatalog fonts_;
  std::map<layout::Font*, std::string> families_;
  std::map<std::string, Block> blocks_;
  std::map<std::string, std::size_t> layer_index_;
  std::vector<std::string_view> active_blocks_;
  Budget budget_;
  bool over_budget_ = false, out_of_memory_ = false;
  std::uint64_t not_drawn_ = 0;  // model-space objects left out (in part) when the work ran out
  // The texts that hold further columns of a paragraph text drawn before them, by handle: their
  // column width. Dropped as they are drawn; at most kMaxLinkedColumns kept.
  static constexpr std::size_t kMaxLinkedColumns = 10000;
  std::map<std::string, double> linked_widths_;
};

}  // namespace verbadraft::drawing

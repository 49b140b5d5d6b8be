// The SVG picture of a geometry list.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "codec/error.h"
#include "drawing/drawing.h"
#include "drawing/text_metrics.h"
#include "roundtrip/streams.h"

namespace verbadraft::drawing {

namespace {

// Numbers with as many decimals as the picture's size calls for, without trailing zeros.
class Numbers {
 public:
  explicit Numbers(double size) {
    decimals_ = std::clamp(5 - static_cast<int>(std::floor(std::log10(size))), 0, 10);
  }
  std::string operator()(double v) const { return Format(v, decimals_); }
  static std::string Format(double v, int decimals) {
    char buf[400];  // room for the largest double in fixed notation
    const auto end =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    std::string s(buf, end);
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
  }

 private:
  int decimals_;
};

std::string Hex(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", c & 0xFFFFFF);
  return buf;
}

// The code point of the well-formed UTF-8 sequence at s[i] and its length; a length of 0 for
// bytes that are no UTF-8 (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point past U+10FFFF).
std::size_t Utf8At(std::string_view s, std::size_t i, char32_t& cp) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  char32_t min = 0;
  if (b < 0x80) return cp = b, 1;
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F, min = 0x80;
  if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F, min = 0x800;
  if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07, min = 0x10000;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Text for an XML document: markup characters escaped, control characters XML cannot hold left
// out, and each byte that is no UTF-8 written as U+FFFD, so that the picture is well-formed
// whatever bytes a drawing or a report holds.
std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = Utf8At(s, i, cp);
    if (n == 0) {
      out += "\uFFFD";
      ++i;
      continue;
    }
    if (cp == '&')
      out += "&amp;";
    else if (cp == '<')
      out += "&lt;";
    else if (cp == '>')
      out += "&gt;";
    else if (cp == '"')
      out += "&quot;";
    else if (cp < 0x20 && cp != '\t' && cp != '\n')
      ;  // CR LF is read as LF anyway
    else if (cp == 0xFFFE || cp == 0xFFFF)
      ;  // which XML excludes
    else
      out.append(s, i, n);
    i += n;
  }
  return out;
}

std::string Summary(const Finding& f) {
  std::string s = f.problem;
  if (!f.detail.empty()) s += ": " + f.detail;
  if (!f.source.empty() || !f.translation.empty())
    s += "\n" + f.source + "\n\u2192 " + f.translation;
  return s;
}

}  // namespace

std::string ProblemColor(std::string_view problem) {
  static const std::map<std::string_view, const char*> kColors = {
      {"too-wide", "#e00000"}, {"missing-glyphs", "#b000d0"}, {"untranslated", "#ff8c00"},
      {"narrowed", "#0070e0"}, {"numbers", "#00a040"},        {"codes", "#a05000"},
      {"spacing", "#a05000"},  {"source-changed", "#c00060"},
  };
  auto it = kColors.find(problem);
  return it == kColors.end() ? "#808080" : it->second;
}

std::vector<Mark> MarksOf(const Geometry& g, const std::vector<Finding>& findings) {
  std::map<std::string, Extents> boxes;
  for (const Finding& f : findings) boxes[f.handle];
  for (const Layer& layer : g.layers)
    for (const TextRun& t : layer.texts) {
      for (const std::string& handle : {t.handle, t.owner}) {
        auto it = boxes.find(handle);
        if (it == boxes.end() || handle.empty()) continue;
        for (Point p : {Point{0, -kDescent * t.height}, Point{t.width, -kDescent * t.height},
                        Point{t.width, t.height}, Point{0, t.height}})
          it->second.Add(t.place(p));
      }
    }
  std::vector<Mark> marks;
  for (const Finding& f : findings) {
    const Extents& e = boxes[f.handle];
    if (e.Empty()) continue;
    // A margin of a fifth of the text's height keeps the mark off the letters.
    const double m = std::min(e.max_x - e.min_x, e.max_y - e.min_y) * 0.2;
    marks.push_back(
        {&f, e.min_x - m, -e.max_y - m, e.max_x - e.min_x + 2 * m, e.max_y - e.min_y + 2 * m});
  }
  return marks;
}

void WriteSvg(const Geometry& g, const std::vector<Finding>& findings,
              const std::function<void(std::string_view)>& out) {
  Extents e = g.extents;
  if (e.Empty()) e = Extents{0, 0, 1, 1};
  double w = e.max_x - e.min_x, h = e.max_y - e.min_y;
  // A picture of one point or one straight line still gets an area to show it in.
  const double size = std::max({w, h, 1e-9});
  if (w < size * 1e-3) e.min_x -= size * 5e-4, w = size * 1e-3;
  if (h < size * 1e-3) e.min_y -= size * 5e-4, h = size * 1e-3;
  if (!g.extents.Empty()) {
    // A margin of a fiftieth keeps what stands at the edges whole: line widths, and letters
    // that reach past a text's box (accents, a viewer's face wider than the one measured).
    const double margin = size / 50;
    e.min_x -= margin, e.min_y -= margin, w += 2 * margin, h += 2 * margin;
    e.max_y = e.min_y + h;
  }
  const Numbers n(size);
  const double stroke = size / 1500;
  const double px = 1600 / size;
  std::string s;
  s.reserve(1 << 16);
  auto flush = [&] {
    if (s.size() > (1 << 16)) out(s), s.clear();
  };
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" xml:space=\"preserve\"";
  s += " viewBox=\"" + n(e.min_x) + " " + n(-e.max_y) + " " + n(w) + " " + n(h) + "\"";
  s += " width=\"" + Numbers::Format(w * px, 0) + "\" height=\"" + Numbers::Format(h * px, 0) +
       "\">\n";
  if (g.extents.Empty()) s += "<!-- nothing to draw -->\n";
  s += "<rect x=\"" + n(e.min_x) + "\" y=\"" + n(-e.max_y) + "\" width=\"" + n(w) + "\" height=\"" +
       n(h) + "\" fill=\"#ffffff\"/>\n";
  s += "<g fill=\"none\" stroke-width=\"" + n(stroke) +
       "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (const Layer& layer : g.layers) {
    if (layer.paths.empty() && layer.texts.empty()) continue;
    s += "<g data-layer=\"" + Escape(layer.name) + "\">\n";
    for (const Path& p : layer.paths) {
      const std::string color = Hex(p.color);
      if (p.dot) {
        const Point c = p.loops[0][0];
        s += "<circle cx=\"" + n(c.x) + "\" cy=\"" + n(-c.y) + "\" r=\"" + n(stroke * 1.5) +
             "\" fill=\"" + color + "\"/>\n";
        continue;
      }
      s += "<path d=\"";
      for (const auto& loop : p.loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
          s += i == 0 ? "M" : i == 1 ? " L" : " ";
          s += n(loop[i].x) + " " + n(-loop[i].y);
        }
        if (p.closed) s += "Z";
      }
      s += "\" stroke=\"" + color + "\"";
      if (p.filled) s += " fill=\"" + color + (p.hatch ? "\" fill-rule=\"evenodd\"" : "\"");
      s += "/>\n";
      flush();
    }
    for (const TextRun& t : layer.texts) {
      // Scaled along its baseline to the width measured: Qt's SVG renderer and rsvg-convert
      // draw a text at its font's own width whatever its textLength says; browsers stretch it
      // to the textLength, which is then the width before the scale.
      const Affine m = Then(Scaling(t.x_scale, 1), t.place);
      // The text's own plane has y up like the drawing's; SVG's has y down on both sides.
      s += "<text transform=\"matrix(" + Numbers::Format(m.a, 6) + " " + Numbers::Format(-m.b, 6) +
           " " + Numbers::Format(-m.c, 6) + " " + Numbers::Format(m.d, 6) + " " + n(m.e) + " " +
           n(-m.f) + ")\"";
      s += " font-family=\"" + Escape(t.family) + "\" font-size=\"" +
           Numbers::Format(EmSize(t.height), 6) + "\"";
      if (t.width > 0)
        s += " textLength=\"" + Numbers::Format(t.width / t.x_scale, 6) +
             "\" lengthAdjust=\"spacingAndGlyphs\"";
      s += " fill=\"" + Hex(t.color) + "\" stroke=\"none\"";
      if (!t.handle.empty()) s += " data-handle=\"" + Escape(t.handle) + "\"";
      s += ">";
      s += Escape(t.text);
      s += "</text>\n";
      flush();
    }
    s += "</g>\n";
  }
  s += "</g>\n";

  if (!findings.empty()) {
    const std::vector<Mark> marks = MarksOf(g, findings);
    s += "<g id=\"findings\" stroke-width=\"" + n(stroke * 2.5) + "\">\n";
    std::map<std::string, int> counts;
    for (const Mark& mk : marks) {
      const std::string color = ProblemColor(mk.finding->problem);
      ++counts[mk.finding->problem];
      s += "<rect x=\"" + n(mk.x) + "\" y=\"" + n(mk.y) + "\" width=\"" + n(mk.width) +
           "\" height=\"" + n(mk.height) + "\" fill=\"" + color +
           "\" fill-opacity=\"0.12\" stroke=\"" + color + "\"><title>" +
           Escape(Summary(*mk.finding)) + "</title></rect>\n";
      flush();
    }
    // The legend in the picture's top left corner: a line for each problem marked, and how
    // many findings name texts the drawing does not draw.
    const double line = size / 45;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [problem, count] : counts)
      rows.push_back({ProblemColor(problem), problem + " (" + std::to_string(count) + ")"});
    const std::size_t unplaced = findings.size() - marks.size();
    if (unplaced > 0)
      rows.push_back({"#808080", std::to_string(unplaced) + " not drawn in this picture"});
    const double x0 = e.min_x, y0 = -e.max_y;
    s += "<g id=\"legend\" font-family=\"" + std::string(kPlainFamily) + "\" font-size=\"" +
         n(line * 0.7) + "\">\n";
    s += "<rect x=\"" + n(x0) + "\" y=\"" + n(y0) + "\" width=\"" + n(line * 12) + "\" height=\"" +
         n(line * (rows.size() + 0.5)) +
         "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#808080\"/>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double y = y0 + line * (i + 0.25);
      s += "<rect x=\"" + n(x0 + line * 0.3) + "\" y=\"" + n(y + line * 0.15) + "\" width=\"" +
           n(line * 0.7) + "\" height=\"" + n(line * 0.7) + "\" fill=\"" + rows[i].first +
           "\" fill-opacity=\"0.3\" stroke=\"" + rows[i].first + "\"/>\n";
      s += "<text x=\"" + n(x0 + line * 1.3) + "\" y=\"" + n(y + line * 0.75) +
           "\" fill=\"#000000\">" + Escape(rows[i].second) + "</text>\n";
    }
    s += "</g>\n</g>\n";
  }
  s += "</svg>\n";
  out(s);
}

void WriteSvgFile(const Geometry& g, const std::vector<Finding>& findings,
                  const std::string& path) {
  FileWriter file(path, FileWriter::Temporary{});
  WriteSvg(g, findings, [&](std::string_view piece) { file.Write(piece); });
  file.ReplaceTarget();
}

std::string CheckReportBeside(const std::string& drawing) {
  const std::string suffix = "-trans.dxf";
  if (drawing.size() <= suffix.size()) return {};
  std::string tail = drawing.substr(drawing.size() - suffix.size());
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (tail != suffix) return {};
  return drawing.substr(0, drawing.size() - 4) + "-check.csv";
}

}  // namespace verbadraft::drawing

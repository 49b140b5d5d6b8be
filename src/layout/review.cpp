#include "layout/review.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "codec/codec.h"
#include "codec/numbers.h"
#include "codec/utf8.h"
#include "layout/check_report.h"
#include "layout/fitting.h"
#include "layout/fonts.h"
#include "layout/style_table.h"
#include "layout/text_metrics.h"
#include "roundtrip/host.h"
#include "roundtrip/names.h"

namespace verbadraft::layout {

namespace {

// The face of a font collection for a text's script: Korean, Japanese or (by default) simplified
// Chinese, as CAD users name the faces of the CJK collections.
std::string_view FaceForScript(std::u16string_view text) {
  bool han = false;
  for (char16_t c : text) {
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF)) return "KR";
    if (c >= 0x3040 && c <= 0x30FF) return "JP";
    if (c >= 0x4E00 && c <= 0x9FFF) han = true;
  }
  return han ? "SC" : "";
}

class DrawingReview : public ObjectReview {
 public:
  DrawingReview(const ReviewSetup& setup, Host& host)
      : setup_(setup),
        host_(host),
        fit_(host.Option(Flag::kFit)),
        minimum_(host.FitMinimum()),
        report_(CheckReportPath(setup.drawing)) {}

  bool Wants(std::string_view object) const override {
    return object == "TEXT" || object == "MTEXT" || object == "ATTRIB" || object == "ATTDEF" ||
           object == "DIMENSION" || object == "MULTILEADER" || object == "STYLE" ||
           object == "BLOCK" || object == "ENDBLK" || object == "ACAD_TABLE" ||
           object == "TABLECONTENT";
  }

  void Review(std::vector<ReviewGroup>& object, bool with_source) override {
    if (object.empty()) return;
    const std::string& name = object.front().value;
    if (name == "STYLE")
      return styles_.Learn(object, [this](std::string_view v) { return Decode(v); });
    if (name == "BLOCK" || name == "ENDBLK") {
      // A table's drawn copy stands in an anonymous block "*T...", its cells' texts wrapped at
      // their cells' widths.
      table_block_ = false;
      for (const ReviewGroup& g : object)
        if (name == "BLOCK" && g.code == 2)
          table_block_ = g.value.size() > 2 && g.value[0] == '*' && (g.value[1] | 0x20) == 't';
      return;
    }
    if (name == "ACAD_TABLE" || name == "TABLECONTENT") return NarrowCells(object);
    bool translated = false;
    for (const ReviewGroup& g : object) translated = translated || g.id != 0;
    if (!translated) return;
    if (name == "MTEXT") NoteDictionary(object);
    ReviewText(name, object, with_source);
  }

  void FieldLost(std::u16string_view handle, std::u16string_view layer,
                 std::u16string_view translation, std::u16string_view value) override {
    Finding f;
    const auto unit = units_with_dictionaries_.find(std::u16string(handle));
    if (unit != units_with_dictionaries_.end()) f.unit = unit->second;
    f.handle = handle;
    f.object = u"MTEXT";
    f.layer = layer;
    f.problem = Problem::kField;
    f.detail = utf8::Encode(Readable(std::u16string(value)));
    f.translation = Readable(std::u16string(translation));
    report_.Add(f);
  }

  void SourceLost(const std::string& cause) override {
    host_.AppendLog(Shown(setup_.source) +
                    " is no longer the drawing the translation was extracted from (" + cause +
                    "): the texts are not fitted or compared with it\r\n");
  }

  void SourceChanged(const ChangedSource& unit) override {
    Finding f;
    for (char c : unit.unit.substr(0, unit.unit.find('.')))
      f.unit = f.unit * 10 + static_cast<std::uint32_t>(c - '0');
    f.handle = unit.handle;
    f.problem = Problem::kSourceChanged;
    f.detail = "unit " + unit.unit + ": the file's source, then the drawing's text";
    f.source = unit.file_source;
    f.translation = unit.drawing_text;
    report_.Add(f);
  }

  void Finish() override {
    report_.Complete();
    const auto& n = report_.counts();
    std::string line = "Check:";
    for (std::size_t p = 0; p < kProblems; ++p) {
      // Text fields are rare: their count shows only when there is one to look at.
      if (static_cast<Problem>(p) == Problem::kField && n[p] == 0) continue;
      // Only a rebuild of an XLIFF file with its drawing beside it can find changed sources.
      if (static_cast<Problem>(p) == Problem::kSourceChanged && n[p] == 0) continue;
      line += std::string(p == 0 ? " " : ", ") + std::to_string(n[p]) + " " +
              std::string(ProblemName(static_cast<Problem>(p)));
    }
    host_.AppendLog(line + " - " + Shown(report_.path()) + "\r\n");
    // With a style font, the rebuild has named them already, with what it did for them.
    if (!setup_.style_font)
      for (const std::string& s : styles_.missing())
        host_.AppendLog("Style " + s +
                        " is not in the drawing: its texts are measured in the Standard style's "
                        "font\r\n");
    if (n[static_cast<std::size_t>(Problem::kMissingGlyphs)] > 0 && !setup_.style_font)
      host_.AppendLog(
          "The fonts of the text styles lack characters of the translation: choose a font that "
          "has them with \"Replace text style font\" (--style-font FILE)\r\n");
  }

 private:
  // A translated paragraph text with an extension dictionary may hold a text field, which the
  // rebuild tells about by handle as it writes the field: its unit is kept for the report.
  void NoteDictionary(const std::vector<ReviewGroup>& object) {
    std::u16string handle;
    std::uint32_t unit = 0;
    bool dictionary = false;
    for (const ReviewGroup& g : object) {
      if (g.code == 5 && handle.empty()) handle = Decode(g.value);
      if (g.code == 102 && g.value == "{ACAD_XDICTIONARY") dictionary = true;
      if (g.id != 0 && unit == 0) unit = g.id;
    }
    if (dictionary && !handle.empty()) units_with_dictionaries_[handle] = unit;
  }

  std::u16string Decode(std::string_view bytes) const {
    return Decodificar(bytes, setup_.header.version, *setup_.header.ansi);
  }

  // A value as the report shows it: "\U+" escapes as their characters.
  static std::u16string Readable(const std::u16string& value) {
    try {
      return Uni(value, /*keep_line_breaks=*/true);
    } catch (const Error&) {
      return value;
    }
  }

  void ReviewText(const std::string& name, std::vector<ReviewGroup>& object, bool with_source) {
    const bool single_line = name == "TEXT" || name == "ATTRIB" || name == "ATTDEF";
    const bool paragraph = name == "MTEXT";
    std::u16string handle, layer;
    std::string style_name;
    std::ptrdiff_t width_group = -1, height_group = -1, wrap_group = -1, alignment_group = -1;
    std::string chunks;  // the source's leading chunks of a paragraph text
    for (std::size_t i = 0; i < object.size(); ++i) {
      const ReviewGroup& g = object[i];
      const auto at = static_cast<std::ptrdiff_t>(i);
      if (g.code == 5) handle = Decode(g.value);
      if (g.code == 8) layer = Decode(g.value);
      if (g.code == 7) style_name = utf8::Encode(Decode(g.value));
      if (g.code == 40) height_group = at;
      if (g.code == 41 && single_line) width_group = at;
      if (g.code == 41 && paragraph) wrap_group = at;
      if (g.code == 72) alignment_group = at;
    }
    const Style& style = styles_.Of(style_name);
    // What measuring the text takes, read once a text is to be measured: a text left as its
    // source was is not.
    struct Measures {
      Font* font;
      double height, width_factor, wrap;
      int alignment;
    };
    std::optional<Measures> measures;
    auto measured = [&]() -> const Measures& {
      if (measures) return *measures;
      auto number = [&](std::ptrdiff_t group, double otherwise) {
        return group < 0
                   ? otherwise
                   : LeadingNumberOr(object[static_cast<std::size_t>(group)].value, otherwise);
      };
      Measures m{&fonts_.StyleFont(style.file, style.big_font, style.family),
                 number(height_group, 0), number(width_group, 1), number(wrap_group, 0),
                 static_cast<int>(number(alignment_group, 0))};
      if (m.height <= 0) m.height = style.height > 0 ? style.height : 2.5;
      return measures.emplace(m);
    };

    // A width factor group is set, or added, once the groups have all been read.
    double narrowed_to = 0;
    std::size_t value_group = 0;
    for (std::size_t i = 0; i < object.size(); ++i) {
      ReviewGroup& g = object[i];
      if (paragraph && g.code == 3 && g.id == 0) chunks += g.source;
      if (g.id == 0) continue;
      const std::u16string translation = Decode(g.value);
      std::u16string source;
      if (with_source) source = Decode(paragraph && g.code == 1 ? chunks + g.source : g.source);
      Finding finding;
      finding.unit = g.id;
      finding.handle = handle;
      finding.object = utf8::Decode(name);
      finding.layer = layer;
      finding.source = Readable(source);
      finding.translation = Readable(translation);
      // The text of an object that draws it: a single-line text's value, a paragraph's,
      // a dimension's override, a multileader's text.
      const bool drawn_text = name == "MULTILEADER" ? g.code == 304 : g.code == 1;
      const bool as_paragraph = !single_line;
      // Without fitting a text keeps its own width: that is the narrowest it may take.
      const int minimum = fit_ ? minimum_ : 100;
      auto look = [&] {
        const Measures& m = measured();
        return TextLook{m.font, m.height, single_line ? m.width_factor : style.width_factor};
      };
      // Characters that the fonts lack are measured in fonts that have them: the rows about the
      // text's width and glyphs say in which.
      std::optional<std::string> substitutes;
      auto add = [&](Problem problem, std::string detail) {
        finding.problem = problem;
        finding.detail = std::move(detail);
        if (problem == Problem::kNarrowed || problem == Problem::kTooWide ||
            problem == Problem::kMissingGlyphs) {
          if (!substitutes) substitutes = Substitutes(look(), source, translation, as_paragraph);
          if (!substitutes->empty()) finding.detail += "; measured partly in " + *substitutes;
        }
        report_.Add(finding);
      };

      // Fitting, or, with fitting off, the same measure at the text's own width: a translation
      // wider than its source at the narrowest width it may take is too wide.
      if (with_source && drawn_text && source != translation) {
        const TextLook look_of = look();
        const double width_factor = measured().width_factor, wrap = measured().wrap;
        const int alignment = measured().alignment;
        if (single_line && alignment != 3 && alignment != 5) {
          const Fit fit = FitWidth(SingleLineWidth(look_of, source),
                                   SingleLineWidth(look_of, translation), minimum);
          if (fit.outcome != Fit::Outcome::kUnchanged) {
            const double to = width_factor * fit.factor;
            if (fit_) {
              narrowed_to = to;
              value_group = i;
            }
            Report(add, fit, "");
          }
        } else if (as_paragraph) {
          Fit fit;
          if (paragraph && wrap > 0) {
            fit = FitWrapped(fonts_, look_of, source, translation, wrap, minimum,
                             table_block_ ? Space::kCell : Space::kField);
          } else {
            fit = FitWidth(MeasureParagraph(fonts_, look_of, source).width(),
                           MeasureParagraph(fonts_, look_of, translation).width(), minimum);
          }
          std::string lines;
          if (fit.source_lines > 0 && fit.lines != fit.source_lines)
            lines = ", " + std::to_string(fit.lines) + " lines where its source has " +
                    std::to_string(fit.source_lines);
          if (fit.outcome != Fit::Outcome::kUnchanged && !fit_) {
            Report(add, fit, lines);
          } else if (fit.outcome != Fit::Outcome::kUnchanged) {
            const double to = style.width_factor * fit.factor;
            if (table_block_) narrowed_cells_[g.id] = FormatFactor(to);
            g.value = "{\\W" + FormatFactor(to) + ";" + g.value + "}";
            Report(add, fit, lines);
          }
        }
      }

      // A text left as its source was: nothing to fit, no character its source lacks, the same
      // numbers and codes. Untouched drawings are made of them.
      if (with_source && source == translation) {
        if (HasLetters(finding.source)) add(Problem::kUntranslated, "");
        continue;
      }

      // Characters the fonts lack, but for those its source has too: those the drawing drew
      // already, and the real SHX font may well have. The source is compared as it reads, its
      // "\U+" escapes as their characters: drawings of code-page versions write every character
      // outside the code page so.
      const std::u16string& source_chars = finding.source;
      std::u32string missing;
      std::string fonts_lacking;
      if (as_paragraph) {
        for (const MissingGlyphs& m : MeasureParagraph(fonts_, look(), translation).missing) {
          std::u32string chars;
          for (char32_t c : m.characters)
            if (!Holds(source_chars, c)) chars.push_back(c);
          if (chars.empty()) continue;
          missing += chars;
          fonts_lacking += (fonts_lacking.empty() ? "" : "; ") + m.font;
        }
      } else {
        Font& font = *measured().font;
        for (char32_t c : MissingInSingleLine(font, translation))
          if (!Holds(source_chars, c)) missing.push_back(c);
        fonts_lacking = font.Describe();
      }
      if (!missing.empty())
        add(Problem::kMissingGlyphs, utf8::Encode(ToUtf16(missing)) + " not in " + fonts_lacking);

      if (!with_source) continue;
      // As they read: a rebuild writes the escapes of a text it did not change in its own case.
      if (finding.source == finding.translation && HasLetters(finding.source))
        add(Problem::kUntranslated, "");
      // A paragraph left in the source's language among translated ones.
      if (paragraph)
        for (const UntranslatedParagraph& p :
             UntranslatedParagraphs(finding.source, finding.translation))
          add(Problem::kUntranslated, "paragraph " + std::to_string(p.paragraph) + " of " +
                                          std::to_string(p.of) + ": " +
                                          utf8::Encode(Excerpt(p.text, 0, 0)));
      if (!SameNumbers(finding.source, finding.translation, single_line))
        add(Problem::kNumbers, "");
      // Each difference of the codes its own row, quoting the text around it.
      for (CodeDifference& d : CodeDifferences(finding.source, finding.translation, single_line)) {
        finding.source = std::move(d.source);
        finding.translation = std::move(d.translation);
        add(d.problem, std::move(d.detail));
      }
    }
    if (narrowed_to > 0)
      SetWidthFactor(object, width_group, height_group, value_group, narrowed_to);
  }

  // The fonts that measure characters of a text's source or translation in place of the fonts
  // that lack them, as the report names them: "unicode.lff, NotoSansCJK-Regular.ttc".
  std::string Substitutes(const TextLook& look, std::u16string_view source,
                          std::u16string_view translation, bool as_paragraph) {
    std::vector<std::string> names;
    for (std::u16string_view text : {source, translation}) {
      if (text.empty()) continue;
      for (std::string& name : as_paragraph ? MeasureParagraph(fonts_, look, text).substitutes
                                            : SubstitutesInSingleLine(*look.font, text))
        if (std::find(names.begin(), names.end(), name) == names.end())
          names.push_back(std::move(name));
    }
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
  }

  // A table keeps each cell's text beside its drawn copy, and a CAD program that lays the table
  // out anew wraps the cells' texts at their widths: a cell whose drawn copy was narrowed gets
  // the same "\W" there, so that it keeps the lines it has in the copy. The copy is the cell's
  // row in the report.
  void NarrowCells(std::vector<ReviewGroup>& object) {
    for (ReviewGroup& g : object) {
      if (g.id == 0 || (g.code != 1 && g.code != 302)) continue;
      const auto cell = narrowed_cells_.find(g.id);
      if (cell != narrowed_cells_.end()) g.value = "{\\W" + cell->second + ";" + g.value + "}";
    }
  }

  // The detail in words a translator acts on: how far the text was narrowed; for one still too
  // wide, by how much, or in how many lines.
  template <typename Add>
  void Report(Add& add, const Fit& fit, const std::string& lines) {
    const std::string narrowed =
        "narrowed to " + std::to_string(std::lround(fit.factor * 100)) + " % of its width";
    if (fit.outcome == Fit::Outcome::kNarrowed) {
      add(Problem::kNarrowed, narrowed + lines);
      return;
    }
    const std::string percent = FormatFixed(fit.overflow * 100, 1);
    const std::string wider =
        lines.empty() ? percent + " % wider than its source" : lines.substr(2);
    // Without fitting the text stands at its own width.
    if (!fit_) {
      add(Problem::kTooWide, wider + ", not narrowed (fitting is off)");
      return;
    }
    add(Problem::kTooWide, wider + ", even " + narrowed);
  }

  // Sets a single-line text's width factor, adding the group after its height (or its value)
  // where it has none.
  static void SetWidthFactor(std::vector<ReviewGroup>& object, std::ptrdiff_t width_group,
                             std::ptrdiff_t height_group, std::size_t value_group, double to) {
    if (width_group >= 0) {
      object[static_cast<std::size_t>(width_group)].value = FormatFactor(to);
      return;
    }
    const std::size_t after =
        height_group >= 0 ? static_cast<std::size_t>(height_group) : value_group;
    ReviewGroup added;
    added.code = 41;
    added.code_line = CodeLineLike(object[after].code_line, 41);
    added.value = FormatFactor(to);
    object.insert(object.begin() + static_cast<std::ptrdiff_t>(after) + 1, added);
  }

  // A code line for a group code written as the drawing writes its codes: right-aligned to the
  // width of the model line ("  1" gives " 41"), or bare.
  static std::string CodeLineLike(const std::string& model, int code) {
    const std::string digits = std::to_string(code);
    const std::size_t width = model.size();
    return width > digits.size() ? std::string(width - digits.size(), ' ') + digits : digits;
  }

  static bool Holds(std::u16string_view text, char32_t c) {
    if (c > 0xFFFF) {
      const std::u16string pair = ToUtf16(std::u32string(1, c));
      return text.find(pair) != std::u16string_view::npos;
    }
    return text.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
  }

  static std::u16string ToUtf16(const std::u32string& s) {
    std::u16string out;
    for (char32_t c : s) {
      if (c > 0xFFFF) {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(c));
      }
    }
    return out;
  }

  ReviewSetup setup_;
  Host& host_;
  const bool fit_;
  const int minimum_;
  CheckReport report_;
  FontCatalog fonts_;
  StyleTable styles_;
  std::map<std::u16string, std::uint32_t> units_with_dictionaries_;  // by handle
  bool table_block_ = false;  // the objects are in a table's drawn copy
  // The width factors of the drawn copies' texts that were narrowed, by their first identifier.
  std::map<std::uint32_t, std::string> narrowed_cells_;
};

class Format : public ReviewFormat {
 public:
  std::unique_ptr<ObjectReview> Start(const ReviewSetup& setup, Host& host) const override {
    return std::make_unique<DrawingReview>(setup, host);
  }
  std::string FamilyOfFontFile(const std::string& file, std::u16string_view text) const override {
    FontCatalog fonts;
    return fonts.FamilyOfFile(file, FaceForScript(text));
  }
};

}  // namespace

const ReviewFormat& Review() {
  static const Format format;
  return format;
}

std::string CheckReportPath(const std::string& drawing) {
  return DropLastChars(drawing, 4) + "-check.csv";
}

}  // namespace verbadraft::layout

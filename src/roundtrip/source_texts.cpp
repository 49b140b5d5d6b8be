/*
 * Finds the source texts of wanted identifiers by scanning the drawing beside the pair again and
 * checking each line the scan would write against the trans2 file. SourceSink throws Mismatch at
 * the first line that differs, and FindSourceTexts then discards everything found. When the
 * drawing cannot be used, HandlesFromTemplate reads handles from the trans2 file's own group codes
 * and values.
 */
#include "roundtrip/source_texts.h"

#include <optional>

#include "codec/error.h"
#include "roundtrip/names.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"
#include "roundtrip/translations.h"

namespace verbadraft {

namespace {

// Thrown from inside the scan to stop it; carries the trans2 line number where the scan left the
// file.
struct Mismatch {
  std::uint64_t line;
};

// The identifiers of the tokens in a template line.
template <typename Each>
void ForEachToken(std::u16string_view line, Each each) {
  // A token is "##", six identifier characters and "##", ten in all; the loop stops once fewer
  // than ten characters remain from a "##".
  for (std::size_t k = line.find(u"##"); k != std::u16string_view::npos && k + 10 <= line.size();
       k = line.find(u"##", k + 1)) {
    if (line[k + 8] != u'#' || line[k + 9] != u'#') continue;
    if (auto id = IdentifierNumber(line.substr(k + 2, 6))) {
      each(*id);
      // With the loop's k + 1, the next search starts just past this token, so its closing "##" is
      // not taken as an opening one.
      k += 9;
    }
  }
}

// Checks the scan against the trans2 file line by line and keeps the wanted texts.
class SourceSink : public ScanSink {
 public:
  SourceSink(Utf16LineReader& trans2, const std::set<std::uint32_t>& ids, SourceTexts& found)
      : trans2_(trans2), ids_(ids), found_(found) {}

  void Trans2Line(std::u16string_view line) override {
    std::u16string_view expected;
    // Each line the scan would write must be the next trans2 line; a trans2 file that runs out
    // first also counts as a mismatch.
    if (!trans2_.Next(expected) || expected != line) throw Mismatch{trans2_.line_number()};
  }
  void Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) override {
    if (ids_.count(id) > 0) found_.texts[id] = std::u16string(text);
  }
  bool WantsValues() const override { return true; }
  void Value(std::u16string_view template_line, const ValueContext& context) override {
    if (context.handle.empty()) return;
    ForEachToken(template_line, [&](std::uint32_t id) {
      // A structural copy's handle never hides its original's.
      if (ids_.count(id) > 0) found_.handles.emplace(id, context.handle);
    });
  }

 private:
  Utf16LineReader& trans2_;
  const std::set<std::uint32_t>& ids_;
  SourceTexts& found_;
};

// Drops the 11 characters of "-trans1.txt", so NAME-trans1.txt gives NAME, then tries three
// spellings of the extension.
std::optional<std::string> DrawingOf(const std::string& trans1) {
  const std::string base = DropLastChars(trans1, 11);
  for (const char* end : {".dxf", ".DXF", ".Dxf"})
    if (filecheck(base + end)) return base + end;
  return std::nullopt;
}

// The handle (group code 5) of the object each wanted token stands in, from the trans2 file.
void HandlesFromTemplate(const std::string& trans2_path, const std::set<std::uint32_t>& ids,
                         SourceTexts& found) {
  Utf16LineReader trans2(trans2_path);
  std::u16string_view line;
  std::u16string handle;
  bool code_position = true;
  int code = -1;
  // Lines alternate between a group code and its value; code_position says which one the current
  // line is.
  while (trans2.Next(line)) {
    if (code_position) {
      code = GroupCode(line);
    } else if (code == 0) {
      // Code 0 starts a new object, so a handle never carries over to the next object.
      handle.clear();
    } else if (code == 5) {
      handle.assign(line);
    } else if (!handle.empty()) {
      ForEachToken(line, [&](std::uint32_t id) {
        // emplace keeps the first handle found for an identifier.
        if (ids.count(id) > 0) found.handles.emplace(id, handle);
      });
    }
    code_position = !code_position;
  }
}

}  // namespace

SourceTexts FindSourceTexts(Host& host, const std::string& trans1, const std::string& trans2,
                            const std::set<std::uint32_t>& ids) {
  SourceTexts found;
  const std::optional<std::string> drawing = DrawingOf(trans1);
  if (!drawing) {
    found.unavailable = "the drawing " + Shown(DropLastChars(trans1, 11)) +
                        ".dxf is not beside the translation file";
  } else {
    try {
      RefuseNonTextDrawing(*drawing);
      // The header scan uses up this reader, so the main scan reads the file again from its start.
      ByteLineReader in(*drawing);
      const DrawingHeader header = ScanHeader(in);
      ByteLineReader again(*drawing);
      Utf16LineReader template_lines(trans2);
      SourceSink sink(template_lines, ids, found);
      MainScan(again, header, host, sink);
      std::u16string_view rest;
      // Lines left in trans2 after the scan mean the drawing now yields fewer lines.
      if (template_lines.Next(rest)) throw Mismatch{template_lines.line_number()};
    } catch (const Mismatch& m) {
      // Partial results are dropped, so no text from a drawing that did not match is used.
      found.texts.clear();
      found.handles.clear();
      found.unavailable = "the drawing " + Shown(*drawing) +
                          " no longer matches the trans2 file (from line " +
                          std::to_string(m.line) + "), or was extracted with other options";
    } catch (const Error& e) {
      found.texts.clear();
      found.handles.clear();
      found.unavailable = "the drawing cannot be read: " + Shown(e.Describe());
    }
  }
  if (!found.unavailable.empty()) {
    try {
      HandlesFromTemplate(trans2, ids, found);
    } catch (const Error&) {
      // The merge read the same file a moment ago; handles are only a help to find the text.
    }
  }
  return found;
}

}  // namespace verbadraft

// The fonts a drawing's texts are drawn in, found on this machine and kept open for measuring.
//
// A drawing names a font in three ways: a text style's font file (group code 3, with a big font
// in code 4 and sometimes a TrueType family in its ACAD extended data), a paragraph text's "\f"
// family and its "\F" font file. TrueType and OpenType fonts are found through fontconfig, by
// file name or family, and measured with FreeType. SHX fonts are compiled shapes that only CAD
// programs ship; each is measured by the LibreCAD font (.lff) of the same name where one is
// installed ("txt" by LibreCAD's "standard", as LibreCAD draws it), and otherwise by the
// machine's sans-serif font. A font that is not on this machine is measured by that sans-serif
// stand-in as well, and says so.
//
// Every measure is in text heights: a text's height (code 40, "\H") is the height of its capital
// letters, as CAD programs take it for SHX and TrueType fonts alike.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verbadraft::layout {

// A font, file or style name as fonts are matched: ASCII letters in lower case.
std::string AsciiLower(std::string_view s);

class Font {
 public:
  enum class Kind {
    kOutline,  // a TrueType or OpenType font, found as named
    kStroke,   // an SHX font measured by its LibreCAD namesake
    kStandIn,  // the sans-serif font in place of one not on this machine
  };
  virtual ~Font() = default;
  // The advance of one character in a text 1 unit high with width factor 1; a character the
  // font lacks advances as the font draws its stand-in mark (a square or diamond).
  virtual double Advance(char32_t c) = 0;
  virtual bool Has(char32_t c) = 0;
  Kind kind() const { return kind_; }
  // The font as the drawing named it ("simplex.shx", "Arial", "arial.ttf").
  const std::string& requested() const { return requested_; }
  // What measures it: "simplex.lff", "DejaVuSans.ttf"...
  const std::string& used() const { return used_; }
  // For the user: "simplex.shx (measured as simplex.lff)", "arial.ttf (not on this machine,
  // measured as DejaVuSans.ttf)".
  std::string Describe() const;
  // The font that draws a character this one lacks in its place, as CAD programs substitute:
  // for an SHX font LibreCAD's "unicode" font, then the face fontconfig finds for the character;
  // for a TrueType font, fontconfig's best face for it. Null when this font has the character
  // or no font on this machine has it. Its advances are in text heights too: it is drawn at the
  // text's height.
  Font* Substitute(char32_t c);

 protected:
  Font(Kind kind, std::string requested, std::string used)
      : kind_(kind), requested_(std::move(requested)), used_(std::move(used)) {}
  // A stand-in for names that were not looked for (past a catalog's cap), not for ones missing.
  void MarkUnsearched() { searched_ = false; }

 private:
  friend class FontCatalog;
  Kind kind_;
  std::string requested_, used_;
  std::function<Font*(char32_t)> substitute_;  // given by the catalog that keeps the font
  bool searched_ = true;
};

// Whether a character is one of those that SHX fonts keep in a big font: Han ideographs, kana,
// Hangul and their punctuation and full-width forms.
bool IsCjk(char32_t c);

// The folders LibreCAD's fonts are installed in on this machine.
std::vector<std::string> DefaultLffFolders();

// Finds fonts and keeps each open once (FreeType faces, parsed LibreCAD fonts), so that measuring
// a text costs a few table look-ups. A face is opened once per file however many names lead to
// it, and every name that is not found shares the one stand-in face. A catalog looks for at most
// kMaxFonts names (a drawing's); the texts of any further name are measured by the stand-in, so
// that a file naming thousands of fonts costs neither a search nor a font each. Not shared between
// threads.
class FontCatalog {
 public:
  static constexpr std::size_t kMaxFonts = 256;
  explicit FontCatalog(std::vector<std::string> lff_folders = DefaultLffFolders());
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // A text style's font: its font file (code 3: "txt", "simplex.shx", "arial.ttf"), its big
  // font (code 4: "bigfont.shx"; an SHX font without one lacks every CJK character) and the
  // TrueType family of its extended data, tried when the file is not found. An empty file is
  // "txt", as CAD programs take it. Texts are UTF-8.
  Font& StyleFont(std::string_view file, std::string_view big_font = {},
                  std::string_view family = {});
  // A paragraph text's "\f" family ("Arial", "SimSun").
  Font& Family(std::string_view family);
  // The family a font file gives itself, as fontconfig reads it ("Noto Sans CJK SC" for one of
  // the faces of NotoSansCJK-Regular.ttc); prefer picks among the faces of a collection the one
  // whose family ends in it ("SC", "JP"...). Empty when the file is not found.
  std::string FamilyOfFile(std::string_view file, std::string_view prefer = {});

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace verbadraft::layout

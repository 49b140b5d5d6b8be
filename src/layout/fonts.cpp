#include "layout/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "codec/error.h"
#include "layout/lff.h"
#include "roundtrip/streams.h"

namespace verbadraft::layout {

namespace {

// The file name of a path written in a drawing, whichever system's separators it has.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool IsShxName(std::string_view name) {
  const std::string lower = AsciiLower(BaseName(name));
  // CAD programs take a font named without extension ("txt", "simplex") as an SHX font.
  return lower.find('.') == std::string::npos ||
         (lower.size() > 4 && lower.substr(lower.size() - 4) == ".shx");
}

// A TrueType or OpenType face, opened once per file and face index however many names lead to
// it, its advances kept as they are asked for.
class OutlineFace {
 public:
  explicit OutlineFace(FT_Face face) : face_(face) {
    double cap = 0;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0)
      cap = os2->sCapHeight;
    if (cap <= 0 && FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE) == 0)
      cap = static_cast<double>(face->glyph->metrics.height);
    if (cap <= 0) cap = 0.7 * face->units_per_EM;
    per_unit_ = 1.0 / cap;
  }
  ~OutlineFace() { FT_Done_Face(face_); }
  OutlineFace(const OutlineFace&) = delete;
  OutlineFace& operator=(const OutlineFace&) = delete;

  struct Glyph {
    double advance;
    bool has;
  };
  const Glyph& Entry(char32_t c) {
    auto it = cache_.find(c);
    if (it != cache_.end()) return it->second;
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    double advance = 0;
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      advance = static_cast<double>(face_->glyph->advance.x) * per_unit_;
    return cache_.emplace(c, Glyph{advance, index != 0 || c < 0x20}).first->second;
  }

 private:
  FT_Face face_;
  double per_unit_ = 1;
  std::unordered_map<char32_t, Glyph> cache_;
};

// A font name measured by an outline face, which other names may share.
class OutlineFont : public Font {
 public:
  OutlineFont(Kind kind, std::string requested, std::string used, OutlineFace& face)
      : Font(kind, std::move(requested), std::move(used)), face_(face) {}
  void Unsearched() { MarkUnsearched(); }

  double Advance(char32_t c) override { return face_.Entry(c).advance; }
  bool Has(char32_t c) override { return face_.Entry(c).has; }

 private:
  OutlineFace& face_;
};

// An SHX font measured by its LibreCAD namesake. Without a big font it has no CJK character;
// with one, each is drawn a square of the text's height. LibreCAD's "unicode" font standing in
// for characters a font lacks draws its own CJK characters.
class StrokeFont : public Font {
 public:
  enum class Cjk { kNone, kBigFont, kOwn };
  StrokeFont(std::string requested, std::string used, std::shared_ptr<const LffFont> lff, Cjk cjk)
      : Font(Kind::kStroke, std::move(requested), std::move(used)),
        lff_(std::move(lff)),
        cjk_(cjk) {}

  double Advance(char32_t c) override {
    if (c == U' ') return lff_->word_spacing / LffFont::kCapHeight;
    if (cjk_ == Cjk::kBigFont && IsCjk(c)) return 1.0;
    const auto it = lff_->right_edge.find(c);
    if (it == lff_->right_edge.end() || (IsCjk(c) && cjk_ == Cjk::kNone)) return kMissing;
    return (it->second + lff_->letter_spacing) / LffFont::kCapHeight;
  }
  bool Has(char32_t c) override {
    if (c < 0x20 || c == U' ') return true;
    if (IsCjk(c) && cjk_ != Cjk::kOwn) return cjk_ == Cjk::kBigFont;
    return lff_->right_edge.count(c) > 0;
  }

 private:
  // The mark drawn for a missing character where no font has it: about a capital's width and
  // its spacing.
  static constexpr double kMissing = 1.0;
  std::shared_ptr<const LffFont> lff_;
  Cjk cjk_;
};

struct FaceFile {
  std::string path;
  int index = 0;
  std::vector<std::string> families;
};

}  // namespace

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct FontCatalog::Impl {
  std::vector<std::string> lff_folders;
  FT_Library library = nullptr;
  // The faces open, by file and face index; destroyed after the fonts that measure by them.
  std::map<std::pair<std::string, int>, std::unique_ptr<OutlineFace>> faces;
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts;
  // The stand-in's face, found when first needed; and the one font of every name past the cap.
  std::optional<FaceFile> stand_in_file;
  std::unique_ptr<Font> past_cap;
  std::unordered_map<std::string, std::shared_ptr<const LffFont>> lffs;
  // Every font file fontconfig knows, by lower-case file name; filled when first needed.
  std::optional<std::unordered_map<std::string, std::vector<FaceFile>>> by_file;

  OutlineFace* Open(const std::string& path, int index) {
    auto [it, added] = faces.try_emplace({path, index});
    if (added) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, path.c_str(), index, &face) == 0)
        it->second = std::make_unique<OutlineFace>(face);
    }
    return it->second.get();
  }

  const std::vector<FaceFile>* FacesOfFile(std::string_view file) {
    if (!by_file) {
      by_file.emplace();
      FcPattern* pattern = FcPatternCreate();
      FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, nullptr);
      FcFontSet* set = FcFontList(nullptr, pattern, objects);
      for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
        FaceFile face;
        face.path = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &face.index);
        FcChar8* family = nullptr;
        for (int f = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, f, &family) == FcResultMatch;
             ++f)
          face.families.emplace_back(reinterpret_cast<const char*>(family));
        (*by_file)[AsciiLower(BaseName(face.path))].push_back(std::move(face));
      }
      if (set != nullptr) FcFontSetDestroy(set);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
      for (auto& [name, faces] : *by_file)
        std::sort(faces.begin(), faces.end(),
                  [](const FaceFile& a, const FaceFile& b) { return a.index < b.index; });
    }
    const auto it = by_file->find(AsciiLower(BaseName(file)));
    return it == by_file->end() ? nullptr : &it->second;
  }

  // fontconfig's best face for a family, and whether it is that family and not a substitute.
  std::optional<FaceFile> MatchFamily(std::string_view family, bool& exact) {
    FcPattern* pattern = FcPatternCreate();
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return std::nullopt;
    FaceFile face;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      face.path = reinterpret_cast<const char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    exact = false;
    FcChar8* got = nullptr;
    for (int f = 0; FcPatternGetString(match, FC_FAMILY, f, &got) == FcResultMatch; ++f) {
      face.families.emplace_back(reinterpret_cast<const char*>(got));
      if (AsciiLower(face.families.back()) == AsciiLower(family)) exact = true;
    }
    FcPatternDestroy(match);
    if (face.path.empty()) return std::nullopt;
    return face;
  }

  std::shared_ptr<const LffFont> Lff(std::string_view stem) {
    const std::string key = AsciiLower(stem);
    if (const auto it = lffs.find(key); it != lffs.end()) return it->second;
    std::shared_ptr<const LffFont> found;
    for (const std::string& folder : lff_folders) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (AsciiLower(name) == key + ".lff") {
          found = std::make_shared<LffFont>(ReadLff(entry.path().string()));
          break;
        }
      }
      if (found) break;
    }
    lffs.emplace(key, found);
    return found;
  }

  // Keeps a font, which finds its substitutes through the catalog.
  Font& Keep(const std::string& key, std::unique_ptr<Font> font) {
    font->substitute_ = [this, f = font.get()](char32_t c) { return Substitute(*f, c); };
    return *fonts.emplace(key, std::move(font)).first->second;
  }

  // The font of a name already looked for; past the cap, the one font of every further name;
  // null for a name to look for.
  Font* Known(const std::string& key) {
    if (const auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    if (fonts.size() < kMaxFonts) return nullptr;
    if (!past_cap) {
      OutlineFace& face = StandInFace();
      auto font = std::make_unique<OutlineFont>(
          Font::Kind::kStandIn,
          "fonts past the first " + std::to_string(kMaxFonts) + " the drawing names",
          std::string(BaseName(stand_in_file->path)), face);
      font->Unsearched();
      font->substitute_ = [this, f = font.get()](char32_t c) { return Substitute(*f, c); };
      past_cap = std::move(font);
    }
    return past_cap.get();
  }

  // The substitutes found for each character, by the family that wants it ("" for stroke fonts).
  std::unordered_map<std::string, std::unordered_map<char32_t, Font*>> substitutes;

  Font* Substitute(Font& font, char32_t c) {
    if (font.Has(c)) return nullptr;
    const bool stroke = font.kind() == Font::Kind::kStroke;
    // A TrueType font is substituted by a face as near its own as fontconfig finds; a stroke
    // font, which no face resembles, by a sans-serif one.
    const std::string family = stroke ? std::string() : FamilyOfFace(font);
    auto& found = substitutes[family];
    if (const auto it = found.find(c); it != found.end()) return it->second;
    Font* substitute = nullptr;
    if (stroke) {
      Font& unicode = UnicodeStroke();
      if (&unicode != &font && unicode.Has(c)) substitute = &unicode;
    }
    if (substitute == nullptr) substitute = FaceFor(c, family.empty() ? "sans-serif" : family);
    if (substitute == &font) substitute = nullptr;
    found.emplace(c, substitute);
    return substitute;
  }

  // LibreCAD's font of every script it draws, with its own CJK characters.
  Font& UnicodeStroke() {
    const std::string key = "substitute:unicode.lff";
    if (const auto it = fonts.find(key); it != fonts.end()) return *it->second;
    std::shared_ptr<const LffFont> lff = Lff("unicode");
    if (!lff) lff = std::make_shared<LffFont>();  // not installed: a font without characters
    return Keep(key, std::make_unique<StrokeFont>("unicode.lff", "unicode.lff", std::move(lff),
                                                  StrokeFont::Cjk::kOwn));
  }

  std::string FamilyOfFace(const Font& font) {
    if (const auto* faces = FacesOfFile(font.used()); faces != nullptr && !faces->empty())
      if (!faces->front().families.empty()) return faces->front().families.front();
    return "sans-serif";
  }

  // fontconfig's best face for a character near a family; null when no face has it.
  Font* FaceFor(char32_t c, const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;
    FcCharSet* has = nullptr;
    FcChar8* path = nullptr;
    int index = 0;
    const bool found = FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                       FcCharSetHasChar(has, c) &&
                       FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    std::string file = found ? reinterpret_cast<const char*>(path) : "";
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (!found) return nullptr;
    const std::string key = "substitute:" + file + "|" + std::to_string(index);
    if (const auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    OutlineFace* face = Open(file, index);
    if (face == nullptr) return nullptr;
    const std::string name(BaseName(file));
    return &Keep(key, std::make_unique<OutlineFont>(Font::Kind::kOutline, name, name, *face));
  }

  OutlineFace& StandInFace() {
    if (!stand_in_file) {
      bool exact = false;
      stand_in_file = MatchFamily("sans-serif", exact);
      if (!stand_in_file) stand_in_file = FaceFile{};
    }
    OutlineFace* face =
        stand_in_file->path.empty() ? nullptr : Open(stand_in_file->path, stand_in_file->index);
    if (face == nullptr) throw Error("No sans-serif font is installed to measure texts with");
    return *face;
  }

  // Every name not found is measured by the one stand-in face.
  Font& StandIn(const std::string& key, std::string requested) {
    OutlineFace& face = StandInFace();
    return Keep(key,
                std::make_unique<OutlineFont>(Font::Kind::kStandIn, std::move(requested),
                                              std::string(BaseName(stand_in_file->path)), face));
  }
};

std::string Font::Describe() const {
  switch (kind_) {
    case Kind::kOutline:
      return requested_;
    case Kind::kStroke:
      return requested_ + " (measured as " + used_ + ")";
    case Kind::kStandIn:
      if (!searched_) return requested_ + " (measured as " + used_ + ")";
      break;
  }
  return requested_ + " (not on this machine, measured as " + used_ + ")";
}

Font* Font::Substitute(char32_t c) { return substitute_ ? substitute_(c) : nullptr; }

bool IsCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
         (c >= 0x2E80 && c <= 0x2FDF) ||  // CJK radicals
         (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, Hiragana, Katakana
         (c >= 0x3100 && c <= 0x31FF) ||  // Bopomofo, Hangul compatibility, kana extensions
         (c >= 0x3200 && c <= 0x4DBF) ||  // enclosed, compatibility, extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3134F);  // extensions B on
}

std::vector<std::string> DefaultLffFolders() {
  std::vector<std::string> folders;
  if (const char* home = std::getenv("HOME"))
    folders.push_back(std::string(home) + "/.librecad/fonts");
  folders.push_back("/usr/share/librecad/fonts");
  folders.push_back("/usr/local/share/librecad/fonts");
  return folders;
}

FontCatalog::FontCatalog(std::vector<std::string> lff_folders) : impl_(std::make_unique<Impl>()) {
  impl_->lff_folders = std::move(lff_folders);
  if (FT_Init_FreeType(&impl_->library) != 0) throw Error("FreeType cannot be started");
  FcInit();
}

FontCatalog::~FontCatalog() {
  impl_->past_cap.reset();
  impl_->fonts.clear();
  impl_->faces.clear();
  FT_Done_FreeType(impl_->library);
}

Font& FontCatalog::StyleFont(std::string_view file, std::string_view big_font,
                             std::string_view family) {
  std::string name(file.empty() ? std::string_view("txt") : file);
  const bool has_big_font = !big_font.empty();
  const std::string key =
      "style:" + AsciiLower(name) + "|" + (has_big_font ? "big" : "") + "|" + AsciiLower(family);
  if (Font* known = impl_->Known(key)) return *known;
  if (IsShxName(name)) {
    std::string stem = AsciiLower(Stem(BaseName(name)));
    if (stem == "txt") stem = "standard";
    if (auto lff = impl_->Lff(stem)) {
      auto font = std::make_unique<StrokeFont>(
          name, stem + ".lff", std::move(lff),
          has_big_font ? StrokeFont::Cjk::kBigFont : StrokeFont::Cjk::kNone);
      return impl_->Keep(key, std::move(font));
    }
    return impl_->StandIn(key, name);
  }
  if (const auto* faces = impl_->FacesOfFile(name); faces != nullptr && !faces->empty()) {
    if (OutlineFace* face = impl_->Open(faces->front().path, faces->front().index)) {
      auto font = std::make_unique<OutlineFont>(Font::Kind::kOutline, name,
                                                std::string(BaseName(faces->front().path)), *face);
      return impl_->Keep(key, std::move(font));
    }
  }
  if (!family.empty()) {
    Font& by_family = Family(family);
    if (by_family.kind() == Font::Kind::kOutline) return by_family;
  }
  return impl_->StandIn(key, name);
}

Font& FontCatalog::Family(std::string_view family) {
  const std::string key = "family:" + AsciiLower(family);
  if (Font* known = impl_->Known(key)) return *known;
  bool exact = false;
  if (auto face = impl_->MatchFamily(family, exact); face && exact) {
    if (OutlineFace* ft = impl_->Open(face->path, face->index)) {
      auto font = std::make_unique<OutlineFont>(Font::Kind::kOutline, std::string(family),
                                                std::string(BaseName(face->path)), *ft);
      return impl_->Keep(key, std::move(font));
    }
  }
  return impl_->StandIn(key, std::string(family));
}

std::string FontCatalog::FamilyOfFile(std::string_view file, std::string_view prefer) {
  const auto* faces = impl_->FacesOfFile(file);
  if (faces == nullptr || faces->empty()) return {};
  // fontconfig lists a face's families with its own name first, then names in other languages.
  if (!prefer.empty()) {
    std::string tail(1, ' ');
    tail += AsciiLower(prefer);
    for (const FaceFile& face : *faces)
      if (!face.families.empty()) {
        const std::string f = AsciiLower(face.families.front());
        if (f.size() > tail.size() && f.substr(f.size() - tail.size()) == tail)
          return face.families.front();
      }
  }
  return faces->front().families.empty() ? std::string() : faces->front().families.front();
}

}  // namespace verbadraft::layout

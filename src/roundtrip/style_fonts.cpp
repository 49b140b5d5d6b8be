#include "roundtrip/style_fonts.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "codec/utf8.h"
#include "roundtrip/paragraphs.h"
#include "roundtrip/review.h"
#include "roundtrip/scanner.h"

namespace verbadraft {

namespace {

bool HoldsToken(std::u16string_view l) {
  for (std::size_t k = l.find(u"##"); k != std::u16string_view::npos; k = l.find(u"##", k + 1))
    if (IsTokenAt(l, k)) return true;
  return false;
}

}  // namespace

// A symbol-table name as AutoCAD compares it: letters of either case are the same name.
std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t len =
      u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    reinterpret_cast<const UChar*>(name.data()), static_cast<int32_t>(name.size()),
                    U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::u16string(name);
  out.resize(static_cast<std::size_t>(len));
  return out;
}

bool EndsWithShx(std::u16string_view name) {
  if (name.size() < 4) return false;
  std::u16string_view ext = name.substr(name.size() - 4);
  return ext[0] == u'.' && (ext[1] | 0x20) == u's' && (ext[2] | 0x20) == u'h' &&
         (ext[3] | 0x20) == u'x';
}

// The text styles the translated objects of a trans2 file use, folded: the group-code 7 value of
// each object of the BLOCKS and ENTITIES sections with an identifier token in one of its values,
// and "Standard" for a text, paragraph text or attribute that names none or names a style the
// STYLE table lacks (CAD programs draw those in Standard); such names go to missing.
std::set<std::u16string> TranslatedStyles(Utf16LineReader& trans2,
                                          std::set<std::u16string>& missing) {
  std::set<std::u16string> styles, table;
  bool in_table_style = false;
  std::u16string_view line;
  std::u16string section, object, style;
  bool code_position = true, translated = false;
  int code = -1;
  auto finish = [&] {
    if (translated) {
      if (!style.empty() && table.count(FoldName(style)) > 0) {
        styles.insert(FoldName(style));
      } else if (!style.empty()) {
        missing.insert(style);
        styles.insert(FoldName(u"Standard"));
      } else if (object == u"TEXT" || object == u"MTEXT" || object == u"ATTRIB" ||
                 object == u"ATTDEF") {
        styles.insert(FoldName(u"Standard"));
      }
    }
    translated = false;
    style.clear();
    object.clear();
  };
  while (trans2.Next(line)) {
    if (code_position) {
      code = GroupCode(line);
    } else if (code == 0) {
      finish();
      object.assign(line);
      in_table_style = object == u"STYLE" && section == u"TABLES";
      if (object == u"ENDSEC") section.clear();
    } else if (code == 2 && object == u"SECTION") {
      section.assign(line);
    } else if (code == 2 && in_table_style) {
      table.insert(FoldName(line));
    } else if (section == u"ENTITIES" || section == u"BLOCKS") {
      if (code == 7) style.assign(line);
      if (MayHoldTokens(code) && HoldsToken(line)) translated = true;
    }
    code_position = !code_position;
  }
  finish();
  return styles;
}

// The file name of a font typed with its folder: a drawing keeps only the name, which CAD
// programs look up in their own font folders on the machine that opens it.
std::u16string FontFileName(std::u16string_view typed) {
  const std::size_t slash = typed.find_last_of(u"/\\");
  return std::u16string(slash == typed.npos ? typed : typed.substr(slash + 1));
}

// The family a style names beside its font file: the one the font gives itself where this
// machine has it (a collection's face chosen by the translation's script), else the file name
// without its extension.
std::u16string FamilyOf(Host& host, const std::u16string& typed, std::u16string_view text) {
  if (const ReviewFormat* review = host.Review()) {
    const std::string family = review->FamilyOfFontFile(utf8::Encode(typed), text);
    if (!family.empty()) return utf8::Decode(family);
  }
  std::u16string stem = FontFileName(typed);
  const std::size_t dot = stem.rfind(u'.');
  if (dot != stem.npos && dot > 0) stem.resize(dot);
  return stem;
}

}  // namespace verbadraft

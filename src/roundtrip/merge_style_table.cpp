// The merge's walk of the STYLE table for the style font replacement.
#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/merge.h"

namespace verbadraft {

// Follows the STYLE table of the trans2 file and sets replacement_ to the line that stands
// for this one in the entry of a translated text's style: the font file (code 3), the big
// font (code 4) and the TrueType family name (the first 1000 string of the ACAD extended
// data). A .shx name is a big font: it goes to code 4 and keeps an SHX primary font (txt.shx
// in place of a TrueType one, whose family name is emptied). Any other name is the font file
// itself: it goes to code 3, its file name without extension becomes the family name, and the
// big font, which a TrueType font does not use, is emptied.
void Merge::TrackStyleTable(std::u16string_view line) {
  const bool code_position = code_position_;
  code_position_ = !code_position_;
  if (code_position) {
    code_ = GroupCode(line);
    // A translated text's style that gets a TrueType font and has no AutoCAD extended data
    // gets it at its end, as AutoCAD writes a TrueType style: the family picks the face of a
    // font collection. Drawings before 2000 have no such data.
    add_family_ = code_ == 0 && in_style_ && style_hit_ && !acad_seen_ && ver_ >= 1015 &&
                  !style_font_->big_font() && !style_font_->family.empty();
    return;
  }
  if (code_ == 0) {
    in_style_ = line == u"STYLE";
    style_hit_ = acad_data_ = acad_seen_ = family_done_ = shx_primary_set_ = false;
    return;
  }
  if (!in_style_) return;
  const StyleFont& f = *style_font_;
  if (code_ == 2) {
    style_hit_ = f.styles.count(FoldName(line)) > 0;
  } else if (!style_hit_) {
    return;
  } else if (code_ == 3) {
    if (!f.big_font()) {
      replacement_ = f.name;
    } else if (!(EndsWithShx(line) || (!line.empty() && line.find(u'.') == line.npos))) {
      replacement_ = u"txt.shx";
      shx_primary_set_ = true;
    }
  } else if (code_ == 4) {
    if (f.big_font()) {
      replacement_ = f.name;
    } else {
      clear_line_ = !line.empty();
    }
  } else if (code_ == 1001) {
    acad_data_ = line == u"ACAD";
    acad_seen_ = acad_seen_ || acad_data_;
  } else if (code_ == 1000 && acad_data_ && !family_done_) {
    family_done_ = true;
    if (!f.big_font()) {
      replacement_ = f.family;
      clear_line_ = replacement_.empty();
    } else if (shx_primary_set_) {
      clear_line_ = !line.empty();
    }
  }
}

}  // namespace verbadraft

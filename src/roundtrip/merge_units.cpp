// The merge's writing of XLIFF units: the paragraphs of a template line's value each filled
// from its unit, a structural copy from its original's unit, a missing unit reported.
#include <algorithm>
#include <optional>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/merge.h"

namespace verbadraft {

// The span of a template line from its first token to its end holds its units: one for each
// paragraph with text, or one for the whole value, put back between the same paragraph
// breaks. Codes are written as the template's are, text as a trans1 text line is.
void Merge::MergeUnit(std::u16string_view l, std::size_t q, bool font_on,
                      const std::u16string& font) {
  std::uint32_t id = 0;
  for (std::size_t i = q + 2; i < q + 8; ++i) id = id * 10 + (l[i] - u'0');
  const TextKind kind = TextKindOf(object_);
  bool first = true;
  for (const TemplateParagraph& p : Paragraphs(l.substr(q))) {
    if (!first) WriteCodes(u"\\P", font_on, font);
    first = false;
    if (!p.text) {
      WriteCodes(p.span, font_on, font);
      continue;
    }
    const std::u16string* original = copy_units_.Original(id, p.number);
    if (!units_->Find(id, p.number, found_)) {
      MissingUnit(id, p, font_on, font, /*told=*/original != nullptr);
    } else if (original != nullptr) {
      WriteCopy(kind, *original, p.span, id, p.number, font_on, font);
    } else {
      WriteUnit(kind, p.span, id, p.number, font_on, font);
    }
    if (original == nullptr) copy_units_.Merged(id, p.number, p.span);
  }
}

// A structural copy takes its original's unit, each of the original's codes given way to the
// copy's own in the same place; it is no unit of its own to count or check.
void Merge::WriteCopy(TextKind kind, std::u16string_view original, std::u16string_view span,
                      std::uint32_t id, int number, bool font_on, const std::u16string& font) {
  copy_pieces_.clear();
  for (const UnitStore::Piece& piece : found_.pieces)
    copy_pieces_.push_back({piece.code, std::u16string(piece.text)});
  const std::vector<UnitPiece> own = SpanPieces(span);
  for (const UnitPiece& piece : CopyPieces(copy_pieces_, original, span)) {
    if (piece.code) {
      const bool drawing = std::any_of(own.begin(), own.end(), [&](const UnitPiece& o) {
        return o.code && o.text == piece.text;
      });
      WriteCodes(drawing ? std::u16string_view(piece.text) : Guard(piece.text, true, id, number),
                 font_on, font);
      continue;
    }
    WriteUnitText(piece.text, kind, id, number, font_on, font);
  }
}

// What the file says goes through the guard, unless it is one of the value's own codes: those
// are the drawing's bytes.
std::u16string_view Merge::Guard(std::u16string_view text, bool code, std::uint32_t id,
                                 int number) {
  if (!NeedsGuard(text)) return text;
  if (code && tally_.DrawingCodes(text)) return text;
  guarded_.clear();
  try {
    GuardAppend(text, kind_, guarded_);
  } catch (const Error& e) {
    throw Error("The text of unit " + UnitStore::UnitId(id, number) + " " + e.cause(), trans1_path_,
                found_.line);
  }
  return guarded_;
}

void Merge::WriteUnitText(std::u16string_view text, TextKind kind, std::uint32_t id, int number,
                          bool font_on, const std::u16string& font, Spellings* spellings) {
  written_.clear();
  WriteSpecials(text, kind, written_, spellings);
  for (const TextPiece& w : written_) {
    if (w.code) {
      WriteCodes(w.text, font_on, font);
    } else {
      WriteText(Guard(w.text, false, id, number));
    }
  }
}

void Merge::WriteUnit(TextKind kind, std::u16string_view span, std::uint32_t id, int number,
                      bool font_on, const std::u16string& font) {
  tally_.Take(found_, span, kind, UnitStore::UnitId(id, number), handle_);
  // Specials come back as the drawing spelled them, where the unit says how.
  std::optional<Spellings> spellings;
  if (!found_.spelling.empty()) spellings.emplace(found_.spelling);
  for (const UnitStore::Piece& piece : found_.pieces) {
    if (piece.code) {
      WriteCodes(Guard(piece.text, true, id, number), font_on, font);
      continue;
    }
    WriteUnitText(piece.text, kind, id, number, font_on, font, spellings ? &*spellings : nullptr);
  }
}

// A paragraph or value whose unit the file lacks keeps its codes and its source text, where
// the drawing beside the file gives it, and is reported.
void Merge::MissingUnit(std::uint32_t id, const TemplateParagraph& p, bool font_on,
                        const std::u16string& font, bool told) {
  // A structural copy of a missing unit was told with its original.
  if (!told) {
    ++result_.identifier_errors;
    ++missing_units_;
  }
  const std::string unit = UnitStore::UnitId(id, p.number);
  const bool kept = sources_ != nullptr && sources_->Holds(trans2_.line_number(), line_);
  for (std::size_t k = 0; k < p.span.size(); ++k) {
    if (!IsTokenAt(p.span, k)) {
      Emit(p.span, k, font_on, font);
      continue;
    }
    if (kept) {
      const std::u16string_view six = p.span.substr(k + 2, 6);
      if (auto text = sources_->Find(*IdentifierNumber(six))) WriteText(*text);
    }
    k += 9;
    escaped_backslash_ = false;
  }
  if (told) return;
  host_.AppendNote("The XLIFF file has no unit " + unit +
                   (handle_.empty() ? std::string() : " (handle " + utf8::Encode(handle_) + ")") +
                   (kept ? ": the drawing keeps its source text.\r\n"
                         : ": its text is left out (the drawing it was extracted from is not "
                           "beside the file as it was).\r\n"));
}

}  // namespace verbadraft

#include "count/analysis.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "count/words.h"
#include "roundtrip/earlier.h"
#include "xliff/reader.h"

namespace verbadraft {

bool DrawingTexts::Seen(std::u16string_view text, std::int64_t words) {
  if (texts_.find(text) != texts_.end()) return true;
  last_ = texts_.emplace(std::u16string(text), First{words, -1}).first;
  return false;
}

void DrawingTexts::Settle(SeenTexts& seen, DrawingCount& row, const BandWeights& weights) {
  while (!texts_.empty()) {
    auto node = texts_.extract(texts_.begin());
    const First& first = node.mapped();
    if (!seen.Has(node.key())) {
      seen.Add(std::move(node.key()));
      continue;
    }
    --row.unique_segments;
    ++row.repeated_segments;
    row.unique_words -= first.words;
    row.repeated_words += first.words;
    if (first.band >= 0) {
      const auto band = static_cast<std::size_t>(first.band);
      row.band_words[band] -= first.words;
      row.band_hundredths -= first.words * weights[band];
    }
  }
}

namespace {

// Walks the characters of s, a surrogate pair read as one.
template <typename F>
void ForEachCharacter(std::u16string_view s, F f) {
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(s.size()); i < n;) {
    UChar32 c;
    U16_NEXT(s.data(), i, n, c);
    f(c);
  }
}

}  // namespace

std::u16string RepetitionKey(const std::vector<xliff::Inline>& unit) {
  std::u16string key;
  bool space = false;
  for (const xliff::Inline& e : unit) {
    if (e.kind != xliff::Inline::kText) continue;
    ForEachCharacter(e.text, [&](UChar32 c) {
      if (u_isUWhiteSpace(c)) {
        space = !key.empty();
        return;
      }
      if (space) key.push_back(u' ');
      space = false;
      if (U_IS_BMP(c)) {
        key.push_back(static_cast<char16_t>(c));
      } else {
        key.push_back(U16_LEAD(c));
        key.push_back(U16_TRAIL(c));
      }
    });
  }
  return key;
}

void CountTally::Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) {
  segments_.push_back({id, std::u16string(text)});
}

void CountTally::Value(std::u16string_view template_line, const ValueContext& context) {
  // The units as the XLIFF extraction makes them: a value's segments are the first ones
  // waiting whose tokens its template line holds.
  std::vector<xliff::SegmentText> mine;
  while (!segments_.empty() &&
         template_line.find(IdentifierToken(segments_.front().id)) != std::u16string_view::npos) {
    mine.push_back(std::move(segments_.front()));
    segments_.pop_front();
  }
  if (mine.empty()) return;
  // A unit without a letter is marked not to translate, and nobody pays for it.
  for (const xliff::ValueUnit& unit :
       xliff::BuildUnits(template_line, mine, {TextKindOf(context.object), page_, &context.fields}))
    if (xliff::HasLetter(unit.content)) Unit(unit.content, context.handle);
}

void CountTally::Unit(const std::vector<xliff::Inline>& unit, std::u16string_view handle) {
  std::int64_t words = 0;
  for (const xliff::Inline& e : unit) {
    if (e.kind != xliff::Inline::kText) continue;
    // Each text run apart, as the word counter has always seen the text between codes.
    words += Palabras(e.text, host_, &row_.number_words);
    row_.cjk_characters += CjkCharacters(e.text);
    ForEachCharacter(e.text, [&](UChar32 c) {
      ++row_.characters_with_spaces;
      if (!u_isUWhiteSpace(c)) ++row_.characters;
    });
  }
  ++row_.segments;
  row_.words += words;
  if (seen_ != nullptr && seen_->Seen(RepetitionKey(unit), words)) {
    ++row_.repeated_segments;
    row_.repeated_words += words;
  } else {
    ++row_.unique_segments;
    row_.unique_words += words;
    // A text's first occurrence in the run goes to its band; later ones stay repetitions, as
    // CAT tools count them.
    if (earlier_ != nullptr) {
      const EarlierMatch match = earlier_->Find(xliff::PiecesOf(unit), handle);
      const std::size_t band = BandOf(match.kind == EarlierMatch::kNone ? 0 : match.quality);
      row_.band_words[band] += words;
      row_.band_hundredths += words * weights_[band];
      if (seen_ != nullptr) seen_->Band(band);
    }
  }
}

}  // namespace verbadraft

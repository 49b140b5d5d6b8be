/*
 * Loads the trans1 translation file into a Translations store and answers lookups by six-digit
 * identifier. LoadTextTranslations peeks at the first 4096 bytes to choose an encoding, then reads
 * the file line by line in that encoding. It hands each line to Pairing, which alternates
 * identifier line and text line, filing texts through Add and lines it cannot place through
 * AddNote. The store keeps every text in one string, entries in the order they were added, and an
 * index from identifier to one plus the entry's place. Find marks an entry as used, and
 * NotesAfterMerge turns the entries never used into notes.
 */
#include "roundtrip/translations.h"

#include <algorithm>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/streams.h"

namespace verbadraft {

// Any length but six, or any character outside '0' to '9', gives none; "00004a" gives none.
std::optional<std::uint32_t> IdentifierNumber(std::u16string_view six) {
  if (six.size() != 6) return std::nullopt;
  std::uint32_t n = 0;
  for (char16_t c : six) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c - u'0');
  }
  return n;
}

namespace {

// Pads the number to six digits between two "##" marks, so 42 gives "##000042##"; the min keeps
// the pad count from wrapping for a number longer than six digits.
std::string Token(std::uint32_t id) {
  std::string digits = std::to_string(id);
  return "##" + std::string(6 - std::min<std::size_t>(6, digits.size()), '0') + digits + "##";
}

}  // namespace

void Translations::Add(std::uint32_t id, std::u16string_view text, std::uint64_t line) {
  if (id > 999999) throw Error("Identifiers have six digits at most");
  // The index grows at least by doubling and never past one million slots, one for each six-digit
  // identifier: with 8 slots, identifier 20 grows it to 21 and identifier 9 grows it to 16.
  if (id >= index_.size())
    index_.resize(std::min<std::size_t>(1000000, std::max<std::size_t>(id + 1, 2 * index_.size())));
  // A slot of 0 means no entry, so stored places are one-based; a repeated identifier keeps its
  // first text and is noted as text lost.
  if (std::uint32_t first = index_[id]) {
    AddNote(line,
            "identifier " + Token(id) + " was given before, on line " +
                std::to_string(entries_[first - 1].line) + "; the text after this one was left out",
            /*text_lost=*/true);
    return;
  }
  // The offset is taken before the text is appended, so it is where the text will begin in texts_.
  entries_.push_back({texts_.size(), text.size(), line, id});
  texts_ += text;
  // After push_back, the size is the new entry's place plus one, which is the one-based value the
  // index holds.
  index_[id] = static_cast<std::uint32_t>(entries_.size());
}

void Translations::AddNote(std::uint64_t line, std::string text, bool text_lost) {
  // Only the first kShownNotes notes are kept whole; later ones are only counted, together with
  // how many of them lose text.
  if (notes_.size() < kShownNotes) {
    notes_.push_back({line, std::move(text), text_lost});
  } else {
    ++more_notes_;
    more_lost_ += text_lost;
  }
}

std::optional<std::u16string_view> Translations::Find(std::uint32_t id) {
  // Find marks the entry so that NotesAfterMerge can tell which identifiers no token asked for.
  if (id >= index_.size() || index_[id] == 0) return std::nullopt;
  Entry& entry = entries_[index_[id] - 1];
  entry.used = true;
  // The view points into texts_, which a later Add may reallocate; this is why it lasts only until
  // the store is added to.
  return std::u16string_view(texts_).substr(entry.offset, entry.size);
}

std::optional<std::u16string_view> Translations::Peek(std::uint32_t id) const {
  if (id >= index_.size() || index_[id] == 0) return std::nullopt;
  const Entry& entry = entries_[index_[id] - 1];
  return std::u16string_view(texts_).substr(entry.offset, entry.size);
}

std::vector<std::uint32_t> Translations::ids() const {
  std::vector<std::uint32_t> ids;
  ids.reserve(entries_.size());
  for (const Entry& entry : entries_) ids.push_back(entry.id);
  return ids;
}

std::uint64_t Translations::TextLine(std::uint32_t id) const {
  if (id >= index_.size() || index_[id] == 0) return 0;
  // The stored line is the identifier line, and the text is on the next line; lines count from 1,
  // so 0 never stands for a real line.
  return entries_[index_[id] - 1].line + 1;  // the text line follows its identifier line
}

Translations::Notes Translations::NotesAfterMerge() const {
  Notes notes;
  notes.shown = notes_;
  notes.more = more_notes_;
  notes.lost = more_lost_;
  for (const Entry& entry : entries_) {
    if (entry.used) continue;
    // Entries stand in the order they were added, so the first ones unused are enough.
    if (notes.shown.size() < notes_.size() + kShownNotes) {
      notes.shown.push_back({entry.line,
                             "identifier " + Token(entry.id) +
                                 " stands nowhere in the trans2 file; its text was left out",
                             /*text_lost=*/true});
    } else {
      ++notes.more;
      ++notes.lost;
    }
  }
  std::stable_sort(notes.shown.begin(), notes.shown.end(),
                   [](const Note& a, const Note& b) { return a.line < b.line; });
  // lost already holds the counted notes, and the shown notes are added to it before the trim, so
  // notes cut away below stay counted as lost.
  for (const Note& note : notes.shown) notes.lost += note.text_lost;
  if (notes.shown.size() > kShownNotes) {
    // Notes cut away by the trim move into the count of notes not shown.
    notes.more += notes.shown.size() - kShownNotes;
    notes.shown.resize(kShownNotes);
  }
  return notes;
}

namespace {

enum class Encoding { kUtf16Le, kUtf16Be, kUtf8 };

// A CAT tool or editor may save the file again as UTF-8 or as big-endian UTF-16, with or
// without a byte-order mark. UTF-8 text never holds NUL bytes; UTF-16 text does, and its line
// feeds tell the byte order (the NUL bytes alone may mislead: U+4E00 is 00 4E little-endian).
Encoding DetectEncoding(std::string_view head) {
  // Byte-order marks decide first; only a file without one is judged by its bytes.
  if (head.starts_with("\xFF\xFE")) return Encoding::kUtf16Le;
  if (head.starts_with("\xFE\xFF")) return Encoding::kUtf16Be;
  if (head.starts_with("\xEF\xBB\xBF")) return Encoding::kUtf8;
  // The head is scanned in byte pairs: NULs are counted by even or odd place, and line feeds by
  // which byte of their pair is NUL.
  std::size_t even = 0, odd = 0, lf_le = 0, lf_be = 0;
  for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
    even += head[i] == '\0';
    odd += head[i + 1] == '\0';
    lf_le += head[i] == '\n' && head[i + 1] == '\0';
    lf_be += head[i] == '\0' && head[i + 1] == '\n';
  }
  // A head with no NUL byte at all is read as UTF-8.
  if (even + odd == 0) return Encoding::kUtf8;
  // When line feeds point one way, they decide: a pair of '\n' then NUL means little-endian.
  if (lf_le != lf_be) return lf_le > lf_be ? Encoding::kUtf16Le : Encoding::kUtf16Be;
  // Otherwise the NUL placement decides, and a tie falls to little-endian; ASCII text in UTF-16LE
  // puts its NULs at odd places.
  return odd >= even ? Encoding::kUtf16Le : Encoding::kUtf16Be;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 can only begin overlong forms, and F5 and above lie past U+10FFFF, so these lead
    // bytes are refused.
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2;
      // After E0, a second byte of at least A0 rules out overlong forms; after ED, a second byte
      // of at most 9F rules out the surrogates D800 to DFFF.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
      // After F0, a second byte of at least 90 rules out overlong forms; after F4, a second byte
      // of at most 8F keeps the value at or below U+10FFFF.
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // A sequence cut short by the end of the line fails.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

bool IsBlank(std::u16string_view line) {
  return line.find_first_not_of(u" \t") == std::u16string_view::npos;
}

// A line as the StatusLog quotes it: at most 60 characters.
std::string Quote(std::u16string_view line) {
  constexpr std::size_t kMax = 60;
  std::size_t n = std::min(line.size(), kMax);
  // When the cut falls just after a high surrogate, that unit is dropped so the quote never ends
  // on half a pair.
  if (n < line.size() && line[n - 1] >= 0xD800 && line[n - 1] <= 0xDBFF) --n;  // no half pair
  std::string quoted = "\"";
  utf8::EncodeAppend(line.substr(0, n), quoted);
  quoted += n < line.size() ? "...\"" : "\"";
  return quoted;
}

// The rhythm of the file: an identifier line, then its text line, whatever that holds (a
// translated text may itself begin with "##" and digits). Lines that stand where an identifier
// line belongs but are none are noted.
class Pairing {
 public:
  explicit Pairing(Translations& store) : store_(store) {}

  void Line(std::u16string_view line, std::uint64_t n) {
    // The line after an identifier line is its text whatever it holds, even a blank line or
    // another line that begins with "##" and digits.
    if (pending_) {
      store_.Add(*pending_, line, pending_line_);
      pending_.reset();
      return;
    }
    // Characters may follow the six digits; "##000042 more" still counts as an identifier line.
    if (line.size() >= 8 && line[0] == u'#' && line[1] == u'#') {
      if (auto id = IdentifierNumber(line.substr(2, 6))) {
        pending_ = id;
        pending_line_ = n;
        return;
      }
    }
    // A blank line costs no text, so it is noted without text lost.
    if (IsBlank(line)) {
      store_.AddNote(n, "a blank line was skipped", /*text_lost=*/false);
    } else {
      store_.AddNote(
          n,
          Quote(line) +
              " is neither an identifier line nor the text line right after one; it was left out",
          /*text_lost=*/true);
    }
  }

  void End() {
    // A trailing identifier line gets no entry, only this note.
    if (pending_)
      store_.AddNote(pending_line_,
                     "the file ends on this identifier line; its text line is missing",
                     /*text_lost=*/false);
  }

 private:
  Translations& store_;
  std::optional<std::uint32_t> pending_;
  std::uint64_t pending_line_ = 0;
};

}  // namespace

Translations LoadTextTranslations(const std::string& path) {
  std::string head;
  {
    // The probe sits in its own scope, so its reader is gone before the file is opened again to be
    // read in full.
    ByteLineReader probe(path);
    head = probe.Peek(4096);
  }
  Translations store;
  Pairing pairing(store);
  const Encoding encoding = DetectEncoding(head);
  if (encoding == Encoding::kUtf8) {
    ByteLineReader in(path);
    std::string_view line;
    std::u16string text;
    while (in.Next(line)) {
      // The UTF-8 byte-order mark is stripped from the first line only.
      if (in.line_number() == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      if (!IsUtf8(line))
        throw Error(
            "The translation file is neither UTF-16 nor UTF-8 text; save it again as Unicode "
            "text",
            path, in.line_number());
      // One buffer is reused for every line, and each line is checked as UTF-8 before it is
      // decoded.
      text.clear();
      utf8::DecodeAppend(line, text);
      pairing.Line(text, in.line_number());
    }
  } else {
    Utf16LineReader in(path, encoding == Encoding::kUtf16Be
                                 ? Utf16LineReader::ByteOrder::kBigEndian
                                 : Utf16LineReader::ByteOrder::kLittleEndian);
    std::u16string_view line;
    while (in.Next(line)) pairing.Line(line, in.line_number());
  }
  pairing.End();
  return store;
}

}  // namespace verbadraft

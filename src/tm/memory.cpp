/*
 * Holds earlier translations as entries in one vector, each reachable through a source-key map and
 * a handle-plus-key map. AddFile opens a file's bookkeeping, and Add stores each unit through Put,
 * which decides whether the new entry takes a key from an older one. FindExact tries the handle
 * first, then the source key. Find then falls back to fuzzy scoring over live entries, using a
 * word index built lazily under a mutex. Each Add that keeps an entry by its source marks that
 * index stale, so the next fuzzy Find rebuilds it.
 */
#include "tm/memory.h"

#include <algorithm>

namespace verbadraft::tm {

namespace {

// Every piece's text is checked whatever its kind, so an empty part, or one whose pieces hold only
// spaces, tabs and line breaks, counts as blank.
bool Blank(const std::vector<UnitPiece>& part) {
  for (const UnitPiece& p : part)
    for (char16_t c : p.text)
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  return true;
}

// The NUL keeps handle and key apart: handle "A" with key "BC" and handle "AB" with key "C" give
// different strings.
std::u16string HandleKey(std::u16string_view handle, const std::u16string& key) {
  std::u16string s(handle);
  s += u'\0';
  s += key;
  return s;
}

}  // namespace

// origins_, unlisted_ and added_ grow together, so the returned number indexes all three; the
// first file gets 0.
int TranslationMemory::AddFile(const std::string& origin) {
  origins_.push_back(origin);
  unlisted_.push_back(false);
  added_.push_back(0);
  return static_cast<int>(origins_.size()) - 1;
}

bool TranslationMemory::Put(std::unordered_map<std::u16string, std::size_t>& index,
                            std::u16string key, std::size_t entry, bool report) {
  // try_emplace inserts only when the key is absent; otherwise `at` points at the existing mapping
  // and the key is left unused.
  auto [at, added] = index.try_emplace(std::move(key), entry);
  if (added) return true;
  const Entry& old = entries_[at->second];
  if (old.file == entries_[entry].file) return false;  // within a file the first one stays
  // A conflict is recorded only for the source index and only when the two targets differ; equal
  // translations replace silently.
  if (report && old.target != entries_[entry].target) {
    std::u16string shown;
    for (const UnitPiece& p : entries_[entry].source) shown += p.text;
    conflicts_.push_back({std::move(shown), old.file, entries_[entry].file});
  }
  // Only the source index decides liveness, so an entry that loses its handle key stays live if
  // its source key still names it.
  if (report) entries_[at->second].live = false;  // the source's older translation is no match
  at->second = entry;
  return true;
}

void TranslationMemory::Add(int file, EarlierUnit unit) {
  if (unit.source.empty() || Blank(unit.target)) return;
  std::u16string key = KeyOf(unit.source);
  // The entry is pushed before Put is called because Put reads entries_[entry].
  const std::size_t index = entries_.size();
  entries_.push_back({std::move(unit.source), std::move(unit.target), file, {}, false});
  const bool kept_by_handle =
      !unit.handle.empty() && Put(by_handle_, HandleKey(unit.handle, key), index, false);
  const bool kept_by_source = Put(by_source_, std::move(key), index, true);
  // No map refers to the new entry, and it is the last one, so removing it leaves every stored
  // index valid.
  if (!kept_by_source && !kept_by_handle) {
    entries_.pop_back();  // an older translation of this file stays
    return;
  }
  // An entry kept only by its handle stays non-live, is not counted for its file, and leaves the
  // word index as it is.
  if (!kept_by_source) return;  // found only by its handle; the source's own entry is scored
  ++added_[file];
  entries_[index].live = true;
  indexed_ = false;
}

void TranslationMemory::IndexWords() const {
  // Rebuilt from scratch; entries that are not live keep empty word lists and appear under no
  // word.
  by_word_.clear();
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    Entry& entry = entries_[index];
    if (!entry.live) continue;
    entry.words = WordsOf(entry.source);
    // Each distinct word once per entry.
    Words sorted = entry.words;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates are dropped, so words [7, 3, 7] list the entry once under 3 and once under 7.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (std::uint64_t word : sorted) by_word_[word].push_back(static_cast<std::uint32_t>(index));
  }
  indexed_ = true;
}

void TranslationMemory::UnlistIfEmpty(int file) {
  if (added_[file] == 0) unlisted_[file] = true;
}

EarlierMatch TranslationMemory::MatchOf(const Entry& entry, EarlierMatch::Kind kind,
                                        int quality) const {
  // The match points into the memory's own vectors rather than holding copies.
  EarlierMatch m;
  m.kind = kind;
  m.quality = quality;
  m.source = &entry.source;
  m.target = &entry.target;
  m.origin = &origins_[entry.file];
  return m;
}

EarlierMatch TranslationMemory::FindExact(const std::vector<UnitPiece>& source,
                                          std::u16string_view handle) const {
  // Returns a default EarlierMatch when there is nothing to look in or for.
  if (entries_.empty() || source.empty()) return {};
  const std::u16string key = KeyOf(source);
  // A handle match wins over a plain source match; both score 100.
  if (!handle.empty()) {
    if (auto at = by_handle_.find(HandleKey(handle, key)); at != by_handle_.end())
      return MatchOf(entries_[at->second], EarlierMatch::kIdMatch, 100);
  }
  if (auto at = by_source_.find(key); at != by_source_.end())
    return MatchOf(entries_[at->second], EarlierMatch::kExact, 100);
  return {};
}

EarlierMatch TranslationMemory::Find(const std::vector<UnitPiece>& source,
                                     std::u16string_view handle) const {
  EarlierMatch exact = FindExact(source, handle);
  if (exact.kind != EarlierMatch::kNone || entries_.empty()) return exact;
  // The words of the earlier sources are cut only when a first source is not found as it
  // stands: a revision with every text unchanged never pays for them.
  if (!indexed_) {
    std::lock_guard lock(indexing_);
    if (!indexed_) IndexWords();
  }
  const Words words = WordsOf(source);
  // A source with no words cannot be scored.
  if (words.empty()) return {};
  // Words shared with each entry (as many times as both hold them): a bound of the score, since
  // every word not shared costs at least one edit.
  Words sorted = words;
  std::sort(sorted.begin(), sorted.end());
  std::unordered_map<std::uint32_t, std::size_t> shared;
  // Walks runs of equal words. For query [a, a, b] against an entry [a, b, b], a adds min(2, 1) =
  // 1 and b adds min(1, 2) = 1, so 2 words are shared.
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (auto at = by_word_.find(sorted[i]); at != by_word_.end()) {
      for (std::uint32_t e : at->second) {
        const Words& theirs = entries_[e].words;
        shared[e] += std::min(
            j - i, static_cast<std::size_t>(std::count(theirs.begin(), theirs.end(), sorted[i])));
      }
    }
    i = j;
  }
  struct Candidate {
    int bound;
    std::uint32_t entry;
  };
  std::vector<Candidate> candidates;
  for (const auto& [e, n] : shared) {
    if (!entries_[e].live) continue;
    const std::size_t longer = std::max(words.size(), entries_[e].words.size());
    // Since at least longer − n edits are needed, the score cannot exceed n × 100 / longer; 6
    // shared words with a longer side of 8 give a bound of 75.
    const int bound = static_cast<int>(n * 100 / longer);
    if (bound >= 50) candidates.push_back({bound, e});
  }
  // Best bound first; among equals the newer file, then the earlier unit.
  std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    if (a.bound != b.bound) return a.bound > b.bound;
    if (entries_[a.entry].file != entries_[b.entry].file)
      return entries_[a.entry].file > entries_[b.entry].file;
    return a.entry < b.entry;
  });
  // Starting at 49 means only a score of 50 or more yields a match.
  int best = 49;
  const Entry* found = nullptr;
  for (const Candidate& c : candidates) {
    // Candidates come in falling bound order, so once a bound cannot beat the best score, no later
    // one can.
    if (c.bound <= best) break;
    const int score = Similarity(words, entries_[c.entry].words);
    // A strict comparison keeps the first of equal scores, which is the one the sort prefers.
    if (score > best) {
      best = score;
      found = &entries_[c.entry];
    }
  }
  return found == nullptr ? EarlierMatch{} : MatchOf(*found, EarlierMatch::kFuzzy, best);
}

}  // namespace verbadraft::tm

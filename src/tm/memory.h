// The earlier translations of a run, held in memory (bounded by the size of the earlier files,
// never by the drawing's): one entry per distinct source, the newest file's translation, found
// by its source exactly, by its object's handle and source, or by similarity.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "roundtrip/earlier.h"
#include "tm/match.h"

namespace verbadraft::tm {

// A translated unit of an earlier file.
struct EarlierUnit {
  std::vector<UnitPiece> source, target;
  std::u16string handle;  // empty where the file names none
};

class TranslationMemory : public EarlierTranslations {
 public:
  // Files are added oldest first: a later file's translation of a source replaces an earlier
  // file's. Returns the file's number for Add.
  int AddFile(const std::string& origin);
  // Within one file the first translation of a source is kept. Units without a translation
  // (no target, or one that equals nothing but white space) add nothing.
  void Add(int file, EarlierUnit unit);
  // Where a newer file translated a source differently from an older one: the source, the
  // older file and the newer one, for the log.
  struct Conflict {
    std::u16string source;
    int older = 0, newer = 0;
  };
  const std::vector<Conflict>& conflicts() const { return conflicts_; }
  std::size_t size() const { return entries_.size(); }

  EarlierMatch Find(const std::vector<UnitPiece>& source,
                    std::u16string_view handle) const override;
  EarlierMatch FindExact(const std::vector<UnitPiece>& source,
                         std::u16string_view handle) const override;
  const std::vector<std::string>& origins() const override { return origins_; }
  bool Listed(std::size_t origin) const override { return !unlisted_[origin]; }
  // Leaves a file that gave no translation out of the log's summary.
  void UnlistIfEmpty(int file);

 private:
  struct Entry {
    std::vector<UnitPiece> source, target;
    int file = 0;
    Words words;        // cut by IndexWords
    bool live = false;  // the entry its source is found by (and scored for fuzzy matches)
  };
  EarlierMatch MatchOf(const Entry& entry, EarlierMatch::Kind kind, int quality) const;
  // The words of every entry found by its source, and the index of them.
  void IndexWords() const;
  // Replaces or adds the entry of a key, unless an entry of the same file holds it (false);
  // `report` for the source index, whose replaced translations are conflicts.
  bool Put(std::unordered_map<std::u16string, std::size_t>& index, std::u16string key,
           std::size_t entry, bool report);

  std::vector<std::string> origins_;
  std::vector<bool> unlisted_;
  std::vector<std::size_t> added_;  // entries per file
  mutable std::vector<Entry> entries_;
  std::unordered_map<std::u16string, std::size_t> by_source_;  // key → entry
  std::unordered_map<std::u16string, std::size_t> by_handle_;  // handle, NUL, key → entry
  // For fuzzy matches: which entries hold a word, so that only sources sharing words are
  // scored.
  mutable std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> by_word_;
  // Drawings counted at once look up the same memory: the first to need the words cuts them.
  mutable std::atomic<bool> indexed_ = false;
  mutable std::mutex indexing_;
  std::vector<Conflict> conflicts_;
};

}  // namespace verbadraft::tm

/*
 * Counts the units of one drawing and, per earlier file, how many were carried over exactly or
 * fuzzily, then writes one summary line for each earlier file that the memory lists, in the
 * memory's order.
 */
#include "roundtrip/earlier.h"

#include "roundtrip/names.h"

namespace verbadraft {

// Every unit counts toward the total, but one with no match or no origin is tallied under no
// earlier file.
void CarryTally::Unit(const EarlierMatch& match) {
  ++units_;
  if (match.kind == EarlierMatch::kNone || match.origin == nullptr) return;
  Counts& counts = by_origin_[match.origin];
  ++(match.exact() ? counts.exact : counts.fuzzy);
}

std::uint64_t CarryTally::exact() const {
  std::uint64_t n = 0;
  for (const auto& [origin, counts] : by_origin_) n += counts.exact;
  return n;
}

std::uint64_t CarryTally::fuzzy() const {
  std::uint64_t n = 0;
  for (const auto& [origin, counts] : by_origin_) n += counts.fuzzy;
  return n;
}

std::string CarryTally::Summary(const EarlierTranslations& earlier, const std::string& origin,
                                const std::string& shown) const {
  std::string s;
  for (std::size_t i = 0; i < earlier.origins().size(); ++i) {
    if (!earlier.Listed(i)) continue;
    const std::string& name = earlier.origins()[i];
    Counts counts;
    // Origins are keyed by pointer but compared by name here; a listed file that carried nothing
    // reports zeros.
    for (const auto& [o, c] : by_origin_)
      if (*o == name) counts = c;
    s += std::to_string(counts.exact + counts.fuzzy) + " of " + std::to_string(units_) +
         " units carried over (" + std::to_string(counts.exact) + " exact, " +
         std::to_string(counts.fuzzy) + " fuzzy) from " +
         Shown(!origin.empty() && name == origin ? shown : name) + "\r\n";
  }
  return s;
}

}  // namespace verbadraft

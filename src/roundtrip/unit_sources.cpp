/*
 * Matches the source texts of segments to the lines that carry their tokens and hands them to a
 * waiting reader through a queue of at most kQueue held lines. Segment gathers the texts of recent
 * segments; Line pairs them with the tokens of the next line, keeps them for structural copies,
 * and queues a Held through Hand when a line lacks a unit. Holds drops queued lines below the
 * number asked for, waits until the producer reaches that line, ends or is released, and makes a
 * matching Held current for Find. The sides share mutex_ and changed_.
 */
#include "roundtrip/unit_sources.h"

#include <algorithm>

#include "roundtrip/paragraphs.h"

namespace verbadraft {

bool UnitSourceTexts::LacksUnit(std::u16string_view line, std::size_t first_token) const {
  std::uint32_t id = 0;
  // The caller passes a position where a token stands, so the six units after "##" are digits.
  for (std::size_t i = first_token + 2; i < first_token + 8; ++i) id = id * 10 + (line[i] - u'0');
  for (const TemplateParagraph& p : Paragraphs(line.substr(first_token)))
    if (p.text && !units_.Has(id, p.number)) return true;
  return false;
}

void UnitSourceTexts::Line(std::uint64_t number, std::u16string_view line, bool same) {
  if (released_.load(std::memory_order_relaxed)) return;
  copies_.Line(line);
  std::size_t first = MayHoldTokens(copies_.value_code()) ? line.find(u"##") : line.npos;
  while (first != line.npos && !IsTokenAt(line, first)) first = line.find(u"##", first + 1);
  if (first != line.npos) {
    ids_.clear();
    // k += 9 together with ++k steps over the ten-unit token.
    for (std::size_t k = first; k + 10 <= line.size(); ++k) {
      if (!IsTokenAt(line, k)) continue;
      std::uint32_t id = 0;
      for (std::size_t i = k + 2; i < k + 8; ++i) id = id * 10 + (line[i] - u'0');
      ids_.push_back(id);
      k += 9;
    }
    // The line's own segments come just before it; a structural copy's are kept from its
    // original's line, as the merge keeps the original's span.
    const bool may_have_copies = copies_.MayHaveCopies();
    const bool lacks = same && LacksUnit(line, first);
    Held held;
    bool own = false;
    for (const std::uint32_t id : ids_) {
      auto at = std::find_if(recent_.begin(), recent_.end(),
                             [&](const auto& s) { return s.first == id; });
      if (at != recent_.end()) {
        own = true;
        // The held copy is taken before the text is moved into kept_; in the other order it would
        // copy a moved-from string.
        if (lacks) held.texts.emplace_back(id, at->second);
        if (may_have_copies) kept_.emplace(id, std::move(at->second));
        continue;
      }
      if (!lacks) continue;
      // An identifier not among the recent segments is looked up in kept_, where the segments of a
      // copy's original line stay.
      if (auto k = kept_.find(id); k != kept_.end()) held.texts.emplace_back(id, k->second);
    }
    // recent_ is cleared only once a line has claimed some of its segments.
    if (own) recent_.clear();
    if (lacks) {
      held.number = number;
      held.line.assign(line);
      Hand(std::move(held));
    }
  }
  // The merge waits for a line the drawing gives no source text on.
  const std::uint64_t wanted = wanted_.load(std::memory_order_acquire);
  // Holds publishes the line it waits for in wanted_, so reaching it wakes the reader even when
  // nothing was queued.
  if (wanted != 0 && number >= wanted) {
    {
      std::lock_guard lock(mutex_);
      reached_ = number;
    }
    changed_.notify_all();
  }
}

void UnitSourceTexts::Segment(std::uint32_t id, std::u16string_view text) {
  if (released_.load(std::memory_order_relaxed)) return;
  recent_.emplace_back(id, text);
}

void UnitSourceTexts::Hand(Held held) {
  std::unique_lock lock(mutex_);
  // Waits while the queue is full unless released; a release drops the held line.
  changed_.wait(lock, [&] { return queue_.size() < kQueue || released_; });
  if (released_) return;
  reached_ = held.number;
  queue_.push_back(std::move(held));
  lock.unlock();
  changed_.notify_all();
}

void UnitSourceTexts::End() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void UnitSourceTexts::Release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
    queue_.clear();
  }
  changed_.notify_all();
}

bool UnitSourceTexts::Holds(std::uint64_t line_number, std::u16string_view line) {
  if (!beside_) return false;
  // Asking again for the current line is answered without locking.
  if (current_ && current_->number == line_number) return current_->line == line;
  current_.reset();
  std::unique_lock lock(mutex_);
  for (;;) {
    bool taken = false;
    // Lines below the one asked for are dropped; this frees room, so a waiting Hand is woken.
    while (!queue_.empty() && queue_.front().number < line_number) {
      queue_.pop_front();
      taken = true;
    }
    if (taken) changed_.notify_all();
    // Stops once a line is queued (its number is then at least the one asked for), or when the
    // producer has ended, been released or got past the line.
    if (!queue_.empty() || ended_ || released_ || reached_ >= line_number) break;
    wanted_.store(line_number, std::memory_order_release);
    changed_.wait(lock);
  }
  wanted_.store(0, std::memory_order_relaxed);
  if (!queue_.empty() && queue_.front().number == line_number) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
  }
  // Find answers only when the held line also matches the given text.
  return current_ && current_->line == line;
}

std::optional<std::u16string_view> UnitSourceTexts::Find(std::uint32_t id) const {
  if (!current_) return std::nullopt;
  for (const auto& [segment, text] : current_->texts)
    if (segment == id) return std::u16string_view(text);
  return std::nullopt;
}

}  // namespace verbadraft

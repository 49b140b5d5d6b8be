/*
 * Tracks a run over a list of files and keeps count of what became of each. Each file is begun,
 * reported on, and then ended as done, skipped, failed or cancelled. The counts go into the shared
 * RunResult, while failures and files with problems are kept for the end. Progress goes through
 * the host, and its refusal becomes RunCancelled; a Yes to All or No to All answer is remembered
 * for the rest of the run. With several jobs the work goes to ForEachAtOnce, and per-file batches
 * are merged back by Add. Finish comes last: a summary line and at most one box.
 */
#include "roundtrip/batch.h"

#include "codec/error.h"
#include "roundtrip/names.h"

namespace verbadraft {

namespace {

std::string Count(int n, const Batch::Words& words) {
  // With the words "drawing"/"drawings", Count(1, words) gives "1 drawing" and Count(3, words)
  // gives "3 drawings".
  return std::to_string(n) + " " + (n == 1 ? words.one : words.many);
}

// A message on one line, for the log.
std::string OneLine(std::string text) {
  // Each CRLF becomes " - ", so a held target's two-line message fits on one log line; a bare LF
  // stays as it is.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " - ");
  return text;
}

}  // namespace

std::string FailureMessage(const std::exception& e, std::string_view held_text) {
  const auto* error = dynamic_cast<const Error*>(&e);
  if (error == nullptr) return Shown(e.what());
  // A held target shows the run's own text first, then the file on the next line.
  if (error->held()) return std::string(held_text) + "\r\n" + Shown(error->file());
  return Shown(error->Describe());
}

Batch::Batch(Host& host, RunResult& result, Words words, std::string_view held_text,
             const std::vector<std::string>& names)
    : host_(host), result_(result), words_(words), held_text_(held_text), names_(names) {}

void Batch::Begin(const std::string& file) {
  // The first file begun makes index_ 1, so Progress reports 1-based positions, and Cancelled
  // reads index_ as the 0-based index of the first name not started.
  ++index_;
  current_ = file;
  Progress(0);
}

void Batch::Progress(double share) {
  if (!host_.Progress(index_, static_cast<int>(names_.size()), share)) throw RunCancelled();
}

void Batch::TakeTurn() {
  if (turn_) turn_();
}

void Batch::Done(int problems, const std::string& made) {
  ++result_.processed;
  // A file without problems counts as processed but enters no list.
  if (problems == 0) return;
  ++with_problems_;
  problems_.push_back(
      {made.empty() ? current_ : made,
       "created with " + std::to_string(problems) + (problems == 1 ? " problem" : " problems")});
}

void Batch::Skipped() { ++result_.skipped; }

bool Batch::Overwrite(std::string_view text, std::string_view title) {
  if (to_all_) return *to_all_;
  // The "to all" answers are offered only when the run has more than one name.
  switch (host_.AskOverwrite(text, title, Icon::kExclamation, names_.size() > 1)) {
    case Answer::kYesToAll:
      to_all_ = true;
      return true;
    case Answer::kNoToAll:
      to_all_ = false;
      return false;
    case Answer::kYes:
      return true;
    case Answer::kNo:
      return false;
  }
  return false;
}

void Batch::AddFailure(const std::exception& e) {
  result_.failed = true;
  ++result_.failures;
  Trouble t{current_, FailureMessage(e, held_text_)};
  // By default the list repeats the full message; the branch below shortens it.
  t.listed = t.message;
  // Listed under the file it names, a failure keeps only its cause and line.
  const auto* error = dynamic_cast<const Error*>(&e);
  if (error != nullptr && !error->held() && Shown(error->file()) == current_)
    t.listed = Shown(error->cause()) +
               (error->line() != 0 ? " (line " + std::to_string(error->line()) + ")" : "");
  failures_.push_back(std::move(t));
}

void Batch::Failed(const std::exception& e) {
  AddFailure(e);
  // Unlike FailedAsLogged, this also writes the failure to the notes.
  host_.AppendNote("Failed: " + OneLine(failures_.back().message) + "\r\n\r\n");
}

void Batch::FailedAsLogged(const std::exception& e) { AddFailure(e); }

void Batch::Cancelled() {
  result_.cancelled = true;
  host_.AppendNote("Cancelled: " + current_ + " " + words_.stopped + ".\r\n");
  // Files run at once: the run itself lists what was not started.
  if (one_of_many_) return;
  const std::size_t next = static_cast<std::size_t>(index_);
  if (next < names_.size()) {
    std::string rest;
    // With names a, b, c, d and the third file cancelled, index_ is 3 and the note reads "Not
    // started: d".
    for (std::size_t i = next; i < names_.size(); ++i)
      rest += (rest.empty() ? "" : ", ") + Shown(names_[i]);
    host_.AppendNote("Not started: " + rest + "\r\n");
  }
  host_.AppendNote("\r\n");
}

void Batch::ForEach(int jobs, const Each& each, const std::function<void(std::size_t)>& after) {
  // With one job or one file the files go in order, and `after` still runs for the file whose
  // `each` ended the run.
  if (jobs > 1 && names_.size() > 1) return ForEachAtOnce(jobs, each, after);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const bool go_on = each(host_, *this, result_, i);
    if (after) after(i);
    if (!go_on) break;
  }
}

void Batch::Add(const Batch& file) {
  // Flags combine by OR and counts add, so the run's result reads as if one batch had done every
  // file.
  result_.selected = result_.selected || file.result_.selected;
  result_.failed = result_.failed || file.result_.failed;
  result_.cancelled = result_.cancelled || file.result_.cancelled;
  result_.failures += file.result_.failures;
  result_.identifier_errors += file.result_.identifier_errors;
  result_.lines_left_out += file.result_.lines_left_out;
  result_.processed += file.result_.processed;
  result_.skipped += file.result_.skipped;
  result_.changed_sources += file.result_.changed_sources;
  result_.carried_exact += file.result_.carried_exact;
  result_.carried_fuzzy += file.result_.carried_fuzzy;
  with_problems_ += file.with_problems_;
  failures_.insert(failures_.end(), file.failures_.begin(), file.failures_.end());
  problems_.insert(problems_.end(), file.problems_.begin(), file.problems_.end());
}

void Batch::Finish() {
  const int files = static_cast<int>(names_.size());
  std::string line =
      Count(files, words_) + ": " + std::to_string(result_.processed) + " " + words_.done;
  if (with_problems_ > 0) line += " (" + std::to_string(with_problems_) + " with problems)";
  if (result_.skipped > 0) line += ", " + std::to_string(result_.skipped) + " left as they were";
  if (result_.failures > 0) line += ", " + std::to_string(result_.failures) + " failed";
  // What earlier translations gave the files written, as each drawing's log line counts it.
  if (const std::uint64_t carried = result_.carried_exact + result_.carried_fuzzy; carried > 0)
    line += ", " + std::to_string(carried) + (carried == 1 ? " unit" : " units") +
            " carried over (" + std::to_string(result_.carried_exact) + " exact, " +
            std::to_string(result_.carried_fuzzy) + " fuzzy)";
  if (result_.cancelled) {
    // For example, 10 files with 4 processed, 1 skipped and 1 failed leave 4 not done.
    const int undone = files - result_.processed - result_.skipped - result_.failures;
    line += ", " + std::to_string(undone) + " not done (cancelled)";
  }
  // The log tells it where there was more than one file to tell apart; the progress always
  // ends on it, before any box comes up.
  if (files > 1 || result_.cancelled) host_.AppendLog(line + "\r\n");
  if (files > 0) host_.RunSummary(line);
  // A single file that failed gets its whole message, cause first, in the box instead of a list.
  if (failures_.size() == 1 && problems_.empty() && files == 1) {
    host_.MessageBox(failures_[0].message, "", Icon::kNone);
    return;
  }
  if (failures_.empty() && problems_.empty()) return;
  std::string text;
  if (!failures_.empty()) {
    text += std::to_string(failures_.size()) + " of " + Count(files, words_) +
            (failures_.size() == 1 ? " failed:" : " failed:") + "\r\n";
    for (const Trouble& t : failures_) text += t.file + "\r\n    " + OneLine(t.listed) + "\r\n";
  }
  for (const Trouble& t : problems_) text += t.file + " was " + t.message + "; see the log.\r\n";
  // The substr drops the CRLF that ends the text's last line.
  host_.MessageBox(text.substr(0, text.size() - 2), "", Icon::kNone);
}

}  // namespace verbadraft

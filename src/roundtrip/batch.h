// How a run goes through the files of a selection: a file that fails is logged with its cause and
// the run goes on with the next; the run ends with a summary and, when anything went wrong, one
// box. A run of one file shows its failure in a box as it always did, cause first.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/host.h"
#include "roundtrip/runs.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

// Thrown where a run notices that the user asked it to stop; the file being written is left
// unfinished and its target untouched.
struct RunCancelled : std::exception {
  const char* what() const noexcept override { return "The run was cancelled"; }
};

// The message a failure is told with. Its first line is the cause with the file and line;
// only a target another program holds gets the run's "already open" text, and then the file.
std::string FailureMessage(const std::exception& e, std::string_view held_text);

class Batch {
 public:
  // How the summary names the files and what became of them.
  struct Words {
    const char* one;   // "drawing"
    const char* many;  // "drawings"
    const char* done;  // "extracted"
    // What the log says of a file the user stopped: the runs that write files leave them as
    // they were.
    const char* stopped = "was not finished; its files were left as they were";
  };
  Batch(Host& host, RunResult& result, Words words, std::string_view held_text,
        const std::vector<std::string>& names);

  // Runs `each` for every file of the run, in the order of the names, with the host, batch and
  // result that file is to use; `each` returns false to end the run (the user stopped it). With
  // jobs above 1 (the host's Jobs(), for runs whose files do not depend on each other) the files
  // are worked on that many at a time, each on a thread of its own with a host that keeps its log
  // until the files before it are logged (so the log reads as if they went one after the other,
  // each file's lines together) and asks its questions in turn; a Cancel stops them all. `after`,
  // when given, is called on the run's thread for each file done, in the order of the names, once
  // its log is out.
  using Each = std::function<bool(Host& host, Batch& batch, RunResult& result, std::size_t file)>;
  void ForEach(int jobs, const Each& each, const std::function<void(std::size_t file)>& after = {});

  // The next file (a path as the log shows it); counts it for progress.
  void Begin(const std::string& file);
  // Called just before the current file's targets are replaced: with files worked on at once,
  // waits until the files before it are done and its log is out, so that a Cancel leaves the
  // files after the one it stopped as they were, as a run of one file after the other would;
  // throws RunCancelled when the user asked to stop meanwhile.
  void TakeTurn();
  // Reports the share of the current file done; throws RunCancelled when the user asked to stop.
  void Progress(double share);
  // The current file went through; `made` (the file written, when it is not the one the log
  // named) has that many problems, which the log lists.
  void Done(int problems = 0, const std::string& made = {});
  void Skipped();
  // Asks whether to replace the current file's targets, unless Yes to All or No to All answered
  // it for the whole run.
  bool Overwrite(std::string_view text, std::string_view title);
  // No to All answered the question for the rest of the run.
  bool NoToAll() const { return to_all_ == false; }
  void Failed(const std::exception& e);
  // The current file failed and the run has logged why in its own words: only the summary and
  // the closing box tell it again.
  void FailedAsLogged(const std::exception& e);
  // The current file was stopped by the user; the files after it are left undone.
  void Cancelled();
  bool cancelled() const { return result_.cancelled; }
  // A scan sink that hands everything to `sink` and tells the batch every few thousand lines
  // how far the reader is through its file of `size` bytes; every tenth text segment of the
  // drawing logs a progress dot.
  class ProgressSink;
  // The summary line (for more than one file) and the box for what failed or has problems.
  void Finish();

 private:
  struct Trouble {
    std::string file, message;
    std::string listed = {};  // the message under its file in a list: the file not named again
  };
  void AddFailure(const std::exception& e);
  class AtOnce;
  void ForEachAtOnce(int jobs, const Each& each, const std::function<void(std::size_t)>& after);
  // What a file's own batch came to, added to this one.
  void Add(const Batch& file);
  Host& host_;
  RunResult& result_;
  Words words_;
  std::string held_text_;
  const std::vector<std::string>& names_;
  int index_ = 0;
  std::string current_;
  int with_problems_ = 0;
  std::optional<bool> to_all_;
  bool one_of_many_ = false;    // a file's own batch in a run of several at once
  std::function<void()> turn_;  // waits for the file's turn, for a file's own batch
  std::vector<Trouble> failures_, problems_;
};

class Batch::ProgressSink : public ScanSink {
 public:
  ProgressSink(Batch& batch, ScanSink& sink, const ByteLineReader& in, std::uint64_t size)
      : batch_(batch), sink_(sink), in_(in), size_(size == 0 ? 1.0 : static_cast<double>(size)) {}
  bool WantsTrans2() const override { return sink_.WantsTrans2(); }
  void Trans2Line(std::u16string_view line) override {
    sink_.Trans2Line(line);
    Tick();
  }
  void Trans2Lines(std::u16string_view lines) override {
    sink_.Trans2Lines(lines);
    Tick(0);
  }
  void Segment(std::uint32_t id, std::u16string_view suffix, std::u16string_view text) override {
    sink_.Segment(id, suffix, text);
    if (id % 10 == 0) batch_.host_.ProgressDot();
  }
  void TailLeftOut(std::uint64_t eof_line, std::uint64_t bytes) override {
    sink_.TailLeftOut(eof_line, bytes);
  }
  bool WantsValues() const override { return sink_.WantsValues(); }
  void Value(std::u16string_view template_line, const ValueContext& context) override {
    sink_.Value(template_line, context);
    // A sink that takes no trans2 lines (the word count) shows its progress by the values,
    // which come far more rarely than lines.
    if (!sink_.WantsTrans2()) Tick(0x3F);
  }

 private:
  void Tick(std::uint32_t every = 0xFFF) {
    if ((++lines_ & every) == 0) batch_.Progress(static_cast<double>(in_.offset()) / size_);
  }
  Batch& batch_;
  ScanSink& sink_;
  const ByteLineReader& in_;
  const double size_;
  std::uint32_t lines_ = 0;
};

}  // namespace verbadraft

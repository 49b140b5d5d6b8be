// The files of a run worked on at once, each on a thread of its own. Only the run's thread talks
// to the host: each file's thread has a host of its own that keeps what it would show (the log,
// the status window, boxes) and hands its questions over; the run's thread shows the files'
// logs in the order of the names, asks their questions in turn, and tells the host the progress
// of the first file not yet logged. A file whose answer is known beforehand (the host answers
// every question alike, or Yes to All or No to All was given) goes on without waiting for its
// turn to be asked. A file replaces its targets only in its turn, once the files
// before it are done and its log is out; a Cancel stops every file being worked on, and those
// after the one it stopped are told as not started, their logs dropped: nothing of theirs was
// written, as in a run of one file after the other.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "roundtrip/batch.h"
#include "roundtrip/names.h"

namespace verbadraft {

namespace {

constexpr Flag kFlags[] = {
    Flag::kMText,          Flag::kDText,       Flag::kOthers,      Flag::kNumbers,
    Flag::kCoordinates,    Flag::kReplaceFont, Flag::kAnnotations, Flag::kReplaceStyleFont,
    Flag::kEscapeAbove255, Flag::kXliff,       Flag::kFit,         Flag::kCopySource};

// A question a file's thread waits on until the run's thread has asked it.
struct Question {
  bool overwrite = false;
  std::string text, title;
  Icon icon = Icon::kNone;
  bool several = false;
  std::optional<Answer> answer = std::nullopt;
};

// What a file's thread would have shown, in order: a question whose answer was known
// beforehand among it, to be put to the host in its place.
struct Showing {
  enum Kind { kLog, kNote, kDot, kStatus, kRepaint, kBox, kAsked } kind;
  std::string text = {}, title = {};
  Icon icon = Icon::kNone;
  Question asked = {};
};

// The host's settings, read once on the run's thread.
struct Settings {
  std::map<Flag, bool> flags;
  std::string font, style_font, source_language, target_language;
  const XliffFormat* xliff = nullptr;
  const ReviewFormat* review = nullptr;
  int fit_minimum = 70;
  const MemoryFormat* memory = nullptr;
  std::vector<std::string> earlier_files;
  std::optional<bool> standing_answer;
};

}  // namespace

class Batch::AtOnce {
 public:
  struct File;

  // A file's host: its settings from the run's host, what it shows kept in its file.
  class FileHost : public Host {
   public:
    FileHost(AtOnce& run, File& file) : run_(run), file_(file) {}
    void HideCloseButton() override {}
    void ShowCloseButton() override {}
    void StartLog(std::string_view) override {}
    void AppendLog(std::string_view piece) override { Keep({Showing::kLog, std::string(piece)}); }
    void AppendNote(std::string_view piece) override { Keep({Showing::kNote, std::string(piece)}); }
    bool Progress(int, int, double share) override {
      std::lock_guard lock(run_.mutex_);
      file_.share = share;
      return !run_.cancelled_;
    }
    void ProgressDot() override { Keep({Showing::kDot, {}}); }
    void ShowStatus() override { Keep({Showing::kStatus, {}}); }
    void RepaintStatus() override { Keep({Showing::kRepaint, {}}); }
    void HideStatus() override {}
    void MessageBox(std::string_view text, std::string_view title, Icon icon) override {
      Keep({Showing::kBox, std::string(text), std::string(title), icon});
    }
    bool AskYesNo(std::string_view text, std::string_view title, Icon icon) override {
      return Ask({false, std::string(text), std::string(title), icon}) == Answer::kYes;
    }
    Answer AskOverwrite(std::string_view text, std::string_view title, Icon icon,
                        bool several) override {
      return Ask({true, std::string(text), std::string(title), icon, several});
    }
    bool Option(Flag flag) override { return run_.settings_.flags.at(flag); }
    std::string FontName() override { return run_.settings_.font; }
    std::string StyleFontName() override { return run_.settings_.style_font; }
    void RefreshRightList() override {}
    const XliffFormat* Xliff() override { return run_.settings_.xliff; }
    std::string SourceLanguage() override { return run_.settings_.source_language; }
    std::string TargetLanguage() override { return run_.settings_.target_language; }
    const ReviewFormat* Review() override { return run_.settings_.review; }
    int FitMinimum() override { return run_.settings_.fit_minimum; }
    const MemoryFormat* Memory() override { return run_.settings_.memory; }
    std::vector<std::string> EarlierFiles() override { return run_.settings_.earlier_files; }

   private:
    // The run's thread looks for what was kept every few hundredths of a second: waking it for
    // every line and progress dot would cost a thread switch each.
    void Keep(Showing shown) {
      std::lock_guard lock(run_.mutex_);
      file_.shown.push_back(std::move(shown));
    }
    Answer Ask(Question question) {
      std::unique_lock lock(run_.mutex_);
      // A host that answers everything alike is asked in turn but not waited for.
      if (const std::optional<bool> standing = run_.settings_.standing_answer) {
        const Answer answer = *standing ? Answer::kYes : Answer::kNo;
        file_.shown.push_back({Showing::kAsked, {}, {}, Icon::kNone, std::move(question)});
        run_.changed_.notify_all();
        return answer;
      }
      file_.question = std::move(question);
      run_.changed_.notify_all();
      // A file after the one a Cancel stopped is never asked; an overwrite question that an
      // earlier file's Yes to All or No to All answered is not asked either.
      const bool overwrite = file_.question->overwrite;
      run_.changed_.wait(lock, [&] {
        return file_.question->answer.has_value() || run_.cancelled_ ||
               (overwrite && run_.to_all_.has_value());
      });
      std::optional<Answer> answer = file_.question->answer;
      if (!answer && overwrite && run_.to_all_)
        answer = *run_.to_all_ ? Answer::kYesToAll : Answer::kNoToAll;
      file_.question.reset();
      if (!answer) throw RunCancelled();
      return *answer;
    }
    AtOnce& run_;
    File& file_;
  };

  struct File {
    std::vector<Showing> shown;
    std::size_t told = 0;  // of shown, given to the host
    std::optional<Question> question;
    double share = 0;
    bool started = false, done = false;
    bool stopped = false;  // its run returned false: the user stopped it
    bool waiting = false;  // for its turn to replace its targets
    bool turn = false;     // given, once its log so far was shown
    RunResult result;
    std::unique_ptr<FileHost> host;
    std::unique_ptr<Batch> batch;
  };

  AtOnce(Batch& run, int jobs, const Each& each, const std::function<void(std::size_t)>& after)
      : run_(run), each_(each), after_(after), files_(run.names_.size()) {
    Host& host = run.host_;
    for (Flag flag : kFlags) settings_.flags[flag] = host.Option(flag);
    settings_.font = host.FontName();
    settings_.style_font = host.StyleFontName();
    settings_.source_language = host.SourceLanguage();
    settings_.target_language = host.TargetLanguage();
    settings_.xliff = host.Xliff();
    settings_.review = host.Review();
    settings_.fit_minimum = host.FitMinimum();
    settings_.memory = host.Memory();
    settings_.earlier_files = host.EarlierFiles();
    settings_.standing_answer = host.StandingAnswer();
    threads_ = std::min<std::size_t>(static_cast<std::size_t>(jobs), files_.size());
  }

  void Run() {
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < threads_; ++t) threads.emplace_back([this] { Work(); });
    std::size_t& head = head_;
    {
      std::unique_lock lock(mutex_);
      while (head < files_.size()) {
        File& file = files_[head];
        if (!file.started && cancelled_) break;  // not started: none after it either
        // What the file has shown so far, then its question; the host is called unlocked.
        std::vector<Showing> shown(file.shown.begin() + static_cast<std::ptrdiff_t>(file.told),
                                   file.shown.end());
        file.told = file.shown.size();
        const bool done = file.done;
        const bool turn = file.waiting && !file.turn;
        std::optional<Question> question;
        // One that an answer for all has answered is the file's own to take.
        if (file.question && !file.question->answer && !(file.question->overwrite && to_all_))
          question = file.question;
        const double share = file.share;
        lock.unlock();
        for (const Showing& s : shown) Show(s);
        // Its log is out: it is drawn before the file's targets are replaced.
        if (turn) run_.host_.RepaintStatus();
        std::optional<Answer> answer;
        if (question) answer = AskHost(*question);
        // A file's progress is told once it has begun, as one after the other would.
        const bool go_on = !file.started ||
                           run_.host_.Progress(static_cast<int>(head) + 1,
                                               static_cast<int>(files_.size()), done ? 1.0 : share);
        if (done) {
          run_.Add(*file.batch);
          if (after_) after_(head);
        }
        lock.lock();
        if (answer) file.question->answer = answer;
        if (run_.to_all_) to_all_ = run_.to_all_;
        if (turn) file.turn = true;
        if (!go_on) cancelled_ = true;
        changed_.notify_all();
        if (done) {
          ++head;
          if (file.stopped) break;  // the files after it count as not started
          continue;
        }
        changed_.wait_for(lock, std::chrono::milliseconds(50));
      }
    }
    for (std::thread& t : threads) t.join();
    if (escaped_) std::rethrow_exception(escaped_);
    if (!cancelled_) return;
    // The file stopped told its own; the run lists those after it.
    run_.result_.cancelled = true;
    std::string rest;
    for (std::size_t i = head; i < files_.size(); ++i)
      rest += (rest.empty() ? "" : ", ") + Shown(run_.names_[i]);
    if (!rest.empty()) run_.host_.AppendNote("Not started: " + rest + "\r\n");
    run_.host_.AppendNote("\r\n");
  }

 private:
  void Work() {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(mutex_);
        if (cancelled_ || next_ >= files_.size()) return;
        i = next_++;
        files_[i].started = true;
      }
      File& file = files_[i];
      file.host = std::make_unique<FileHost>(*this, file);
      file.batch = std::make_unique<Batch>(*file.host, file.result, run_.words_, run_.held_text_,
                                           run_.names_);
      file.batch->index_ = static_cast<int>(i);
      file.batch->one_of_many_ = true;
      file.batch->turn_ = [this, i] { WaitForTurn(i); };
      bool go_on = false;
      try {
        go_on = each_(*file.host, *file.batch, file.result, i);
      } catch (...) {
        // The runs end their failures themselves; anything that still escapes ends the run
        // and is thrown again on the run's thread.
        std::lock_guard lock(mutex_);
        if (!escaped_) escaped_ = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      file.done = true;
      file.stopped = !go_on;
      if (!go_on) cancelled_ = true;
      changed_.notify_all();
    }
  }

  // Until the files before file i are done and its log so far is out.
  void WaitForTurn(std::size_t i) {
    std::unique_lock lock(mutex_);
    File& file = files_[i];
    file.waiting = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return cancelled_ || file.turn; });
    if (cancelled_) throw RunCancelled();
  }

  void Show(const Showing& s) {
    Host& host = run_.host_;
    switch (s.kind) {
      case Showing::kLog:
        host.AppendLog(s.text);
        break;
      case Showing::kNote:
        host.AppendNote(s.text);
        break;
      case Showing::kDot:
        host.ProgressDot();
        break;
      case Showing::kStatus:
        host.ShowStatus();
        break;
      case Showing::kRepaint:
        host.RepaintStatus();
        break;
      case Showing::kBox:
        host.MessageBox(s.text, s.title, s.icon);
        break;
      case Showing::kAsked:
        AskHost(s.asked);  // the answer the file went on with: the host's for every question
        break;
    }
  }

  // A question of the first file not yet logged, after its log so far; "to all" answers stand
  // for the files after it.
  Answer AskHost(const Question& q) {
    if (!q.overwrite)
      return run_.host_.AskYesNo(q.text, q.title, q.icon) ? Answer::kYes : Answer::kNo;
    if (run_.to_all_) return *run_.to_all_ ? Answer::kYesToAll : Answer::kNoToAll;
    const Answer answer = run_.host_.AskOverwrite(q.text, q.title, q.icon, q.several);
    if (answer == Answer::kYesToAll) run_.to_all_ = true;
    if (answer == Answer::kNoToAll) run_.to_all_ = false;
    return answer;
  }

  Batch& run_;
  const Each& each_;
  const std::function<void(std::size_t)>& after_;
  Settings settings_;
  std::vector<File> files_;
  std::size_t threads_ = 1, next_ = 0;
  std::size_t head_ = 0;  // the first file not yet logged whole
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  std::optional<bool> to_all_;  // the run's Yes to All or No to All, once given
  std::exception_ptr escaped_;
};

void Batch::ForEachAtOnce(int jobs, const Each& each,
                          const std::function<void(std::size_t)>& after) {
  AtOnce(*this, jobs, each, after).Run();
}

}  // namespace verbadraft

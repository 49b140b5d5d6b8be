#include "roundtrip/drawing_pass.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

// Unwinds the scan of a pass that the run stopped.
struct Stopped {};

}  // namespace

// The host of the pass's thread: the run's options as they were when the pass was made (a
// host's own functions are only called from the run's thread), and nothing to show.
class DrawingPass::Options : public Host {
 public:
  explicit Options(const std::vector<bool>& options) : options_(options) {}
  void HideCloseButton() override {}
  void ShowCloseButton() override {}
  void StartLog(std::string_view) override {}
  void AppendLog(std::string_view) override {}
  void ShowStatus() override {}
  void RepaintStatus() override {}
  void HideStatus() override {}
  void MessageBox(std::string_view, std::string_view, Icon) override {}
  bool AskYesNo(std::string_view, std::string_view, Icon) override { return false; }
  bool Option(Flag flag) override { return options_[static_cast<std::size_t>(flag)]; }
  std::string FontName() override { return {}; }
  std::string StyleFontName() override { return {}; }
  void RefreshRightList() override {}

 private:
  const std::vector<bool>& options_;
};

// The scan's sink: each line the drawing gives set beside the trans2 file's line of the same
// number, and everything handed on to the readers. While the two agree, the scan's blocks of
// lines are set beside the trans2 file's characters as they stand (the file as extraction wrote
// it: its mark, then every line ended by CR LF); from the first difference on, line by line.
class DrawingPass::Sink : public ScanSink {
 public:
  explicit Sink(DrawingPass& pass) : pass_(pass) {
    for (DrawingReader* r : pass.readers_) {
      if (r->WantsLines()) lines_.push_back(r);
      if (r->WantsValues()) values_.push_back(r);
    }
    raw_ = std::endian::native == std::endian::little;
    if (raw_) {
      file_ = OpenFile(pass.trans2_, "rb");
      if (file_ == nullptr) throw Error("The file cannot be opened", pass.trans2_);
      unsigned char mark[2] = {0, 0};
      raw_ = std::fread(mark, 1, 2, file_) == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    }
    if (!raw_) ByLines();
  }
  ~Sink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  void Trans2Lines(std::u16string_view lines) override {
    if (raw_ && !Matches(lines)) ByLines();
    if (!raw_) return ScanSink::Trans2Lines(lines);
    if (pass_.stop_.load(std::memory_order_relaxed)) throw Stopped{};
    if (lines_.empty()) {
      number_ += static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), u'\n'));
      return;
    }
    for (std::size_t at; (at = lines.find(u'\n')) != std::u16string_view::npos;) {
      ++number_;
      for (DrawingReader* r : lines_) r->Line(number_, lines.substr(0, at - 1), true);
      lines.remove_prefix(at + 1);
    }
  }
  void Trans2Line(std::u16string_view line) override {
    if (pass_.stop_.load(std::memory_order_relaxed)) throw Stopped{};
    if (raw_ && !(Matches(line) && Matches(u"\r\n"))) ByLines();
    ++number_;
    bool same = raw_;
    if (!raw_ && !trans2_ended_) {
      std::u16string_view expected;
      trans2_ended_ = !trans2_->Next(expected);
      same = !trans2_ended_ && expected == line;
      if (!same && pass_.end_.mismatch == 0) pass_.end_.mismatch = trans2_->line_number();
    }
    for (DrawingReader* r : lines_) r->Line(number_, line, same);
  }
  void Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) override {
    for (DrawingReader* r : pass_.readers_) r->Segment(id, text);
  }
  bool WantsValues() const override { return !values_.empty(); }
  void Value(std::u16string_view template_line, const ValueContext& context) override {
    for (DrawingReader* r : values_) r->Value(template_line, context);
  }
  // The drawing gives no more lines: a trans2 file with more does not match it.
  void End() {
    if (raw_ && !AtEnd()) ByLines();
    std::u16string_view rest;
    if (!raw_ && pass_.end_.mismatch == 0 && !trans2_ended_ && trans2_->Next(rest))
      pass_.end_.mismatch = trans2_->line_number();
  }

 private:
  // Whether the trans2 file's next characters are these, taking them.
  bool Matches(std::u16string_view text) {
    while (!text.empty()) {
      if (at_ == buffer_.size() && !Fill()) return false;
      const std::size_t n = std::min(text.size(), buffer_.size() - at_);
      if (std::memcmp(text.data(), buffer_.data() + at_, n * sizeof(char16_t)) != 0) return false;
      at_ += n;
      text.remove_prefix(n);
    }
    return true;
  }
  bool Fill() {
    buffer_.resize(kChunk);
    const std::size_t bytes = std::fread(buffer_.data(), 1, kChunk * sizeof(char16_t), file_);
    buffer_.resize(bytes / sizeof(char16_t));  // an odd last byte is no character of a line
    at_ = 0;
    return !buffer_.empty();
  }
  bool AtEnd() { return at_ == buffer_.size() && !Fill(); }
  // From here on line by line, as the trans2 file's lines are read: the lines the two shared
  // are passed over.
  void ByLines() {
    raw_ = false;
    trans2_.emplace(pass_.trans2_);
    std::u16string_view line;
    for (std::uint64_t n = 0; n < number_; ++n) trans2_ended_ = !trans2_->Next(line);
  }

  static constexpr std::size_t kChunk = 1 << 16;
  DrawingPass& pass_;
  bool raw_ = false;
  std::FILE* file_ = nullptr;
  std::u16string buffer_;
  std::size_t at_ = 0;
  std::optional<Utf16LineReader> trans2_;
  bool trans2_ended_ = false;
  std::uint64_t number_ = 0;
  std::vector<DrawingReader*> lines_, values_;
};

DrawingPass::DrawingPass(Host& host, std::string drawing, std::string trans2)
    : drawing_(std::move(drawing)), trans2_(std::move(trans2)) {
  for (Flag flag : kAllFlags) {
    const auto at = static_cast<std::size_t>(flag);
    if (options_.size() <= at) options_.resize(at + 1);
    options_[at] = host.Option(flag);
  }
}

DrawingPass::~DrawingPass() { Stop(); }

void DrawingPass::Start() {
  thread_ = std::thread([this] { Run(); });
}

void DrawingPass::Run() {
  try {
    RefuseNonTextDrawing(drawing_);
    DrawingHeader header;
    {
      ByteLineReader in(drawing_);
      header = ScanHeader(in);
    }
    for (DrawingReader* r : readers_) r->Start(header);
    Sink sink(*this);
    Options options(options_);
    ByteLineReader in(drawing_);
    MainScan(in, header, options, sink);
    sink.End();
  } catch (const Stopped&) {
  } catch (const Error& e) {
    if (end_.mismatch == 0) end_.error = e;
  } catch (...) {
    failure_ = std::current_exception();
  }
  for (DrawingReader* r : readers_) r->End();
}

void DrawingPass::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  for (DrawingReader* r : readers_) r->Release();
  thread_.join();
}

const DrawingPassEnd& DrawingPass::Finish() {
  if (thread_.joinable()) {
    for (DrawingReader* r : readers_) r->Release();
    thread_.join();
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return end_;
}

}  // namespace verbadraft

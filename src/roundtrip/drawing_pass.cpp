#include "roundtrip/drawing_pass.h"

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
// number, and everything handed on to the readers.
class DrawingPass::Sink : public ScanSink {
 public:
  Sink(DrawingPass& pass, Utf16LineReader& trans2) : pass_(pass), trans2_(trans2) {
    for (DrawingReader* r : pass.readers_) {
      if (r->WantsLines()) lines_.push_back(r);
      if (r->WantsValues()) values_.push_back(r);
    }
  }
  void Trans2Line(std::u16string_view line) override {
    if (pass_.stop_.load(std::memory_order_relaxed)) throw Stopped{};
    ++number_;
    bool same = false;
    if (!trans2_ended_) {
      std::u16string_view expected;
      trans2_ended_ = !trans2_.Next(expected);
      same = !trans2_ended_ && expected == line;
      if (!same && pass_.end_.mismatch == 0) pass_.end_.mismatch = trans2_.line_number();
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
    std::u16string_view rest;
    if (pass_.end_.mismatch == 0 && !trans2_ended_ && trans2_.Next(rest))
      pass_.end_.mismatch = trans2_.line_number();
  }

 private:
  DrawingPass& pass_;
  Utf16LineReader& trans2_;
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
    Utf16LineReader trans2(trans2_);
    Sink sink(*this, trans2);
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

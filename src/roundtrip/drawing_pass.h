// The drawing a translation file was extracted from (NAME.dxf beside it), read once per rebuild
// on a thread of its own while the merge writes the rebuilt drawing. Its extraction is set beside
// the trans2 file line for line and handed to the readers that need the drawing's own texts: the
// source texts of the values whose units the file lacks, the check of the units' sources, and
// any reader that wants a unit's source text where the translation file has none (a text pair's
// translation memory, say). Memory stays flat in the drawing: the pass holds a block of lines at
// a time, each reader what it keeps.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "codec/error.h"
#include "roundtrip/host.h"
#include "roundtrip/scanner.h"

namespace verbadraft {

// What a reader of the pass is told, on the pass's thread, in the drawing's order. A reader
// shares nothing with the merge but what it guards itself.
class DrawingReader {
 public:
  virtual ~DrawingReader() = default;
  // Before the drawing's values: its header (version and code page).
  virtual void Start(const DrawingHeader& /*header*/) {}
  // Whether Line is wanted.
  virtual bool WantsLines() const { return false; }
  // Line `number` of the trans2 file the drawing gives, and whether the trans2 file beside the
  // translation file holds the same line there.
  virtual void Line(std::uint64_t /*number*/, std::u16string_view /*line*/, bool /*same*/) {}
  // A text segment of the drawing, before the template line that holds its token.
  virtual void Segment(std::uint32_t /*id*/, std::u16string_view /*text*/) {}
  // Whether Value is wanted (it costs the decoding of each value's context).
  virtual bool WantsValues() const { return false; }
  // An extracted value, after its segments and lines (when its object ends).
  virtual void Value(std::u16string_view /*template_line*/, const ValueContext& /*context*/) {}
  // The pass is over: the drawing read to its end, or as far as it could be read.
  virtual void End() {}
  // Called by the run (on its thread): it asks nothing more of the reader, which stops waiting
  // for it.
  virtual void Release() {}
};

// How the pass ended.
struct DrawingPassEnd {
  // The first line of the trans2 file that the drawing does not give (the line after its last
  // where the drawing gives more lines); 0 when the drawing gives the trans2 file line for line.
  std::uint64_t mismatch = 0;
  // The drawing could not be read (before any mismatch).
  std::optional<Error> error;
};

class DrawingPass {
 public:
  // The drawing and the trans2 file beside it; the host's options, read now, make the
  // extraction.
  DrawingPass(Host& host, std::string drawing, std::string trans2);
  // Stops the pass where it stands.
  ~DrawingPass();
  DrawingPass(const DrawingPass&) = delete;
  DrawingPass& operator=(const DrawingPass&) = delete;

  // Readers are added before the pass starts; each outlives the pass.
  void Add(DrawingReader& reader) { readers_.push_back(&reader); }
  void Start();
  // Releases every reader and waits for the pass's end. Rethrows a failure that is no Error
  // (memory, say).
  const DrawingPassEnd& Finish();

  const std::string& drawing() const { return drawing_; }

 private:
  class Sink;
  class Options;
  void Run();
  void Stop();

  std::vector<bool> options_;  // by Flag
  std::string drawing_, trans2_;
  std::vector<DrawingReader*> readers_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  DrawingPassEnd end_;
  std::exception_ptr failure_;
};

}  // namespace verbadraft

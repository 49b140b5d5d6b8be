// The merge pass's output when a review follows the rebuild: lines go on to the rebuilt drawing
// as they come, except the objects the review wants, which are held whole (an object is a few
// dozen lines) and handed to it with the source drawing's lines beside them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/chunking.h"
#include "roundtrip/review.h"
#include "roundtrip/streams.h"

namespace verbadraft {

class ReviewOutput {
 public:
  // review may be null: every line then goes straight on. source is the drawing the pair was
  // extracted from, or empty; header is the drawing's, to read its values.
  ReviewOutput(ChunkedOutput& out, ObjectReview* review, const std::string& source,
               const DrawingHeader* header = nullptr);

  // The next value line written holds a translated value whose first identifier is id.
  void Translated(std::uint32_t id) { id_ = id; }
  // A line of the drawing and the group code of its group, as the merge read it from the
  // template (kReadHere: read from the line where it is a group-code line).
  static constexpr int kReadHere = ChunkedOutput::kReadHere;
  void WriteLine(std::string_view bytes, int code = kReadHere) {
    Write(bytes, /*from_source=*/true, code);
  }
  // A line of the drawing that is ASCII text, written as its bytes where the review needs no
  // copy of it (most lines); false, and nothing written, otherwise: the caller encodes it and
  // writes it with WriteLine.
  bool WriteAsciiLine(std::u16string_view line, int code);
  // A line the rebuild adds, with no line of the source drawing to stand for.
  void WriteAddedLine(std::string_view bytes) { Write(bytes, /*from_source=*/false, kReadHere); }
  // Hands over the last object.
  void Finish();

 private:
  void Write(std::string_view bytes, bool from_source, int code);
  void Flush();
  // Reads the source line that stands for the line written; keep: a value line, which a held
  // object takes with its source value.
  void FollowSource(std::string_view written, bool keep);
  bool SameText(std::string_view a, std::string_view b);
  ChunkedOutput& out_;
  ObjectReview* review_;
  const DrawingHeader* header_;
  std::u16string text_a_, text_b_;
  std::optional<ByteLineReader> source_;
  std::string source_line_;
  std::string source_chunks_;  // the source's chunks of the paragraph text being read
  bool code_position_ = true, holding_ = false;
  int code_ = -1;
  std::string code_line_;
  std::uint32_t id_ = 0;
  std::vector<ReviewGroup> object_;
};

}  // namespace verbadraft

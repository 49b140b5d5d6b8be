#include "roundtrip/review_output.h"

#include <filesystem>

#include "codec/codec.h"
#include "codec/error.h"

namespace verbadraft {

ReviewOutput::ReviewOutput(ChunkedOutput& out, ObjectReview* review, const std::string& source,
                           const DrawingHeader* header)
    : out_(out), review_(review), header_(header) {
  if (review_ != nullptr && !source.empty()) source_.emplace(source);
}

void ReviewOutput::Write(std::string_view bytes, bool from_source, int code) {
  if (review_ == nullptr) {
    out_.WriteLine(bytes, code);
    return;
  }
  if (from_source) {
    FollowSource(bytes, /*keep=*/!code_position_);
  } else {
    source_line_.clear();
  }
  const bool code_position = code_position_;
  code_position_ = !code_position_;
  if (code_position) {
    code_ = code == kReadHere ? GroupCode(bytes) : code;
    if (code_ != 0 && !holding_) {  // most lines: straight on
      out_.WriteLine(bytes, code_);
      return;
    }
    code_line_.assign(bytes);  // kept with its value
    return;
  }
  if (code_ == 0) {
    Flush();
    source_chunks_.clear();
    holding_ = review_->Wants(bytes);
    if (!holding_) {
      out_.WriteLine(code_line_, code_);
      out_.WriteLine(bytes, code_);
      return;
    }
  } else if (!holding_) {
    out_.WriteLine(bytes, code_);
    id_ = 0;
    return;
  }
  ReviewGroup& group = object_.emplace_back();
  group.code = code_;
  group.code_line = code_line_;
  group.value.assign(bytes);
  if (source_) group.source = source_line_;
  // A translated value that reads as its source does is written as the drawing wrote it: its
  // escapes in their own case, a character the drawing escaped still escaped. A paragraph
  // text's source is its chunks (extraction held them back: they come back empty) and its value.
  if (source_ && code_ == 3 && bytes.empty()) {
    source_chunks_ += source_line_;
  } else if (source_ && id_ != 0) {
    source_chunks_ += source_line_;
    if (bytes != source_chunks_ && SameText(bytes, source_chunks_)) group.value = source_chunks_;
    source_chunks_.clear();
  } else {
    source_chunks_.clear();
  }
  group.id = id_;
  id_ = 0;
}

bool ReviewOutput::WriteAsciiLine(std::u16string_view line, int code) {
  if (review_ == nullptr) return out_.WriteAsciiLine(line, code);
  // An object name decides what is held, and a held object keeps its lines.
  if (holding_ || code == kReadHere || (code_position_ ? code == 0 : code_ == 0)) return false;
  if (!out_.WriteAsciiLine(line, code)) return false;
  // The source line is only compared with an object name's, which this is not.
  FollowSource({}, /*keep=*/false);
  if (code_position_) {
    code_ = code;
  } else {
    id_ = 0;
  }
  code_position_ = !code_position_;
  return true;
}

// The source drawing has a line for every line of the trans2 file, and so of the rebuilt
// drawing; object names are never translated, so an object name that differs means the drawing
// was changed after extraction.
void ReviewOutput::FollowSource(std::string_view written, bool keep) {
  if (!source_) return;
  std::string_view line;
  const bool more = source_->Next(line);
  std::string cause;
  if (!more) {
    cause = "it ends before the translated drawing";
  } else if (!code_position_ && code_ == 0 && line != written) {
    cause = "line " + std::to_string(source_->line_number()) + " holds \"" + std::string(line) +
            "\" where the translation has \"" + std::string(written) + "\"";
  }
  if (cause.empty()) {
    if (keep) source_line_.assign(line);
    return;
  }
  source_.reset();
  source_line_.clear();
  for (ReviewGroup& g : object_) g.source.clear();
  review_->SourceLost(cause);
}

bool ReviewOutput::SameText(std::string_view a, std::string_view b) {
  if (header_ == nullptr || header_->ansi == nullptr) return false;
  try {
    text_a_.clear();
    text_b_.clear();
    DecodificarAppend(a, header_->version, *header_->ansi, text_a_);
    DecodificarAppend(b, header_->version, *header_->ansi, text_b_);
    return Uni(text_a_) == Uni(text_b_);
  } catch (const Error&) {
    return false;  // a malformed escape: the value stays as the rebuild wrote it
  }
}

void ReviewOutput::Flush() {
  if (!holding_) return;
  review_->Review(object_, source_.has_value());
  for (const ReviewGroup& g : object_) {
    out_.WriteLine(g.code_line, g.code);
    out_.WriteLine(g.value, g.code);
  }
  object_.clear();
  holding_ = false;
}

void ReviewOutput::Finish() {
  if (review_ == nullptr) return;
  // A drawing that ends on a group-code line keeps it; one held back (an object name's, or one
  // of an object held) is written after the object.
  const bool code_held = !code_position_ && (holding_ || code_ == 0);
  Flush();
  if (code_held) out_.WriteLine(code_line_, code_);
}

}  // namespace verbadraft

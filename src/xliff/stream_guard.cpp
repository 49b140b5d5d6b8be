#include "xliff/stream_guard.h"

#include <algorithm>
#include <cstring>

namespace verbadraft::xliff {

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

}  // namespace

bool StreamGuard::Filter(std::string_view in, std::string& out) {
  if (!cause_.empty()) return false;
  if (width_ == 0) {
    // The first two bytes tell UTF-16 (a byte-order mark, or "<" as a code unit) from the rest.
    carry_ += in;
    if (carry_.size() < 2) return true;
    const char b0 = carry_[0], b1 = carry_[1];
    width_ = (b0 == '\xFF' && b1 == '\xFE') || (b0 == '<' && b1 == '\0') ||
                     (b0 == '\xFE' && b1 == '\xFF') || (b0 == '\0' && b1 == '<')
                 ? 2
                 : 1;
    big_endian_ = width_ == 2 && (b0 == '\xFE' || b0 == '\0');
    if (carry_.rfind("\xEF\xBB\xBF", 0) == 0) utf8_mark_ = 3;
    const std::string all = std::move(carry_);
    carry_.clear();
    return Filter(all, out);
  }
  if (width_ == 1) {
    for (std::size_t i = 0; i < in.size() && cause_.empty();) {
      if (leave_out_notes_ && (leaving_ || (state_ == State::kContent && LeftOutName(in, i)))) {
        // Each step of a left-out element goes out of sight but for its line ends, which the
        // parser still sees (as white space between elements, which it passes over), so that
        // the lines it names stay the file's own wherever on a line the element stood.
        if (!leaving_) {
          leaving_ = true;
          leave_depth_ = depth_;
        }
        const std::size_t before = i;
        left_out_.clear();
        i = Step(in, i, left_out_);
        out.append(static_cast<std::size_t>(std::count(left_out_.begin(), left_out_.end(), '\n')),
                   '\n');
        if (state_ == State::kContent && depth_ == leave_depth_ && i > before) leaving_ = false;
        continue;
      }
      i = Step(in, i, out);
    }
  } else {
    std::size_t i = 0;
    if (!carry_.empty() && !in.empty()) {
      const std::string pair = carry_ + in[0];
      carry_.clear();
      const auto lo = static_cast<unsigned char>(pair[big_endian_ ? 1 : 0]);
      const auto hi = static_cast<unsigned char>(pair[big_endian_ ? 0 : 1]);
      Unit(static_cast<char32_t>(hi << 8 | lo), pair, out);
      i = 1;
    }
    for (; i + 1 < in.size() && cause_.empty(); i += 2) {
      const auto lo = static_cast<unsigned char>(in[i + (big_endian_ ? 1 : 0)]);
      const auto hi = static_cast<unsigned char>(in[i + (big_endian_ ? 0 : 1)]);
      Unit(static_cast<char32_t>(hi << 8 | lo), in.substr(i, 2), out);
    }
    if (i < in.size()) carry_.assign(in.substr(i));
  }
  return cause_.empty();
}

// One step of a one-byte-wide file from `i`: a run of content, a tag (or as much of it as `in`
// holds), or a character. Returns where the next step starts.
std::size_t StreamGuard::Step(std::string_view in, std::size_t i, std::string& out) {
  if (state_ == State::kContent && started_ && in[i] != '<') {
    const std::size_t end = std::min(in.find('<', i), in.size());
    Run(in.substr(i, end - i), out);
    return end;
  }
  // A tag that opens an element or ends one: its name, attributes and values up to its
  // ">" in one step (most of the rest of a file). What a character-wise step would refuse,
  // or must look at more closely, is left to it.
  if (state_ == State::kContent && started_ && i + 1 < in.size() && in[i + 1] != '!' &&
      in[i + 1] != '?') {
    return Tag(in, i, out);
  }
  if (state_ == State::kTag || state_ == State::kQuote) {
    const std::size_t end = Tag(in, i, out);
    if (end > i) return end;
  }
  Unit(static_cast<unsigned char>(in[i]), in.substr(i, 1), out);
  return i + 1;
}

// Whether a tag of an element left out for a reader of sources and targets starts at `i` (in
// content, inside the root element): "<note", "<context-group" or "<alt-trans" and a character
// that ends the name, all within `in`.
bool StreamGuard::LeftOutName(std::string_view in, std::size_t i) const {
  if (!started_ || depth_ == 0 || in[i] != '<') return false;
  for (std::string_view name : {std::string_view("note"), std::string_view("context-group"),
                                std::string_view("alt-trans")}) {
    const std::size_t end = i + 1 + name.size();
    if (end < in.size() && in.compare(i + 1, name.size(), name) == 0 &&
        (in[end] == '>' || in[end] == '/' || IsSpace(static_cast<unsigned char>(in[end]))))
      return true;
  }
  return false;
}

// Content up to the next "<" in one step (most of a file): inside the root element as it is,
// outside it white space left out.
void StreamGuard::Run(std::string_view run, std::string& out) {
  std::uint64_t line_ends = 0;
  if (depth_ > 0) {
    out += run;
    line_ends = static_cast<std::uint64_t>(std::count(run.begin(), run.end(), '\n'));
    out_line_ += line_ends;
  } else {
    bool other = false;  // one pass without a branch, which the compiler makes wide
    for (char c : run) {
      line_ends += c == '\n';
      other |= c != ' ' && c != '\t' && c != '\r' && c != '\n';
    }
    if (other)  // for the parser to refuse
      for (char c : run)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out.push_back(c);
    // Nothing kept here ends a line: every line end of the run is left out at this same line.
    if (line_ends > 0) Drop(U'\n', line_ends);
  }
  line_ += line_ends;
  p2_ = run.size() > 1 ? static_cast<unsigned char>(run[run.size() - 2]) : p1_;
  p1_ = static_cast<unsigned char>(run.back());
}

// From a tag's "<" (in content), or from inside a tag or one of its values, as far as it goes in
// `in`: what Unit does for each of its characters, in one step. Stops short of a character
// that passes a limit, for Unit to refuse on its line. Returns where it stopped.
std::size_t StreamGuard::Tag(std::string_view in, std::size_t i, std::string& out) {
  const std::size_t begin = i;
  if (state_ == State::kContent) {  // "<" and the character after it, neither "!" nor "?"
    const char c = in[i + 1];
    end_tag_ = c == '/';
    attributes_ = 0;
    last_in_tag_ = static_cast<unsigned char>(c);
    state_ = State::kTag;
    i += 2;
    if (c == '\n') ++line_, ++out_line_;
  }
  std::uint64_t line_ends = 0;
  while (i < in.size()) {
    if (state_ == State::kQuote) {
      std::size_t end = std::min(in.find(static_cast<char>(quote_), i), in.size());
      // A value that passes its limit: up to the limit here, the byte past it Unit's to refuse.
      const bool over = value_size_ + (end - i) > kMaxAttributeValue;
      if (over) end = i + static_cast<std::size_t>(kMaxAttributeValue - value_size_);
      value_size_ += end - i;
      line_ends += static_cast<std::uint64_t>(
          std::count(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(end), '\n'));
      i = end;
      if (over || i == in.size()) break;
      last_in_tag_ = quote_;
      state_ = State::kTag;
      ++i;
      continue;
    }
    const char c = in[i];
    if (c == '"' || c == '\'') {
      quote_ = static_cast<unsigned char>(c);
      value_size_ = 0;
      state_ = State::kQuote;
    } else if (c == '=' && !end_tag_) {
      if (attributes_ + 1 > kMaxAttributes) break;
      ++attributes_;
    } else if (c == '>') {
      if (end_tag_) {
        if (depth_ > 0) --depth_;
      } else if (last_in_tag_ != U'/') {
        ++depth_;
      }
      state_ = State::kContent;
      last_in_tag_ = U'>';
      ++i;
      break;
    } else if (c == '\n') {
      ++line_ends;
    }
    if (!IsSpace(static_cast<unsigned char>(c))) last_in_tag_ = static_cast<unsigned char>(c);
    ++i;
  }
  if (i == begin) return i;
  out.append(in.substr(begin, i - begin));
  line_ += line_ends;
  out_line_ += line_ends;
  p2_ = i - begin > 1 ? static_cast<unsigned char>(in[i - 2]) : p1_;
  p1_ = static_cast<unsigned char>(in[i - 1]);
  return i;
}

void StreamGuard::Emit(std::string_view bytes, char32_t c, std::string& out) {
  out += bytes;
  if (c == U'\n') ++out_line_;
}

void StreamGuard::Drop(char32_t c, std::uint64_t count) {
  if (c != U'\n') return;
  dropped_ += count;
  if (!marks_.empty() && marks_.back().first == out_line_) {
    marks_.back().second = dropped_;
  } else {
    marks_.emplace_back(out_line_, dropped_);
  }
}

void StreamGuard::Refuse(std::string cause) { cause_ = std::move(cause); }

std::string StreamGuard::The() const {
  return document_ == Document::kTmx ? "The TMX file" : "The XLIFF file";
}

std::uint64_t StreamGuard::FileLine(std::uint64_t parser_line) {
  while (!marks_.empty() && marks_.front().first <= parser_line) {
    base_ = marks_.front().second;
    marks_.pop_front();
  }
  return parser_line + base_;
}

void StreamGuard::Unit(char32_t c, std::string_view bytes, std::string& out) {
  if (!started_ && (c == 0xFEFF || utf8_mark_ > 0)) {  // a byte-order mark
    if (utf8_mark_ > 0) --utf8_mark_;
    Emit(bytes, c, out);
    return;
  }
  const bool first = !started_;
  started_ = true;
  switch (state_) {
    case State::kContent:
      if (c == U'<') {
        pending_.assign(bytes);
        keep_pi_ = first;
        state_ = State::kOpen;
      } else if (depth_ == 0 && IsSpace(c)) {
        Drop(c);  // outside the root element white space means nothing
      } else {
        Emit(bytes, c, out);
      }
      break;
    case State::kOpen:
      if (c == U'!') {
        pending_ += bytes;
        state_ = State::kBang;
      } else if (c == U'?') {
        state_ = State::kPi;
        if (keep_pi_) {
          Emit(pending_, U'<', out);
          Emit(bytes, c, out);
        }
        c = 0;  // "<?>" ends nothing
      } else {
        Emit(pending_, U'<', out);
        Emit(bytes, c, out);
        end_tag_ = c == U'/';
        attributes_ = 0;
        last_in_tag_ = c;
        state_ = State::kTag;
      }
      break;
    case State::kBang:
      if (c == U'-') {
        pending_ += bytes;
        state_ = State::kBangDash;
      } else if (c == U'[' && depth_ > 0) {
        Emit(pending_, U'<', out);
        Emit(bytes, c, out);
        state_ = State::kCdata;
        c = 0;
      } else if (c == U'D' && document_ == Document::kTmx && depth_ == 0) {
        // TMX files name their DTD; it is never read, and the line never reaches the parser.
        Drop(c);
        state_ = State::kDoctype;
      } else if (c == U'D') {
        Refuse(The() +
               " has a document type declaration (<!DOCTYPE), which XLIFF needs none of; a "
               "translation file with one is refused");
      } else {
        Refuse(The() + " has a markup declaration (<!...) where it may have none");
      }
      break;
    case State::kBangDash:
      if (c != U'-') {
        Refuse(The() + " has a markup declaration (<!...) where it may have none");
        break;
      }
      state_ = State::kComment;
      c = 0;  // "<!-->" ends nothing
      break;
    case State::kDoctype:
      Drop(c);
      if (doctype_quote_ != 0) {
        if (c == doctype_quote_) doctype_quote_ = 0;
      } else if (c == U'"' || c == U'\'') {
        doctype_quote_ = c;
      } else if (c == U'[') {
        Refuse(The() +
               " has a document type declaration with an internal subset (<!DOCTYPE ... [), "
               "where entities are declared; a translation memory with one is refused");
      } else if (c == U'>') {
        state_ = State::kContent;
      }
      break;
    case State::kComment:
      Drop(c);
      if (c == U'>' && p1_ == U'-' && p2_ == U'-') state_ = State::kContent;
      break;
    case State::kPi:
      if (keep_pi_) {
        Emit(bytes, c, out);
      } else {
        Drop(c);
      }
      if (c == U'>' && p1_ == U'?') state_ = State::kContent;
      break;
    case State::kCdata:
      Emit(bytes, c, out);
      if (c == U'>' && p1_ == U']' && p2_ == U']') state_ = State::kContent;
      break;
    case State::kTag:
      Emit(bytes, c, out);
      if (c == U'"' || c == U'\'') {
        quote_ = c;
        value_size_ = 0;
        state_ = State::kQuote;
      } else if (c == U'=' && !end_tag_ && ++attributes_ > kMaxAttributes) {
        Refuse(The() + " has an element with more than 1,000 attributes");
      } else if (c == U'>') {
        if (end_tag_) {
          if (depth_ > 0) --depth_;
        } else if (last_in_tag_ != U'/') {
          ++depth_;
        }
        state_ = State::kContent;
      }
      if (!IsSpace(c)) last_in_tag_ = c;
      break;
    case State::kQuote:
      Emit(bytes, c, out);
      if (c == quote_) {
        last_in_tag_ = c;
        state_ = State::kTag;
      } else if ((value_size_ += bytes.size()) > kMaxAttributeValue) {
        Refuse(The() + " has an attribute value of more than 64 KB");
      }
      break;
  }
  if (c == U'\n') ++line_;
  p2_ = p1_;
  p1_ = c;
}

int GuardedInput::Read(std::FILE* file, StreamGuard& guard, char* buffer, int len) {
  while (ready_at_ == ready_.size()) {
    ready_.clear();
    ready_at_ = 0;
    raw_.resize(64 * 1024);
    const std::size_t n = std::fread(raw_.data(), 1, raw_.size(), file);
    if (n == 0) return std::ferror(file) ? -1 : 0;
    if (!guard.Filter(std::string_view(raw_.data(), n), ready_)) return -1;
  }
  const std::size_t n = std::min(static_cast<std::size_t>(len), ready_.size() - ready_at_);
  std::memcpy(buffer, ready_.data() + ready_at_, n);
  ready_at_ += n;
  return static_cast<int>(n);
}

}  // namespace verbadraft::xliff

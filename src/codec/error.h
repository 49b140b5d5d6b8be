// The one failure type of the core: a cause, and where known the file and line it concerns.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace verbadraft {

class Error : public std::runtime_error {
 public:
  explicit Error(std::string cause, std::string file = {}, std::uint64_t line = 0)
      : std::runtime_error(cause), cause_(std::move(cause)), file_(std::move(file)), line_(line) {}

  const std::string& cause() const { return cause_; }
  const std::string& file() const { return file_; }
  std::uint64_t line() const { return line_; }  // 1-based; 0 when no line applies

  // Attaches a place to a failure raised where only the cause was known (a codec, say).
  Error At(std::string file, std::uint64_t line) const {
    Error e(cause_, file_.empty() ? std::move(file) : file_, line_ == 0 ? line : line_);
    e.held_ = held_;
    return e;
  }

  // A target that another program holds open or locked, so that it cannot be replaced now: the
  // one failure that closing that program mends.
  static Error Held(std::string cause, std::string file) {
    Error e(std::move(cause), std::move(file));
    e.held_ = true;
    return e;
  }
  bool held() const { return held_; }

  // "cause (file, line n)", the second line of a run's failure message.
  std::string Describe() const {
    std::string s = cause_;
    if (!file_.empty()) {
      s += " (" + file_;
      if (line_ != 0) s += ", line " + std::to_string(line_);
      s += ")";
    }
    return s;
  }

 private:
  std::string cause_;
  std::string file_;
  std::uint64_t line_;
  bool held_ = false;
};

}  // namespace verbadraft

// The buffered line streams every pass reads and writes through.
//
// Lines end at LF or CR LF; a lone CR is part of the line. Drawings are read as bytes; the
// translation files are written UTF-16 little-endian with a byte-order mark, and read back in
// either byte order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace verbadraft {

// Opens a file as the core does everywhere (UTF-8 names on every system).
std::FILE* OpenFile(const std::string& path, const char* mode);
std::filesystem::path PathOf(const std::string& utf8_path);

class ByteLineReader {
 public:
  // Throws Error when the file cannot be opened.
  explicit ByteLineReader(const std::string& path);
  ~ByteLineReader();
  ByteLineReader(const ByteLineReader&) = delete;
  ByteLineReader& operator=(const ByteLineReader&) = delete;

  // The next line without its line end; false at the end of the file. The view lasts until
  // the next call.
  bool Next(std::string_view& line);
  std::uint64_t line_number() const { return line_number_; }
  const std::string& path() const { return path_; }
  // The bytes of the file before the next line, line ends included.
  std::uint64_t offset() const { return read_ - (end_ - begin_); }
  // Up to n of the bytes the next lines are made of (the first bytes of the file before any
  // line is read), for recognising what kind of file it is.
  std::string Peek(std::size_t n);
  // Skips the lines before the next one that reads text (its line end aside), which Next gives
  // next: a search through the bytes, far faster than reading the lines one by one. False, with
  // the file read to its end, when no line reads so.
  bool SkipToLine(std::string_view text);

 private:
  bool Fill();
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  std::string long_line_;
  std::uint64_t read_ = 0;  // bytes read from the file into the buffer
  std::uint64_t line_number_ = 0;
};

class Utf16LineReader {
 public:
  // The translation files are little-endian; a trans1 file saved again by another program may
  // be big-endian.
  enum class ByteOrder { kLittleEndian, kBigEndian };
  explicit Utf16LineReader(const std::string& path, ByteOrder order = ByteOrder::kLittleEndian);
  ~Utf16LineReader();
  Utf16LineReader(const Utf16LineReader&) = delete;
  Utf16LineReader& operator=(const Utf16LineReader&) = delete;

  bool Next(std::u16string_view& line);
  bool AtEnd();
  std::uint64_t line_number() const { return line_number_; }
  // The bytes read from the file so far (a buffer ahead of the lines handed out), for progress.
  std::uint64_t bytes_read() const { return bytes_read_; }
  const std::string& path() const { return path_; }

 private:
  bool Fill();
  std::string path_;
  std::FILE* file_ = nullptr;
  std::u16string buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  bool first_ = true;
  bool swap_ = false;  // whether the file's byte order is not the machine's
  int odd_byte_ = -1;
  std::u16string long_line_;
  std::uint64_t line_number_ = 0;
  std::uint64_t bytes_read_ = 0;
};

// Creates (or replaces) a file and writes it through a large buffer.
//
// A writer made with Temporary{} leaves its target alone while it works: it writes a new
// temporary file in the target's folder, created exclusively (so never through a link or over
// another file), and ReplaceTarget renames the complete file over the target. A kill leaves the
// previous target whole; a writer destroyed before ReplaceTarget removes its temporary file.
class FileWriter {
 public:
  struct Temporary {};
  explicit FileWriter(const std::string& path);
  FileWriter(const std::string& target, Temporary);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (used_ + bytes.size() <= buffer_.size()) {
      std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteSlow(bytes);
    }
  }
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    Write("\r\n");
  }
  // Writes bytes over as many written before, from offset on; what follows them stays.
  void Overwrite(std::uint64_t offset, std::string_view bytes);
  // Writes a line of ASCII text as its bytes, narrowed straight into the buffer, and its line
  // end; false, and nothing written, when the text holds anything else.
  bool WriteAsciiLine(std::u16string_view text) {
    const std::size_t n = text.size() + 2;
    if (used_ + n > buffer_.size()) {
      if (n > buffer_.size()) return false;
      Flush();
    }
    char* out = buffer_.data() + used_;
    char16_t any = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      any |= text[i];
      out[i] = static_cast<char>(text[i]);
    }
    if (any >= 0x80) return false;
    out[n - 2] = '\r';
    out[n - 1] = '\n';
    used_ += n;
    return true;
  }
  // The bytes written so far: where the next line starts.
  std::uint64_t offset() const { return flushed_ + used_; }
  // Hands what is written to the file, so that a reader of the file sees it.
  void Sync();
  // Flushes and closes; throws Error when the data could not all be written.
  void Close();
  // Closes the temporary file and renames it over the target. A target that is a symbolic
  // link is itself replaced by the new file; the file it points to is not written.
  void ReplaceTarget();
  // The file being written: the temporary file until ReplaceTarget.
  const std::string& path() const { return path_; }
  // The file that failures name.
  const std::string& target() const { return target_; }

 private:
  void Flush();
  void WriteSlow(std::string_view bytes);
  std::string path_, target_;
  bool temporary_ = false;
  std::FILE* file_ = nullptr;
  std::string buffer_;  // its whole size is the buffer; used_ bytes of it are filled
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;  // bytes handed to the file
};

// A UTF-16 little-endian text file that begins with the byte-order mark.
class Utf16Writer {
 public:
  explicit Utf16Writer(const std::string& path);
  Utf16Writer(const std::string& target, FileWriter::Temporary);
  void Write(std::u16string_view text);
  void WriteLine(std::u16string_view text) {
    Write(text);
    Write(u"\r\n");
  }
  void Close() { out_.Close(); }
  void ReplaceTarget() { out_.ReplaceTarget(); }
  const std::string& path() const { return out_.path(); }

 private:
  FileWriter out_;
  std::string bytes_;
};

}  // namespace verbadraft

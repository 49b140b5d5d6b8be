#include "roundtrip/streams.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include "codec/error.h"
#include "roundtrip/held_target.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace verbadraft {

namespace {

// The fuzz build makes it tiny, so that lines run across every refill of the buffer.
#ifndef VERBADRAFT_STREAM_BUFFER_SIZE
#define VERBADRAFT_STREAM_BUFFER_SIZE (1 << 20)
#endif
constexpr std::size_t kBufferSize = VERBADRAFT_STREAM_BUFFER_SIZE;

std::string SystemCause(const std::string& what) { return what + ": " + std::strerror(errno); }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::symlink_status(PathOf(path), ec));
}

// Creates a file of a new name in the folder of target, exclusively: a name that exists, be it
// a file or a link planted there, is never opened but passed over for another.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& path) {
#ifdef _WIN32
  const std::size_t cut = target.find_last_of("\\/");
#else
  const std::size_t cut = target.rfind('/');
#endif
  const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
  thread_local std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "verbadraft-%08llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
    path = folder + name;
    errno = 0;
    if (std::FILE* file = OpenFile(path, "wbx")) return file;
    if (errno != EEXIST) break;
  }
  throw Error(SystemCause("The file cannot be created"), target);
}

// Puts the written bytes on the disk before the rename makes them the target, so that a
// system crash cannot leave an empty target in place of the previous one.
bool SyncToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

// The next line of a reader's buffer, refilled until a line feed is found: the line without
// its line end (LF or CR LF); the last line of a file may have none. Both readers cut lines
// alike; only the search for the line feed differs.
template <class Char, class FindLineFeed, class Fill>
bool NextBufferedLine(std::basic_string<Char>& buffer, std::size_t& begin, std::size_t& end,
                      std::uint64_t& line_number, std::basic_string_view<Char>& line,
                      FindLineFeed find_line_feed, Fill fill) {
  std::size_t scanned = begin;
  for (;;) {
    const std::size_t at = find_line_feed(scanned);
    if (at < end) {
      std::size_t stop = at;
      if (stop > begin && buffer[stop - 1] == Char('\r')) --stop;
      line = std::basic_string_view<Char>(buffer.data() + begin, stop - begin);
      begin = at + 1;
      ++line_number;
      return true;
    }
    const std::size_t kept = end - begin;
    if (!fill()) {
      if (begin == end) return false;
      line = std::basic_string_view<Char>(buffer.data() + begin, end - begin);
      begin = end;
      ++line_number;
      return true;
    }
    scanned = begin + kept;
  }
}

// The line feeds among the bytes, counted in runs of 255 into a byte, which compilers turn into
// vector instructions: a search skips megabytes of lines.
std::uint64_t CountLineFeeds(std::string_view bytes) {
  std::uint64_t total = 0;
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 255);
    unsigned char run = 0;
    for (std::size_t i = 0; i < n; ++i) run += bytes[i] == '\n';
    total += run;
    bytes.remove_prefix(n);
  }
  return total;
}

}  // namespace

std::filesystem::path PathOf(const std::string& utf8_path) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8_path.data()), utf8_path.size()));
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
  std::wstring wmode(mode, mode + std::strlen(mode));
  return _wfopen(PathOf(path).c_str(), wmode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

ByteLineReader::ByteLineReader(const std::string& path) : path_(path) {
  std::error_code ec;
  if (std::filesystem::is_directory(PathOf(path), ec)) throw Error("The file is a folder", path);
  file_ = OpenFile(path, "rb");
  if (!file_) throw Error(SystemCause("The file cannot be opened"), path);
  buffer_.resize(kBufferSize);
}

ByteLineReader::~ByteLineReader() {
  if (file_) std::fclose(file_);
}

bool ByteLineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  if (n == 0) {
    if (std::ferror(file_))
      throw Error(SystemCause("The file cannot be read"), path_, line_number_);
    eof_ = true;
    return false;
  }
  end_ += n;
  read_ += n;
  return true;
}

std::string ByteLineReader::Peek(std::size_t n) {
  while (end_ - begin_ < n && Fill()) {
  }
  return buffer_.substr(begin_, std::min(n, end_ - begin_));
}

bool ByteLineReader::SkipToLine(std::string_view text) {
  // A line that reads text is a line feed, text and a line end: the pattern is searched with
  // Boyer-Moore-Horspool, which looks at a fraction of the bytes.
  std::string pattern(1, '\n');
  pattern.append(text);
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  auto reads = [&](std::string_view whole, std::size_t at) {
    const std::size_t after = at + text.size();
    return whole.compare(at, text.size(), text) == 0 &&
           (whole[after] == '\n' || (whole[after] == '\r' && whole[after + 1] == '\n'));
  };
  for (;;) {
    // The whole lines in the buffer from the next one on are searched; a line cut by the
    // buffer's end waits for the bytes after it.
    const std::string_view lines(buffer_.data(), end_);
    const std::size_t last = lines.rfind('\n');
    if (last != std::string_view::npos && last >= begin_) {
      const std::string_view whole = lines.substr(0, last + 1);
      std::size_t at = std::string_view::npos;
      if (whole.size() - begin_ > text.size() && reads(whole, begin_)) {
        at = begin_;
      } else {
        const auto found =
            std::search(whole.begin() + static_cast<std::ptrdiff_t>(begin_), whole.end(), searcher);
        for (auto f = found; f != whole.end(); f = std::search(f + 1, whole.end(), searcher)) {
          const std::size_t k = static_cast<std::size_t>(f - whole.begin()) + 1;
          if (k + text.size() < whole.size() && reads(whole, k)) {
            at = k;
            break;
          }
        }
      }
      const std::size_t to = at == std::string_view::npos ? last + 1 : at;
      line_number_ += CountLineFeeds(whole.substr(begin_, to - begin_));
      begin_ = to;
      if (at != std::string_view::npos) return true;
    }
    if (!Fill()) {
      // The last line, without a line end.
      if (std::string_view(buffer_.data() + begin_, end_ - begin_) == text) return true;
      begin_ = end_;
      return false;
    }
  }
}

bool ByteLineReader::Next(std::string_view& line) {
  return NextBufferedLine(
      buffer_, begin_, end_, line_number_, line,
      [this](std::size_t from) {
        const void* lf = std::memchr(buffer_.data() + from, '\n', end_ - from);
        return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) : end_;
      },
      [this] { return Fill(); });
}

Utf16LineReader::Utf16LineReader(const std::string& path, ByteOrder order)
    : path_(path),
      swap_((order == ByteOrder::kBigEndian) != (std::endian::native == std::endian::big)) {
  std::error_code ec;
  if (std::filesystem::is_directory(PathOf(path), ec)) throw Error("The file is a folder", path);
  file_ = OpenFile(path, "rb");
  if (!file_) throw Error(SystemCause("The file cannot be opened"), path);
  buffer_.resize(kBufferSize / 2);
}

Utf16LineReader::~Utf16LineReader() {
  if (file_) std::fclose(file_);
}

bool Utf16LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, (end_ - begin_) * 2);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::size_t room = (buffer_.size() - end_) * 2;
  char* dest = reinterpret_cast<char*>(buffer_.data() + end_);
  std::size_t n = 0;
  if (odd_byte_ >= 0) {
    dest[0] = static_cast<char>(odd_byte_);
    n = 1;
    odd_byte_ = -1;
  }
  const std::size_t got = std::fread(dest + n, 1, room - n, file_);
  bytes_read_ += got;
  n += got;
  if (std::ferror(file_)) throw Error(SystemCause("The file cannot be read"), path_, line_number_);
  if (n % 2 == 1) {
    if (std::feof(file_)) {
      n -= 1;  // a stray last byte is no character
    } else {
      odd_byte_ = static_cast<unsigned char>(dest[n - 1]);
      n -= 1;
    }
  }
  if (n == 0 && std::feof(file_)) {
    eof_ = true;
    return false;
  }
  if (swap_) {
    for (std::size_t i = 0; i < n / 2; ++i) {
      char16_t c = buffer_[end_ + i];
      buffer_[end_ + i] = static_cast<char16_t>((c >> 8) | (c << 8));
    }
  }
  end_ += n / 2;
  if (first_ && end_ > 0) {
    first_ = false;
    if (buffer_[begin_] == 0xFEFF) ++begin_;  // the byte-order mark is not part of the first line
  }
  return true;
}

bool Utf16LineReader::AtEnd() { return begin_ == end_ && !Fill(); }

bool Utf16LineReader::Next(std::u16string_view& line) {
  return NextBufferedLine(
      buffer_, begin_, end_, line_number_, line,
      [this](std::size_t at) {
        // memchr finds the byte 0A of a line feed far faster than a loop over the units; a
        // hit in another character (U+040A, or the high byte of U+0A..) is passed over.
        const char* bytes = reinterpret_cast<const char*>(buffer_.data());
        while (at < end_) {
          const void* hit = std::memchr(bytes + 2 * at, '\n', 2 * (end_ - at));
          if (hit == nullptr) return end_;
          at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes) / 2;
          if (buffer_[at] == u'\n') return at;
          ++at;
        }
        return end_;
      },
      [this] { return Fill(); });
}

FileWriter::FileWriter(const std::string& path) : path_(path), target_(path) {
  if (IsFolder(path)) throw Error("The file cannot be created: a folder has its name", path);
  file_ = OpenFile(path, "wb");
  if (!file_ && MeansHeldByAnotherProgram(std::error_code(errno, std::generic_category())))
    throw Error::Held(SystemCause("The file cannot be created"), path);
  if (!file_) throw Error(SystemCause("The file cannot be created"), path);
  buffer_.resize(kBufferSize);
}

FileWriter::FileWriter(const std::string& target, Temporary) : target_(target), temporary_(true) {
  if (IsFolder(target)) throw Error("The file cannot be created: a folder has its name", target);
  file_ = CreateTemporaryBeside(target, path_);
  buffer_.resize(kBufferSize);
}

FileWriter::~FileWriter() {
  if (file_) std::fclose(file_);
  if (temporary_) {
    std::error_code ec;
    std::filesystem::remove(PathOf(path_), ec);
  }
}

void FileWriter::Flush() {
  if (used_ == 0) return;
  if (std::fwrite(buffer_.data(), 1, used_, file_) != used_)
    throw Error(SystemCause("The file cannot be written"), target_);
  flushed_ += used_;
  used_ = 0;
}

void FileWriter::Sync() {
  if (!file_) throw Error("The file is already closed", target_);
  Flush();
  if (std::fflush(file_) != 0) throw Error(SystemCause("The file cannot be written"), target_);
}

void FileWriter::WriteSlow(std::string_view bytes) {
  if (!file_) throw Error("The file is already closed", target_);
  Flush();
  if (bytes.size() > buffer_.size()) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      throw Error(SystemCause("The file cannot be written"), target_);
    flushed_ += bytes.size();
    return;
  }
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void FileWriter::Overwrite(std::uint64_t offset, std::string_view bytes) {
  if (!file_) throw Error("The file is already closed", target_);
  Flush();
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fseek(file_, 0, SEEK_END) != 0)
    throw Error(SystemCause("The file cannot be written"), target_);
}

void FileWriter::Close() {
  if (!file_) return;
  Flush();
  std::FILE* f = file_;
  file_ = nullptr;
  buffer_.clear();
  buffer_.shrink_to_fit();
  const bool synced = !temporary_ || SyncToDisk(f);
  if (std::fclose(f) != 0 || !synced)
    throw Error(SystemCause("The file cannot be written"), target_);
}

void FileWriter::ReplaceTarget() {
  Close();
  if (!temporary_) return;
  RefuseHeldTarget(target_);
  std::error_code ec;
  std::filesystem::rename(PathOf(path_), PathOf(target_), ec);
  if (MeansHeldByAnotherProgram(ec))
    throw Error::Held("The file cannot be replaced: " + ec.message(), target_);
  if (ec) throw Error("The file cannot be replaced: " + ec.message(), target_);
  temporary_ = false;
  path_ = target_;
}

Utf16Writer::Utf16Writer(const std::string& path) : out_(path) { out_.Write("\xFF\xFE"); }

Utf16Writer::Utf16Writer(const std::string& target, FileWriter::Temporary)
    : out_(target, FileWriter::Temporary{}) {
  out_.Write("\xFF\xFE");
}

void Utf16Writer::Write(std::u16string_view text) {
  if constexpr (std::endian::native == std::endian::little) {
    out_.Write(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  } else {
    bytes_.clear();
    for (char16_t c : text) {
      bytes_.push_back(static_cast<char>(c & 0xFF));
      bytes_.push_back(static_cast<char>(c >> 8));
    }
    out_.Write(bytes_);
  }
}

}  // namespace verbadraft

/*
 * Keeps one earlier generation of a translation file before re-extraction replaces it.
 * HoldsTranslations decides whether that is needed, asking HasTarget first for XLIFF and then
 * comparing the old file with the fresh one block by block. KeepPrevious copies the file to
 * PreviousPath through a temporary file. Each file is read through an owning handle that closes it
 * on every exit, exceptions included.
 */
#include "roundtrip/previous.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "codec/error.h"
#include "roundtrip/names.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

constexpr std::size_t kBlock = 1 << 16;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

File Open(const std::string& path) {
  File file(OpenFile(path, "rb"));
  if (!file) throw Error("The file cannot be read", path);
  return file;
}

bool SameBytes(const std::string& a, const std::string& b) {
  File fa = Open(a), fb = Open(b);
  std::vector<char> ba(kBlock), bb(kBlock);
  for (;;) {
    const std::size_t na = std::fread(ba.data(), 1, kBlock, fa.get());
    const std::size_t nb = std::fread(bb.data(), 1, kBlock, fb.get());
    // Files read in step: a different count in any block means different lengths, and files whose
    // length is a multiple of kBlock end on two empty reads.
    if (na != nb || !std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    if (na < kBlock) return true;
  }
}

}  // namespace

// Read in blocks that overlap by the length of the tag, so that one cut in two is found too.
bool HasTarget(const std::string& path) {
  File file = Open(path);
  const std::string tag = "<target";
  std::string window;
  std::vector<char> block(kBlock);
  for (;;) {
    const std::size_t n = std::fread(block.data(), 1, kBlock, file.get());
    window.append(block.data(), n);
    for (std::size_t at = window.find(tag); at != std::string::npos;
         at = window.find(tag, at + 1)) {
      // A tag at the window's very end waits for its next character from the next block; at end of
      // file it counts as no tag.
      if (at + tag.size() >= window.size()) break;
      const char next = window[at + tag.size()];
      if (next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return true;
    }
    if (n < kBlock) return false;
    // The last seven bytes stay, so a "<target" cut by a block boundary is whole in the next
    // window.
    window.erase(0, window.size() - tag.size());
  }
}

std::string PreviousPath(const std::string& trans1) {
  // Four UTF-16 units drop ".txt" or ".xlf"; the same last four bytes follow ".previous". A path
  // of four units or fewer throws.
  return DropLastChars(trans1, 4) + ".previous" + trans1.substr(trans1.size() - 4);
}

bool HoldsTranslations(const std::string& existing, const std::string& fresh, bool xliff) {
  if (!filecheck(existing)) return false;
  // A file extracted with copied targets and left as it was holds no translation either.
  return (!xliff || HasTarget(existing)) && !SameBytes(existing, fresh);
}

std::string KeepPrevious(const std::string& trans1) {
  const std::string copy = PreviousPath(trans1);
  FileWriter out(copy, FileWriter::Temporary{});
  File in = Open(trans1);
  std::vector<char> block(kBlock);
  for (std::size_t n; (n = std::fread(block.data(), 1, kBlock, in.get())) > 0;)
    out.Write(std::string_view(block.data(), n));
  // A read error throws before ReplaceTarget, so the copy already at PreviousPath stays as it was.
  if (std::ferror(in.get())) throw Error("The file cannot be read", trans1);
  out.ReplaceTarget();
  return copy;
}

}  // namespace verbadraft

// Bad input fails its own file with the cause and the file, the run goes on with the next, and
// the user's files stay as they were. Only a target another program holds is told as "already
// open".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "codec/utf8.h"
#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::ReadBytes;
using testing::ReadUtf16;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::operator+;
using testing::WriteBytes;
using testing::WriteUtf16;

// The text of an extraction that meets a held target. The box ends with this line, and the held
// path follows it directly.
constexpr const char* kExtractFailure =
    "One of the target files is already open by another application. Please close them and try "
    "again.\r\n";
// The same for a rebuild whose drawing is held.
constexpr const char* kRebuildFailure =
    "The target file is already open by another application. Please close it and try again.\r\n";

// The text up to the first CR LF, or the whole text when it has none.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// Removes the LF of each CR LF, so "a\r\nb" becomes "a\rb". Each find starts again from the front,
// and this works because no CR LF is left behind the cursor.
std::string LoneCr(std::string drawing) {
  for (std::size_t at; (at = drawing.find("\r\n")) != std::string::npos;) drawing.erase(at + 1, 1);
  return drawing;
}

// The drawing less its last text value and everything after it.
std::string CutShort(const std::string& drawing) {
  // With Text("x") + Text("y"), the last "  1\r\n" is the code of "y", so the cut removes "y",
  // ENDSEC and EOF. A drawing without that line comes back whole.
  return drawing.substr(0, drawing.rfind("  1\r\n"));
}

// The lines repeated the given number of times, back to back. Zero times gives an empty list.
std::vector<std::string> Many(const std::vector<std::string>& lines, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

TEST(ExtractionFailure, RefusesWhatIsNoTextDrawing) {
  struct Row {
    const char* name;
    std::optional<std::string> content;  // none: the file does not exist
    std::string cause;
    bool targets_created;
  } rows[] = {
      {"missing", std::nullopt, "The file does not exist", false},
      {"empty", "", "The file is empty", false},
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24), "binary DXF", false},
      {"DWG", std::string("AC1032\0\0\0\0\0\0\x01", 13), "DWG", false},
      {"NUL byte in a group-code line", std::string("  0\r\nSECTION\r\n  2\0\r\nHEADER\r\n", 25),
       "binary data", false},
      {"NUL bytes before any line end", std::string("PK\x03\x04\x14\0\0\0", 8), "binary data",
       false},
      {"text file", "Dear translator,\r\nplease translate the plan.\r\n", "not a DXF drawing",
       false},
      {"one long line", std::string(5000, 'x'), "not a DXF drawing", false},
      {"no group code on line 3", "  0\r\nSECTION\r\nHEADER\r\n  9\r\n", "floor.dxf, line 3)",
       false},
      {"lone CR line ends", LoneCr(Drawing("AC1015", Text("x"))), "lone CR", false},
      {"lone CR line ends, long", LoneCr(Drawing("AC1015", Text(std::string(5000, 'x')))),
       "lone CR", false},
      {"ends after $ACADVER", "  0\r\nSECTION\r\n  9\r\n$ACADVER\r\n  1\r\n",
       "The drawing ends right after $ACADVER", false},
      {"version is no number", Drawing("ACXYZ", {}), "\"ACXYZ\" is not a number", false},
      // Found by the round-trip fuzz target: the rebuild wrote these bytes as U+FFFD.
      {"version with bytes that are no ASCII",
       Drawing("\xFF\xFF"
               "1021",
               {}),
       "is not a number", false},
      {"malformed escape", Drawing("AC1015", Text("bad \\U+ZZZZ")), "Malformed \\U+ escape", false},
      // Its trans2 file could never be rebuilt: the rebuild refuses a template with these.
      {"cut short before EOF", CutShort(Drawing("AC1015", Text("x") + Text("y"))),
       "ends before its EOF group", false},
      {"no group code far below the start",
       Drawing("AC1015", Many(Text("x"), 400) + std::vector<std::string>{"1\xE9"
                                                                         "0",
                                                                         "y"}),
       "a group code (a whole number) belongs on this line", false},
  };
  // A fresh directory for each row. The bad drawing runs once alone and once first in a batch with
  // a valid next.dxf.
  for (const auto& r : rows) {
    TempDir dir;
    // A row without content leaves floor.dxf absent.
    if (r.content) WriteBytes(dir / "floor.dxf", *r.content);
    WriteBytes(dir / "next.dxf", Drawing("AC1015", Text("x")));
    // Alone, the drawing's failure is its box, cause first.
    RecordingHost alone;
    EXPECT_TRUE(ExtractText(alone, {dir.str(), {"floor.dxf"}}).failed) << r.name;
    ASSERT_EQ(alone.boxes.size(), 1u) << r.name;
    const std::string first = FirstLine(alone.boxes[0].text);
    EXPECT_NE(first.find(r.cause), std::string::npos) << r.name << ": " << first;
    // The first line names both the cause and the drawing, and does not call the file "already
    // open".
    EXPECT_NE(first.find(dir / "floor.dxf"), std::string::npos) << r.name;
    EXPECT_EQ(first.find("already open"), std::string::npos) << r.name;
    // The status window stays with its log, the close button back.
    EXPECT_EQ(alone.events.back(), "refresh") << r.name;
    // First in a batch, it does not keep the next drawing from being extracted.
    RecordingHost host;
    auto result = ExtractText(host, {dir.str(), {"floor.dxf", "next.dxf"}});
    EXPECT_TRUE(result.failed) << r.name;
    EXPECT_EQ(result.processed, 1) << r.name;
    EXPECT_FALSE(result.ok()) << r.name;
    // No row creates targets for the bad drawing, while next.dxf still gets its trans1.
    EXPECT_EQ(std::filesystem::exists(dir / "floor-trans1.txt"), r.targets_created) << r.name;
    EXPECT_TRUE(std::filesystem::exists(dir / "next-trans1.txt")) << r.name;
    EXPECT_NE(host.notes.find("Failed: " + first), std::string::npos) << r.name << host.notes;
    // The log ends with the batch count.
    EXPECT_TRUE(host.log.ends_with("2 drawings: 1 extracted, 1 failed\r\n")) << r.name;
    ASSERT_EQ(host.boxes.size(), 1u) << r.name;
    // Listed under its name, the drawing is not named again.
    std::string listed = first;
    const std::size_t at = listed.find(dir / "floor.dxf");
    listed.erase(at, (dir / "floor.dxf").size());
    if (listed.find(" ()") != std::string::npos) listed.erase(listed.find(" ()"), 3);
    if (listed.find("(, ") != std::string::npos) listed.erase(listed.find("(, ") + 1, 2);
    EXPECT_EQ(host.boxes[0].text,
              "1 of 2 drawings failed:\r\n" + dir / "floor.dxf" + "\r\n    " + listed)
        << r.name;
  }
}

TEST(ExtractionFailure, TargetThatCannotBeCreated) {
  TempDir dir;
  WriteBytes(dir / "floor.dxf", Drawing("AC1015", Text("x")));
  // A directory takes the name of the trans2 target, so the file cannot be created there.
  std::filesystem::create_directory(dir / "floor-trans2.txt");
  RecordingHost host;
  auto r = ExtractText(host, {dir.str(), {"floor.dxf"}});
  EXPECT_TRUE(r.failed);
  // A folder is no existing target file, so no question comes first.
  ASSERT_EQ(host.boxes.size(), 1u);
  // The failure names the path that could not be written.
  EXPECT_NE(host.boxes[0].text.find(dir / "floor-trans2.txt"), std::string::npos);
}

TEST(ReconstructionFailure, ReportsCauseAndFile) {
  // Rows of pairs that are missing a file or cannot be rebuilt, with the cause and the file the
  // message must name. escape sets kEscapeAbove255 for the run.
  struct Row {
    const char* name;
    std::optional<std::string> trans1, trans2;
    std::string cause, file;
    bool escape = false;
  } rows[] = {
      {"missing trans2", "##000001##\r\nx\r\n", std::nullopt, "does not exist", "floor-trans2.txt"},
      {"missing trans1", std::nullopt, "##000001##\r\n", "does not exist", "floor-trans1.txt"},
      {"version is no number", "", "  9\r\n$ACADVER\r\n  1\r\nAC10x5\r\n", "is not a number",
       "floor-trans2.txt"},
      // Only the old form fails: by default the character is written as an escape.
      {"a character the code page lacks, with --escape", "",
       "  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  1\r\n\xE4\xB8\xAD##000001##\r\n",
       "cannot be written in the drawing's code page", "floor-trans2.txt", true},
  };
  for (const auto& r : rows) {
    TempDir dir;
    // A row without trans1 or trans2 leaves that file absent.
    if (r.trans1) WriteUtf16(dir / "floor-trans1.txt", *r.trans1);
    if (r.trans2) WriteUtf16(dir / "floor-trans2.txt", *r.trans2);
    RecordingHost host;
    host.flags[Flag::kEscapeAbove255] = r.escape;
    auto result = ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_TRUE(result.failed) << r.name;
    ASSERT_EQ(host.boxes.size(), 1u) << r.name;
    const std::string first = FirstLine(host.boxes[0].text);
    EXPECT_NE(first.find(r.cause), std::string::npos) << r.name << ": " << first;
    EXPECT_NE(first.find(dir / r.file), std::string::npos) << r.name;
    EXPECT_EQ(first.find("already open"), std::string::npos) << r.name;
    // A failed rebuild does not create a file that was missing.
    EXPECT_FALSE(std::filesystem::exists(dir / "floor-trans1.txt") && !r.trans1) << r.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "floor-trans2.txt") && !r.trans2) << r.name;
    // The run ends with the close button shown.
    EXPECT_EQ(host.events.back(), "show close") << r.name;
  }
}

// A damaged pair ends the run with the cause and the line, before the rebuilt drawing is
// written; the previous one stays as it was.
TEST(ReconstructionFailure, DamagedPairIsRefused) {
  // A real pair from a drawing with two texts, changed one row at a time.
  TempDir dir;
  WriteBytes(dir / "floor.dxf", Drawing("AC1015", Text("Main Hall") + Text("Kitchen")));
  RecordingHost extraction;
  ExtractText(extraction, {dir.str(), {"floor.dxf"}});
  const std::string trans1 = ReadBytes(dir / "floor-trans1.txt");
  const std::string trans2 = ReadUtf16(dir / "floor-trans2.txt");
  // Writes the FF FE mark, then each UTF-16 unit low byte first, as ReadUtf16 reads them back.
  auto utf16 = [](const std::string& text) {
    std::string b = "\xFF\xFE";
    for (char16_t c : utf8::Decode(text))
      b += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return b;
  };
  auto without_lines = [&](std::size_t from, std::size_t count) {  // from counts from 1
    std::size_t begin = 0;
    for (std::size_t n = 1; n < from; ++n) begin = trans2.find("\r\n", begin) + 2;
    std::size_t end = begin;
    for (std::size_t n = 0; n < count; ++n) end = trans2.find("\r\n", end) + 2;
    return utf16(trans2.substr(0, begin) + trans2.substr(end));
  };
  // The number of lines in trans2, each of which ends in CR LF.
  const std::size_t lines = std::count(trans2.begin(), trans2.end(), '\n');
  struct Row {
    const char* name;
    std::string file, bytes, cause;
    std::uint64_t line;
    // asked is true when the overwrite question comes first, because floor-trans.dxf exists. A
    // refusal found while reading the file gives the failure box alone.
    bool asked = true;  // false: refused before the overwrite question
  } rows[] = {
      {"trans2 cut short", "floor-trans2.txt", without_lines(lines - 3, 4),
       "The trans2 file ends before the drawing does", lines - 4},
      {"trans2 saved again as UTF-8", "floor-trans2.txt", trans2,
       "does not begin with the byte-order mark FF FE", 1, false},
      {"trans2 saved again as UTF-8 with its mark", "floor-trans2.txt", "\xEF\xBB\xBF" + trans2,
       "does not begin with the byte-order mark FF FE", 1, false},
      // Line 20 is the TEXT marker: from there on values stand where group codes belong.
      {"trans2 missing a line", "floor-trans2.txt", without_lines(20, 1),
       "A group code belongs on this line of the trans2 file, but it holds \"AcDbEntity\"", 21},
      {"more than 4 KB after EOF", "floor-trans2.txt",
       utf16(trans2 + std::string(4094, 'x') + "\r\nx\r\n"),
       "More than 4 KB follow the drawing's EOF group", lines + 2},
      {"trans1 saved in a code page", "floor-trans1.txt", "##000001##\r\nCaf\xE9\r\n",
       "The translation file is neither UTF-16 nor UTF-8 text", 2, false},
  };
  // Each row starts from the intact pair, replaces one file with its damaged bytes, and puts
  // "previous" in the rebuilt drawing's place.
  for (const auto& r : rows) {
    WriteBytes(dir / "floor-trans1.txt", trans1);
    WriteBytes(dir / "floor-trans2.txt", utf16(trans2));
    WriteBytes(dir / r.file, r.bytes);
    WriteBytes(dir / "floor-trans.dxf", "previous");
    RecordingHost host;
    auto result = ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_TRUE(result.failed) << r.name;
    // One box, or two when the question came first; the failure is the last box.
    ASSERT_EQ(host.boxes.size(), r.asked ? 2u : 1u) << r.name;
    const std::string& text = host.boxes.back().text;
    EXPECT_NE(FirstLine(text).find(r.cause), std::string::npos) << r.name << ": " << text;
    EXPECT_EQ(text.find("already open"), std::string::npos) << r.name;
    // The message locates the damage as "(path, line n)".
    EXPECT_NE(text.find("(" + dir / r.file + ", line " + std::to_string(r.line) + ")"),
              std::string::npos)
        << r.name << ": " << text;
    EXPECT_EQ(ReadBytes(dir / "floor-trans.dxf"), "previous") << r.name;
    EXPECT_EQ(host.log.find("successfully"), std::string::npos) << r.name;
    // After each row the directory holds exactly these four files, so no temporary or partial file
    // stays behind.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.str()))
      files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"floor-trans.dxf", "floor-trans1.txt",
                                               "floor-trans2.txt", "floor.dxf"}))
        << r.name;
  }
}

#ifndef _WIN32
// A lock on a file as another program takes one on what it has open.
class OtherProgramsLock {
 public:
  // Opens the file for reading and writing, then takes an open-file-description write lock on the
  // whole file. The zeroed l_start and l_len cover it to its end. The lock lasts until the
  // descriptor is closed in the destructor.
  explicit OtherProgramsLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0) << path;
  }
  ~OtherProgramsLock() { ::close(fd_); }

 private:
  int fd_;
};

// The one failure told as "already open": a target another program holds. Nothing is replaced,
// the pair is never left half replaced, and no temporary file stays.
TEST(HeldTarget, IsToldAsAlreadyOpenAndNothingIsReplaced) {
  struct Row {
    const char* name;
    bool extract;
    std::string locked, message;
  } rows[] = {
      {"extraction, trans1 held", true, "floor-trans1.txt", kExtractFailure},
      {"extraction, trans2 held", true, "floor-trans2.txt", kExtractFailure},
      {"rebuild, drawing held", false, "floor-trans.dxf", kRebuildFailure},
  };
  for (const auto& r : rows) {
    TempDir dir;
    WriteBytes(dir / "floor.dxf", Drawing("AC1015", Text("Door")));
    RecordingHost quiet;
    // A full set first: both targets, then a rebuild that writes floor-trans.dxf. With them in
    // place, the run below asks the overwrite question before it meets the lock.
    ExtractText(quiet, {dir.str(), {"floor.dxf"}});
    WriteUtf16(dir / "floor-trans1.txt", "##000001##\r\nPuerta\r\n");
    ReconstructDxf(quiet, {dir.str(), {"floor-trans1.txt"}});
    // Every file's bytes before the run, by name, to compare with the state after it.
    std::map<std::string, std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dir.str()))
      before[e.path().filename().string()] = ReadBytes(e.path().string());
    RecordingHost host;
    {
      OtherProgramsLock lock(dir / r.locked);
      auto result = r.extract ? ExtractText(host, {dir.str(), {"floor.dxf"}})
                              : ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
      EXPECT_TRUE(result.failed) << r.name;
    }
    ASSERT_EQ(host.boxes.size(), 2u) << r.name;  // the overwrite question, then the failure
    EXPECT_EQ(host.boxes[1].text, r.message + dir / r.locked) << r.name;
    std::map<std::string, std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir.str()))
      after[e.path().filename().string()] = ReadBytes(e.path().string());
    // Same names and same bytes: nothing was replaced, and no file was added.
    EXPECT_EQ(after, before) << r.name;
  }
}
#endif

}  // namespace
}  // namespace verbadraft

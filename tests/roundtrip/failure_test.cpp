// Bad input ends a run through its one failure path, with the cause and the file, and leaves
// the user's files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::WriteUtf16;

constexpr const char* kExtractFailure =
    "One of the target files is already open by another application. Please close them and try "
    "again.\r\n";
constexpr const char* kRebuildFailure =
    "The target file is already open by another application. Please close it and try again.\r\n";

std::string LoneCr(std::string drawing) {
  for (std::size_t at; (at = drawing.find("\r\n")) != std::string::npos;) drawing.erase(at + 1, 1);
  return drawing;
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
      {"NUL byte in the first 4 KB", Drawing("AC1021", Text(std::string("a\0b", 3))), "binary data",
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
      {"malformed escape", Drawing("AC1015", Text("bad \\U+ZZZZ")), "Malformed \\U+ escape", false},
  };
  for (const auto& r : rows) {
    TempDir dir;
    if (r.content) WriteBytes(dir / "floor.dxf", *r.content);
    WriteBytes(dir / "next.dxf", Drawing("AC1015", Text("x")));
    RecordingHost host;
    auto result = ExtractText(host, {dir.str(), {"floor.dxf", "next.dxf"}});
    EXPECT_TRUE(result.failed) << r.name;
    ASSERT_EQ(host.boxes.size(), 1u) << r.name;
    const std::string& text = host.boxes[0].text;
    EXPECT_EQ(text.rfind(kExtractFailure, 0), 0u) << r.name;
    EXPECT_NE(text.find(r.cause), std::string::npos) << r.name << ": " << text;
    EXPECT_NE(text.find(dir / "floor.dxf"), std::string::npos) << r.name;
    EXPECT_EQ(std::filesystem::exists(dir / "floor-trans1.txt"), r.targets_created) << r.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "next-trans1.txt")) << r.name;
    EXPECT_EQ(host.events.back(), "hide status") << r.name;
  }
}

TEST(ExtractionFailure, TargetThatCannotBeCreated) {
  TempDir dir;
  WriteBytes(dir / "floor.dxf", Drawing("AC1015", Text("x")));
  std::filesystem::create_directory(dir / "floor-trans2.txt");
  RecordingHost host;
  auto r = ExtractText(host, {dir.str(), {"floor.dxf"}});
  EXPECT_TRUE(r.failed);
  // A folder is no existing target file, so no question comes first.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find(dir / "floor-trans2.txt"), std::string::npos);
}

TEST(ReconstructionFailure, ReportsCauseAndFile) {
  struct Row {
    const char* name;
    std::optional<std::string> trans1, trans2;
    std::string cause, file;
    bool escape = false;
  } rows[] = {
      {"missing trans2", "##000001##\r\nx\r\n", std::nullopt, "does not exist", "floor-trans2.txt"},
      {"missing trans1", std::nullopt, "##000001##\r\n", "does not exist", "floor-trans1.txt"},
      {"trans1 ends on an identifier line", "##000001##\r\n", "##000001##\r\n",
       "ends on an identifier line", "floor-trans1.txt"},
      {"version is no number", "", "  9\r\n$ACADVER\r\n  1\r\nAC10x5\r\n", "is not a number",
       "floor-trans2.txt"},
      // Only the old form fails: by default the character is written as an escape.
      {"a character the code page lacks, with --escape", "",
       "  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  1\r\n##\xE4\xB8\xAD\r\n",
       "cannot be written in the drawing's code page", "floor-trans2.txt", true},
  };
  for (const auto& r : rows) {
    TempDir dir;
    if (r.trans1) WriteUtf16(dir / "floor-trans1.txt", *r.trans1);
    if (r.trans2) WriteUtf16(dir / "floor-trans2.txt", *r.trans2);
    RecordingHost host;
    host.flags[Flag::kEscapeAbove255] = r.escape;
    auto result = ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_TRUE(result.failed) << r.name;
    ASSERT_EQ(host.boxes.size(), 1u) << r.name;
    EXPECT_EQ(host.boxes[0].text.rfind(kRebuildFailure, 0), 0u) << r.name;
    EXPECT_NE(host.boxes[0].text.find(r.cause), std::string::npos)
        << r.name << ": " << host.boxes[0].text;
    EXPECT_NE(host.boxes[0].text.find(dir / r.file), std::string::npos) << r.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "floor-trans1.txt") && !r.trans1) << r.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "floor-trans2.txt") && !r.trans2) << r.name;
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "show close"), 0) << r.name;
  }
}

}  // namespace
}  // namespace verbadraft

// What the runs do to the files a user already has: a target is replaced only by a complete
// file, a link is replaced rather than written through, files of other names (a .bak of the
// user's, the file behind a link) are never touched, and names are taken as the system gives
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "codec/error.h"
#include "roundtrip/drawings.h"
#include "roundtrip/names.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

namespace fs = std::filesystem;
using testing::Drawing;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::WriteUtf16;

// Every entry below a folder: a file as "file:" and its bytes, a link as "link:" and where it
// leads.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().lexically_relative(folder).string();
    if (e.is_symlink())
      entries[name] = "link:" + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      entries[name] = "file:" + ReadBytes(e.path().string());
  }
  return entries;
}

const std::string kDrawing = Drawing("AC1015", Text("Door"));
const std::string kTrans1 = "##000001##\r\nPuerta\r\n";
const std::string kRebuilt = Drawing("AC1015", Text("Puerta"));

enum class Command { kExtract, kRebuild };

TEST(Targets, UserFilesSurviveEveryOutcome) {
  struct Row {
    const char* name;
    Command run;
    // Puts the user's files into the run's folder and into a folder outside it.
    std::function<void(const std::string& in, const std::string& out)> setup;
    bool answer;                     // to the overwrite question, when it comes
    bool asked;                      // whether it comes
    std::string cause;               // in the failure box; empty: the run succeeds
    std::set<std::string> replaced;  // targets that end up as new regular files
    std::string name_selected = "floor.dxf";
    // A trans1 file that differed from the new one, kept as the .previous copy.
    std::string previous = {};
  };
  const auto pair = [](const std::string& in) {
    WriteBytes(in + "/floor.dxf", kDrawing);
    RecordingHost quiet;
    ExtractText(quiet, {in, {"floor.dxf"}});
    WriteUtf16(in + "/floor-trans1.txt", kTrans1);
  };
  const Row rows[] = {
      {"extraction replaces both files of a previous pair",
       Command::kExtract,
       [](auto& in, auto&) {
         WriteBytes(in + "/floor.dxf", kDrawing);
         WriteBytes(in + "/floor-trans1.txt", "old 1");
         WriteBytes(in + "/floor-trans2.txt", "old 2");
       },
       true,
       true,
       "",
       {"floor-trans1.txt", "floor-trans2.txt"},
       "floor.dxf",
       "old 1"},
      {"a header that cannot be read is refused before the question",
       Command::kExtract,
       [](auto& in, auto&) {
         WriteBytes(in + "/floor.dxf", Drawing("ACXYZ", Text("Door")));
         WriteBytes(in + "/floor-trans1.txt", "old 1");
       },
       true,
       false,
       "is not a number",
       {}},
      // The question comes once the new pair is complete: there is none to ask.
      {"extraction failing in the main scan keeps the previous pair, unasked",
       Command::kExtract,
       [](auto& in, auto&) {
         WriteBytes(in + "/floor.dxf", Drawing("AC1015", Text("bad \\U+ZZZZ")));
         WriteBytes(in + "/floor-trans1.txt", "old 1");
         WriteBytes(in + "/floor-trans2.txt", "old 2");
       },
       true,
       false,
       "Malformed \\U+ escape",
       {}},
      {"a trans1 target linked outside is replaced, not written through",
       Command::kExtract,
       [](auto& in, auto& out) {
         WriteBytes(in + "/floor.dxf", kDrawing);
         WriteBytes(out + "/elsewhere.txt", "not mine to write");
         fs::create_symlink(out + "/elsewhere.txt", in + "/floor-trans1.txt");
       },
       true,
       true,
       "",
       {"floor-trans1.txt", "floor-trans2.txt"},
       "floor.dxf",
       "not mine to write"},
      {"a dangling link is asked about and No creates nothing",
       Command::kExtract,
       [](auto& in, auto& out) {
         WriteBytes(in + "/floor.dxf", kDrawing);
         fs::create_symlink(out + "/nothing-yet.txt", in + "/floor-trans2.txt");
       },
       false,
       true,
       "",
       {}},
      {"rebuild leaves the user's .bak alone",
       Command::kRebuild,
       [&](auto& in, auto&) {
         pair(in);
         WriteBytes(in + "/floor-trans.bak", "the user's backup");
       },
       true,
       false,
       "",
       {"floor-trans.dxf"},
       "floor-trans1.txt"},
      {"rebuild leaves a .bak linked outside alone",
       Command::kRebuild,
       [&](auto& in, auto& out) {
         pair(in);
         WriteBytes(out + "/backup.dxf", "behind the link");
         fs::create_symlink(out + "/backup.dxf", in + "/floor-trans.bak");
       },
       true,
       false,
       "",
       {"floor-trans.dxf"},
       "floor-trans1.txt"},
      {"a rebuilt drawing linked outside is replaced, not written through",
       Command::kRebuild,
       [&](auto& in, auto& out) {
         pair(in);
         WriteBytes(out + "/master.dxf", "the master drawing");
         fs::create_symlink(out + "/master.dxf", in + "/floor-trans.dxf");
       },
       true,
       true,
       "",
       {"floor-trans.dxf"},
       "floor-trans1.txt"},
      {"a dangling rebuilt drawing link is asked about and No creates nothing",
       Command::kRebuild,
       [&](auto& in, auto& out) {
         pair(in);
         fs::create_symlink(out + "/nothing-yet.dxf", in + "/floor-trans.dxf");
       },
       false,
       true,
       "",
       {},
       "floor-trans1.txt"},
      {"rebuild failing in the merge keeps the previous drawing",
       Command::kRebuild,
       [&](auto& in, auto&) {
         pair(in);
         // A character after the token that the drawing's code page cannot hold, which the
         // escaped form (set for every row) writes as it stands and so fails on.
         std::string trans2 = testing::ReadUtf16(in + "/floor-trans2.txt");
         trans2.replace(trans2.find("##000001##"), 10, "##000001##\xE4\xB8\xAD");
         WriteUtf16(in + "/floor-trans2.txt", trans2);
         WriteBytes(in + "/floor-trans.dxf", "previous rebuild");
       },
       true,
       true,
       "cannot be written in the drawing's code page",
       {},
       "floor-trans1.txt"},
      {"a trans2 header that cannot be read is refused before the question",
       Command::kRebuild,
       [&](auto& in, auto&) {
         WriteUtf16(in + "/floor-trans1.txt", kTrans1);
         WriteUtf16(in + "/floor-trans2.txt", "  9\r\n$ACADVER\r\n  1\r\nAC10x5\r\n");
         WriteBytes(in + "/floor-trans.dxf", "previous rebuild");
       },
       true,
       false,
       "is not a number",
       {},
       "floor-trans1.txt"},
  };
  for (const Row& r : rows) {
    TempDir in, out;
    r.setup(in.str(), out.str());
    const auto before = Snapshot(in.str());
    const auto outside = Snapshot(out.str());
    RecordingHost host;
    host.answers = {r.answer};
    host.flags[Flag::kEscapeAbove255] = true;
    const RunResult result = r.run == Command::kExtract
                                 ? ExtractText(host, {in.str(), {r.name_selected}})
                                 : ReconstructDxf(host, {in.str(), {r.name_selected}});

    EXPECT_EQ(result.failed, !r.cause.empty()) << r.name;
    const bool asked = !host.boxes.empty() && host.boxes[0].question;
    EXPECT_EQ(asked, r.asked) << r.name;
    if (!r.cause.empty()) {
      ASSERT_FALSE(host.boxes.empty()) << r.name;
      EXPECT_NE(host.boxes.back().text.find(r.cause), std::string::npos)
          << r.name << ": " << host.boxes.back().text;
    }
    EXPECT_EQ(Snapshot(out.str()), outside) << r.name;
    auto after = Snapshot(in.str());
    for (const std::string& target : r.replaced) {
      ASSERT_EQ(after.count(target), 1u) << r.name << ": " << target;
      EXPECT_EQ(after[target].rfind("file:", 0), 0u) << r.name << ": " << target;
      if (target == "floor-trans.dxf") {
        EXPECT_EQ(after[target], "file:" + kRebuilt) << r.name;
      }
      if (target == "floor-trans1.txt") {
        EXPECT_EQ(testing::ReadUtf16(in / target), "##000001##\r\nDoor\r\n") << r.name;
      }
      after.erase(target);
    }
    // Nothing else differs, and nothing (a temporary file, a .bak) is left behind.
    auto expected = before;
    for (const std::string& target : r.replaced) expected.erase(target);
    if (!r.previous.empty()) expected["floor-trans1.previous.txt"] = "file:" + r.previous;
    EXPECT_EQ(after, expected) << r.name;
  }
}

// A name that is not UTF-8 (a Latin-1 folder on Linux) is used byte for byte and shown with a
// replacement character only in the log.
TEST(Targets, NamesThatAreNotUtf8) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows gives every name as UTF-16";
#endif
  TempDir dir;
  const std::string folder = dir.str() + "/plans\xE9";
  fs::create_directory(folder);
  const std::string name = "\xE9tage.dxf";
  WriteBytes(folder + "/" + name, kDrawing);
  RecordingHost host;
  EXPECT_TRUE(ExtractText(host, {folder, {name}}).ok());
  EXPECT_NE(host.log.find("/plans\xEF\xBF\xBD/\xEF\xBF\xBDtage-trans1.txt - Use"),
            std::string::npos)
      << host.log;
  WriteUtf16(folder + "/\xE9tage-trans1.txt", kTrans1);
  EXPECT_TRUE(ReconstructDxf(host, {folder, {"\xE9tage-trans1.txt"}}).ok());
  EXPECT_EQ(ReadBytes(folder + "/\xE9tage-trans.dxf"), kRebuilt);
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir.str()))
    names.insert(e.path().lexically_relative(dir.str()).string());
  EXPECT_EQ(names, (std::set<std::string>{
                       "plans\xE9", "plans\xE9/\xE9tage.dxf", "plans\xE9/\xE9tage-trans1.txt",
                       "plans\xE9/\xE9tage-trans2.txt", "plans\xE9/\xE9tage-trans.dxf"}));
}

TEST(Targets, DropLastCharsKeepsEveryByteItDoesNotDrop) {
  struct Row {
    std::string path;
    std::size_t n;
    std::string want;
  } rows[] = {
      {"/a/floor.dxf", 4, "/a/floor"},           {"/caf\xE9/\xE9tage.dxf", 4, "/caf\xE9/\xE9tage"},
      {"/a/\xE9\xE9\xE9\xE9\xE9", 4, "/a/\xE9"},  // each stray byte is one character
      {"/a/b\xC3\xA9.dxf", 5, "/a/b"},            // é is one character
      {"/a/x\xF0\x9F\x98\x80.dxf", 5, "/a/x"},    // two units, dropped whole rather than cut
  };
  for (const auto& r : rows) EXPECT_EQ(DropLastChars(r.path, r.n), r.want) << r.path;
  EXPECT_THROW(DropLastChars(".dxf", 4), Error);
}

}  // namespace
}  // namespace verbadraft

// A translation file of an earlier revision rebuilt with a revised drawing's pair: every unit
// whose source is no longer the drawing's text at its id is named, and the run does not pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "roundtrip/runs.h"
#include "xliff/xliff_files.h"

namespace verbadraft::testing {
namespace {

std::vector<std::string> HandledText(const std::string& handle, const std::string& value) {
  return {"  0", "TEXT", "  5", handle, "100", "AcDbEntity", "  8", "0",   "100", "AcDbText",
          " 10", "1.0",  " 20", "2.0",  " 30", "0.0",        " 40", "2.5", "  1", value};
}

std::vector<std::string> Texts(const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<std::string> lines;
  for (const auto& [handle, text] : texts) lines = lines + HandledText(handle, text);
  return lines;
}

TEST(ChangedSources, UnitsWhoseSourceTheRevisedDrawingNoLongerHasAreNamed) {
  using TextList = std::vector<std::pair<std::string, std::string>>;
  const TextList earlier = {{"2A", "Main Hall"}, {"2B", "Room 101"}, {"2C", "Kitchen"}};
  struct Row {
    const char* name;
    TextList revised;
    const char* listed;  // the log's list, empty for none
  };
  const std::vector<Row> rows = {
      {"unchanged", earlier, ""},
      {"a text reworded",
       {{"2A", "Main Hall East"}, {"2B", "Room 101"}, {"2C", "Kitchen"}},
       "to check: 1 (handle 2A)"},
      {"a text deleted shifts the ids after it",
       {{"2B", "Room 101"}, {"2C", "Kitchen"}},
       "to check: 1 (handle 2B), 2 (handle 2C)"},
      {"a text added at the end changes no unit",
       {{"2A", "Main Hall"}, {"2B", "Room 101"}, {"2C", "Kitchen"}, {"2D", "Office"}},
       ""},
  };
  for (const Row& r : rows) {
    Files f;
    XliffHost host;
    WriteBytes(f.drawing, Drawing("AC1015", Texts(earlier)));
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    std::string xlf = ReadBytes(f.xlf);
    for (std::size_t at = 0; (at = xlf.find("</source>", at)) != std::string::npos; ++at)
      xlf.insert(at + 9, "<target>X</target>");
    WriteBytes(f.drawing, Drawing("AC1015", Texts(r.revised)));
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    WriteBytes(f.xlf, xlf);  // the earlier revision's translation beside the revised pair
    const RunResult result = ReconstructDxf(host, {f.dir.str(), {"plan-trans1.xlf"}});
    const std::size_t at = host.log.find("Units whose source differs from the text of");
    if (std::string(r.listed).empty()) {
      EXPECT_EQ(at, std::string::npos) << r.name << "\n" << host.log;
      EXPECT_EQ(result.changed_sources, 0) << r.name;
    } else {
      ASSERT_NE(at, std::string::npos) << r.name << "\n" << host.log;
      EXPECT_EQ(host.log.substr(host.log.find("to check:", at),
                                host.log.find("\r\n", at) - host.log.find("to check:", at)),
                r.listed)
          << r.name;
      EXPECT_FALSE(result.ok()) << r.name;
    }
    EXPECT_TRUE(std::filesystem::exists(f.dxf)) << r.name;  // written from the targets all the same
  }
}

// Named with the first line of the trans2 file that the drawing does not give, whatever the
// line ends the trans2 file was saved with.
TEST(ChangedSources, ADrawingThatIsNotThePairsIsNotComparedButSaidSo) {
  for (const bool line_feeds : {false, true}) {
    Files f;
    XliffHost host;
    WriteBytes(f.drawing, Drawing("AC1015", HandledText("2A", "Main Hall")));
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
    std::string trans2 = ReadUtf16(f.trans2);
    // The text added stands where the trans2 file closes the ENTITIES section.
    const auto line = std::count(trans2.begin(), trans2.begin() + trans2.rfind("ENDSEC"), '\n') + 1;
    if (line_feeds) {
      for (std::size_t at; (at = trans2.find("\r\n")) != std::string::npos;) trans2.erase(at, 1);
      WriteUtf16(f.trans2, trans2);
    }
    WriteBytes(f.drawing,
               Drawing("AC1015", HandledText("2A", "Main Hall") + HandledText("2B", "Office")));
    const RunResult result = ReconstructDxf(host, {f.dir.str(), {"plan-trans1.xlf"}});
    EXPECT_EQ(result.changed_sources, 0);
    EXPECT_NE(host.log.find("The units' sources are not compared with the drawing: the drawing " +
                            f.drawing + " does not give the trans2 file (from line " +
                            std::to_string(line) + ")"),
              std::string::npos)
        << line_feeds << "\n"
        << host.log;
  }
}

// The units are named in the order the file has them, which a CAT tool may have changed.
TEST(ChangedSources, NamedInTheOrderOfTheFile) {
  Files f;
  XliffHost host;
  WriteBytes(f.drawing, Drawing("AC1015", Texts({{"2A", "Hall"}, {"2B", "Room"}, {"2C", "Desk"}})));
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  std::string xlf = ReadBytes(f.xlf);
  const std::size_t last = xlf.rfind("<trans-unit"), end = xlf.rfind("</trans-unit>") + 13;
  const std::string moved = xlf.substr(last, end - last);
  xlf.erase(last, end - last);
  xlf.insert(xlf.find("<trans-unit"), moved + "\n");
  WriteBytes(f.drawing,
             Drawing("AC1015", Texts({{"2A", "Hall 1"}, {"2B", "Room"}, {"2C", "Desk 3"}})));
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  WriteBytes(f.xlf, xlf);
  const RunResult result = ReconstructDxf(host, {f.dir.str(), {"plan-trans1.xlf"}});
  EXPECT_EQ(result.changed_sources, 2);
  EXPECT_NE(host.log.find("to check: 3 (handle 2C), 1 (handle 2A)\r\n"), std::string::npos)
      << host.log;
}

}  // namespace
}  // namespace verbadraft::testing

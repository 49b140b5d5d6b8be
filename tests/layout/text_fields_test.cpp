// A translated paragraph text's text field follows its translation: the field's template (with
// its child field's placeholder where the child's value stands) and its cached value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/review.h"
#include "layout/reviewing_host.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft::layout {
namespace {

using verbadraft::testing::Lines;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::RecordingHost;
using verbadraft::testing::TempDir;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::WriteUtf16;

using verbadraft::testing::ReviewingHost;

// A paragraph text whose extension dictionary leads to its text field, which holds one child
// field (the drawing's file name), as AutoCAD writes them.
std::string Drawing(const std::string& text) {
  const std::string code = "Sheet file: %<\\_FldIdx 0>% done";
  return Lines({"  0", "SECTION",
                "  2", "HEADER",
                "  9", "$ACADVER",
                "  1", "AC1021",
                "  0", "ENDSEC",
                "  0", "SECTION",
                "  2", "ENTITIES",
                "  0", "MTEXT",
                "  5", "20",
                "102", "{ACAD_XDICTIONARY",
                "360", "21",
                "102", "}",
                "100", "AcDbEntity",
                "  8", "Title",
                "100", "AcDbMText",
                " 10", "0.0",
                " 20", "0.0",
                " 40", "2.5",
                "  1", text,
                "  0", "ENDSEC",
                "  0", "SECTION",
                "  2", "OBJECTS",
                "  0", "DICTIONARY",
                "  5", "21",
                "330", "20",
                "100", "AcDbDictionary",
                "  3", "ACAD_FIELD",
                "360", "22",
                "  0", "DICTIONARY",
                "  5", "22",
                "330", "21",
                "100", "AcDbDictionary",
                "  3", "TEXT",
                "360", "23",
                "  0", "FIELD",
                "  5", "23",
                "330", "22",
                "100", "AcDbField",
                "  1", "_text",
                "  2", code,
                " 90", "1",
                "360", "24",
                " 97", "0",
                "  7", "ACFD_FIELD_VALUE",
                " 93", "0",
                " 90", "4",
                "  1", text,
                " 94", "0",
                "300", "",
                "302", "",
                "304", "ACVALUE_END",
                "301", text,
                " 98", std::to_string(text.size()),
                "  0", "FIELD",
                "  5", "24",
                "330", "23",
                "100", "AcDbField",
                "  1", "AcVar",
                "  2", "\\AcVar Filename",
                "301", "plan.dxf",
                "  0", "ENDSEC",
                "  0", "EOF"});
}

// The groups of the text field (handle 23) in the rebuilt drawing, as (code, value).
std::vector<std::pair<int, std::string>> TextField(const std::string& dxf) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = dxf.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(dxf.substr(at, end - at));
  bool in = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    if (code == 0) in = false;
    if (code == 5) in = lines[i + 1] == "23";
    if (in && code != 5) out.emplace_back(code, lines[i + 1]);
  }
  return out;
}

// The values of the given codes among the groups from the first of code `from` (0: the first
// group) to the next of code `to`.
std::vector<std::string> Values(const std::vector<std::pair<int, std::string>>& groups,
                                std::vector<int> codes, std::string from, int to) {
  std::vector<std::string> out;
  bool in = from.empty();
  for (const auto& [c, v] : groups) {
    if (!in) {
      in = v == from;
      continue;
    }
    if (c == to) break;
    if (std::find(codes.begin(), codes.end(), c) != codes.end()) out.push_back(v);
  }
  return out;
}

TEST(TextFields, FollowTheirParagraphTextsTranslation) {
  const std::string source = "Sheet file: plan.dxf done";
  const std::string long_text = "Blatt " + std::string(300, 'x') + " plan.dxf";
  struct Case {
    const char* what;
    std::string translation;
    std::vector<std::string> code;  // codes 3 and 2 of the field, in order
    std::string finding;            // the check report's field row, if any
  } cases[] = {
      {"the child's value kept: its placeholder stands there",
       "Blattdatei: plan.dxf fertig",
       {"Blattdatei: %<\\_FldIdx 0>% fertig"},
       ""},
      {"the child's value left out: listed, the template made without it",
       "Blattdatei fertig",
       {"Blattdatei fertig"},
       "000001,20,MTEXT,Title,field,plan.dxf,,Blattdatei fertig"},
      {"a long template is cut into chunks",
       long_text,
       {"Blatt " + std::string(244, 'x'), std::string(56, 'x') + " %<\\_FldIdx 0>%"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir / "plan.dxf", Drawing(source));
    ReviewingHost host(/*fit=*/false);
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
    WriteUtf16(dir / "plan-trans1.txt", "##000001##\r\n" + c.translation + "\r\n");
    ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
    const auto field = TextField(ReadBytes(dir / "plan-trans.dxf"));
    EXPECT_EQ(Values(field, {2, 3}, "_text", 90), c.code);
    // The cached value and the value as shown are the translation, with its length.
    std::string cached;
    for (const std::string& v : Values(field, {2, 1}, "ACFD_FIELD_VALUE", 94)) cached += v;
    EXPECT_EQ(cached, c.translation);
    EXPECT_EQ(Values(field, {301, 98}, "ACVALUE_END", 0),
              (std::vector<std::string>{c.translation, std::to_string(c.translation.size())}));
    const std::string csv = ReadBytes(dir / "plan-trans-check.csv");
    if (c.finding.empty()) {
      EXPECT_EQ(csv.find(",field,"), std::string::npos) << csv;
    } else {
      EXPECT_NE(csv.find(c.finding), std::string::npos) << csv;
      EXPECT_NE(host.log.find(", 1 field - "), std::string::npos) << host.log;
    }
  }
}

TEST(TextFields, AnUntouchedTextLeavesItsFieldAlone) {
  TempDir dir;
  const std::string drawing = Drawing("Sheet file: plan.dxf done");
  WriteBytes(dir / "plan.dxf", drawing);
  ReviewingHost host(/*fit=*/false);
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  EXPECT_EQ(ReadBytes(dir / "plan-trans.dxf"), drawing);
}

}  // namespace
}  // namespace verbadraft::layout

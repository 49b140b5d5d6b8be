// A translated paragraph text's text field follows its translation: the field's template (with
// its child field's placeholder where the child's value stands) and its cached value. The
// child's value is a code the translator keeps, moves or drops, never words to translate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "count/count.h"
#include "layout/review.h"
#include "layout/reviewing_host.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/xliff.h"

namespace verbadraft::layout {
namespace {

using verbadraft::testing::Lines;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::ReadUtf16;
using verbadraft::testing::RecordingHost;
using verbadraft::testing::TempDir;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::WriteUtf16;

using verbadraft::testing::ReviewingHost;

class XliffReviewingHost : public ReviewingHost {
 public:
  XliffReviewingHost() : ReviewingHost(/*fit=*/false) { flags[Flag::kXliff] = true; }
  const XliffFormat* Xliff() override { return &xliff::Format(); }
};

// A paragraph text whose extension dictionary leads to its text field, which holds a child
// field (the drawing's file name) for each placeholder of its template, as AutoCAD writes them.
// A drawing whose CLASSES section does not name AcDbField (classes false) has its fields' values
// offered as words.
std::string Drawing(const std::string& text, bool classes = true,
                    const std::string& code = "Sheet file: %<\\_FldIdx 0>% done") {
  std::vector<std::string> children, child_links;
  for (std::size_t at = code.find("FldIdx"); at != std::string::npos;
       at = code.find("FldIdx", at + 1)) {
    const std::string handle = std::to_string(24 + child_links.size() / 2);
    child_links.insert(child_links.end(), {"360", handle});
    children.insert(children.end(), {"  0", "FIELD", "  5", handle, "330", "23", "100", "AcDbField",
                                     "  1", "AcVar", "  2", "\\AcVar Filename"});
  }
  std::vector<std::string> class_section;
  if (classes)
    class_section = {"  0", "SECTION", "  2", "CLASSES",   "  0", "CLASS",
                     "  1", "FIELD",   "  2", "AcDbField", "  3", "ObjectDBX Classes",
                     " 90", "1152",    "280", "0",         "281", "0",
                     "  0", "ENDSEC"};
  std::vector<std::string> lines = {"  0",      "SECTION", "  2",    "HEADER", "  9",
                                    "$ACADVER", "  1",     "AC1021", "  0",    "ENDSEC"};
  lines.insert(lines.end(), class_section.begin(), class_section.end());
  return Lines(lines) + Lines({"  0", "SECTION",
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
                               " 90", std::to_string(child_links.size() / 2)}) +
         Lines(child_links) + Lines({" 97", "0",
                                     "  7", "ACFD_FIELD_VALUE",
                                     " 93", "0",
                                     " 90", "4",
                                     "  1", text,
                                     " 94", "0",
                                     "300", "",
                                     "302", "",
                                     "304", "ACVALUE_END",
                                     "301", text,
                                     " 98", std::to_string(text.size())}) +
         Lines(children) + Lines({"  0", "ENDSEC", "  0", "EOF"});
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

// A drawing whose classes do not name AcDbField has its field's value offered as words: the
// rebuild finds it in the translation where the translator kept it.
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
    WriteBytes(dir / "plan.dxf", Drawing(source, /*classes=*/false));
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

// The rebuilt drawing's text field: its template and whether the check report lists the field.
struct Rebuilt {
  std::vector<std::string> code;
  std::string cached, csv;
};

Rebuilt Read(const TempDir& dir) {
  const auto field = TextField(ReadBytes(dir / "plan-trans.dxf"));
  Rebuilt r{Values(field, {2, 3}, "_text", 90), "", ReadBytes(dir / "plan-trans-check.csv")};
  for (const std::string& v : Values(field, {2, 1}, "ACFD_FIELD_VALUE", 94)) r.cached += v;
  return r;
}

TEST(TextFields, TheValueIsACodeInTheTextPairAndCountsNoWords) {
  TempDir dir;
  WriteBytes(dir / "plan.dxf", Drawing("Sheet file: plan.dxf done"));
  ReviewingHost host(/*fit=*/false);
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  // The value stays in the template, between the text lines.
  EXPECT_EQ(ReadUtf16(dir / "plan-trans1.txt"),
            "##000001##\r\nSheet file: \r\n##000002##\r\n done\r\n");
  EXPECT_NE(ReadUtf16(dir / "plan-trans2.txt").find("\r\n##000001##plan.dxf##000002##\r\n"),
            std::string::npos);
  WriteUtf16(dir / "plan-trans1.txt", "##000001##\r\nBlattdatei: \r\n##000002##\r\n fertig\r\n");
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  const Rebuilt r = Read(dir);
  EXPECT_EQ(r.code, std::vector<std::string>{"Blattdatei: %<\\_FldIdx 0>% fertig"});
  EXPECT_EQ(r.cached, "Blattdatei: plan.dxf fertig");
  EXPECT_EQ(r.csv.find(",field,"), std::string::npos) << r.csv;

  // Count Words counts the words around the value, "Sheet file: done"; offered as words, the
  // value counts two more ("plan", "dxf").
  for (bool classes : {true, false}) {
    TempDir count_dir;
    WriteBytes(count_dir / "plan.dxf", Drawing("Sheet file: plan.dxf done", classes));
    RecordingHost counting;
    CountReport report;
    CountWords(counting, {count_dir.str(), {"plan.dxf"}}, {"en", &report});
    EXPECT_EQ(report.drawings.at(0).words, classes ? 3 : 5) << counting.log;
  }
}

TEST(TextFields, TheTranslatorMovesOrDropsTheValuesCodeInXliff) {
  const std::string field = "<ph id=\"1\" ctype=\"x-field\">plan.dxf</ph>";
  const std::string date = "<ph id=\"2\" ctype=\"x-field\">21/04/2020</ph>";
  struct Case {
    const char* what;
    std::string text, template_code;  // the drawing's text and its field's template
    std::string source, target;
    std::string code;     // the rebuilt field's template
    std::string cached;   // its cached value
    bool listed = false;  // the check report lists the file name's field
  } cases[] = {
      {"the code moved: the placeholder stands where it stands", "Sheet file: plan.dxf done",
       "Sheet file: %<\\_FldIdx 0>% done", "Sheet file: " + field + " done",
       field + " ist die fertige Blattdatei", "%<\\_FldIdx 0>% ist die fertige Blattdatei",
       "plan.dxf ist die fertige Blattdatei"},
      {"the code deleted: listed, the template made without it", "Sheet file: plan.dxf done",
       "Sheet file: %<\\_FldIdx 0>% done", "Sheet file: " + field + " done", "Blattdatei fertig",
       "Blattdatei fertig", "Blattdatei fertig", true},
      {"two codes swapped: each placeholder follows its code", "From plan.dxf on 21/04/2020",
       "From %<\\_FldIdx 0>% on %<\\_FldIdx 1>%", "From " + field + " on " + date,
       "Am " + date + " aus " + field, "Am %<\\_FldIdx 1>% aus %<\\_FldIdx 0>%",
       "Am 21/04/2020 aus plan.dxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir / "plan.dxf", Drawing(c.text, /*classes=*/true, c.template_code));
    XliffReviewingHost host;
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
    const std::string xlf = dir / "plan-trans1.xlf";
    std::string xml = ReadBytes(xlf);
    const std::string source = "<source>" + c.source + "</source>";
    const std::size_t at = xml.find(source);
    ASSERT_NE(at, std::string::npos) << xml;
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
      const std::string schema =
          std::string(VERBADRAFT_SHARED_DIR) + "/xliff/xliff-core-1.2-transitional.xsd";
      EXPECT_EQ(std::system(("xmllint --noout --schema '" + schema + "' '" + xlf + "'").c_str()),
                0);
    }
    xml.insert(at + source.size(), "<target state=\"translated\">" + c.target + "</target>");
    WriteBytes(xlf, xml);
    ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.xlf"}}).ok()) << host.log;
    const Rebuilt r = Read(dir);
    EXPECT_EQ(r.code, std::vector<std::string>{c.code});
    EXPECT_EQ(r.cached, c.cached);
    EXPECT_EQ(r.csv.find(",field,plan.dxf,") != std::string::npos, c.listed) << r.csv;
  }
}

}  // namespace
}  // namespace verbadraft::layout

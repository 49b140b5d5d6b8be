// A paragraph text narrowed by fitting stays a paragraph text, whatever points at it: the
// rebuilt drawing holds the source's objects, in the source's order, with the same handles.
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

// Builds one MTEXT object as lines. `before_entity` goes right after the handle, which is where
// the reactor group pointing at the leader sits. `tail` goes after the height, and the value is
// always the last group.
std::string Paragraph(const std::string& handle, const std::string& value,
                      const std::vector<std::string>& before_entity,
                      const std::vector<std::string>& tail) {
  std::vector<std::string> l = {"  0", "MTEXT", "  5", handle};
  l.insert(l.end(), before_entity.begin(), before_entity.end());
  for (const char* s : {"100", "AcDbEntity", "  8", "0", "100", "AcDbMText", " 10", "0.0", " 20",
                        "0.0", " 40", "2.5"})
    l.push_back(s);
  l.insert(l.end(), tail.begin(), tail.end());
  l.push_back("  1");
  l.push_back(value);
  return Lines(l);
}

// A leader whose annotation is a paragraph text, the two columns of a multi-column paragraph
// text (the first names the second in its extended data), and a one-line label.
std::string Drawing() {
  // The only text style uses DejaVuSans.ttf, so widths are measured in a font the catalog can
  // find.
  std::string s =
      Lines({"  0", "SECTION", "  2", "HEADER",  "  9", "$ACADVER",       "  1", "AC1021",
             "  0", "ENDSEC",  "  0", "SECTION", "  2", "TABLES",         "  0", "TABLE",
             "  2", "STYLE",   "  0", "STYLE",   "  2", "Standard",       " 70", "0",
             " 40", "0.0",     " 41", "1.0",     "  3", "DejaVuSans.ttf", "  4", "",
             "  0", "ENDTAB",  "  0", "ENDSEC",  "  0", "SECTION",        "  2", "ENTITIES"});
  // The leader (handle 30) names its annotation, paragraph 31, through group 340.
  s += Lines({"  0",        "LEADER", "  5",      "30",  "100", "AcDbEntity", "  8", "0",   "100",
              "AcDbLeader", "  3",    "Standard", " 71", "1",   " 72",        "0",   " 73", "0",
              " 76",        "2",      " 10",      "0.0", " 20", "0.0",        " 30", "0.0", " 10",
              "5.0",        " 20",    "5.0",      " 30", "0.0", "340",        "31"});
  // The annotation points back at the leader through its reactors, and its 41 of 0.0 gives it no
  // wrapping width.
  s += Paragraph("31", "Exit", {"102", "{ACAD_REACTORS", "330", "30", "102", "}"}, {" 41", "0.0"});
  // The first column's extended data names the second column, handle 33, through group 1005.
  s += Paragraph("32", "Hall", {}, {" 41", "58.0", " 71", "1"}) +
       Lines({"1001", "ACAD", "1000", "ACAD_MTEXT_COLUMNS_BEGIN", "1070", "47", "1070", "2", "1005",
              "33", "1000", "ACAD_MTEXT_COLUMNS_END"});
  s += Paragraph("33", "Door", {}, {" 41", "58.0", " 71", "1"});
  // Wrapping width 100 with attachment 8: a one-line field far narrower than its wrapping width.
  s += Paragraph("34", "Weight", {}, {" 41", "100.0", " 71", "8"});
  return s + Lines({"  0", "ENDSEC", "  0", "EOF"});
}

// The rebuilt drawing's objects: kind, handle and the paragraph's value, in order.
struct Object {
  std::string kind, handle, value;
  bool operator==(const Object&) const = default;
};

// Reads the CRLF-separated code/value pairs. Each code 0 starts an object, code 5 sets its handle,
// and code 1 sets its value. SECTION objects are skipped for code 1 so that the header's version
// string is not taken as a value.
std::vector<Object> Objects(const std::string& dxf) {
  std::vector<Object> out;
  std::vector<std::string> lines;
  // A trailing fragment with no CRLF after it is dropped, and the last pair is read only when both
  // of its lines are present.
  for (std::size_t at = 0, end; (end = dxf.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(dxf.substr(at, end - at));
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    if (code == 0) out.push_back({lines[i + 1], "", ""});
    if (code == 5) out.back().handle = lines[i + 1];
    if (code == 1 && out.back().kind != "SECTION") out.back().value = lines[i + 1];
  }
  return out;
}

TEST(ParagraphKind, NarrowedParagraphTextsStayParagraphTexts) {
  TempDir dir;
  const std::string source = Drawing();
  WriteBytes(dir / "plan.dxf", source);
  ReviewingHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  // Units are numbered in extraction order, so 000001 to 000004 land on handles 31, 32, 33 and 34
  // in turn.
  WriteUtf16(dir / "plan-trans1.txt",
             "##000001##\r\nNotausgang\r\n##000002##\r\nHallenbereich\r\n"
             "##000003##\r\nTürbeschlag\r\n##000004##\r\nGesamtgewicht\r\n");
  ASSERT_TRUE(ReconstructDxf(host, {dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;

  const std::vector<Object> before = Objects(source),
                            after = Objects(ReadBytes(dir / "plan-trans.dxf"));
  // Equal counts show that no object was added or removed, for example by turning a column into a
  // separate TEXT.
  ASSERT_EQ(after.size(), before.size());
  struct Case {
    const char* what;
    const char* handle;
    const char* translation;
  } cases[] = {
      {"a leader's annotation", "31", "Notausgang"},
      {"the first column, which names the second", "32", "Hallenbereich"},
      {"the second column", "33", "Türbeschlag"},
      {"a one-line label", "34", "Gesamtgewicht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Finds each narrowed text by its handle, so the check holds wherever the object sits in the
    // rebuilt drawing.
    const auto o = std::find_if(after.begin(), after.end(),
                                [&](const Object& x) { return x.handle == c.handle; });
    ASSERT_NE(o, after.end());
    EXPECT_EQ(o->kind, "MTEXT");
    // "{\W0." shows the text was narrowed with a width factor below 1 inside the paragraph value
    // rather than through a 41 group. The ending shows the translation itself is left intact.
    EXPECT_TRUE(o->value.starts_with("{\\W0.") &&
                o->value.ends_with(std::string(";") + c.translation + "}"))
        << o->value;
  }
  // Compares index by index, so a reordered object fails here even if every kind and handle is
  // still present.
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].kind, before[i].kind) << i;
    EXPECT_EQ(after[i].handle, before[i].handle) << i;
  }
}

}  // namespace
}  // namespace verbadraft::layout

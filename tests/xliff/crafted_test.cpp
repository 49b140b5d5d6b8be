// Crafted XLIFF files: each rebuild refuses with its cause, or writes a drawing that holds
// exactly the objects of the source drawing.
#include <gtest/gtest.h>

#include <filesystem>

#include "codec/utf8.h"
#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/objects.h"
#include "support/recording_host.h"
#include "xliff/xliff.h"

namespace verbadraft::xliff {
namespace {

using verbadraft::testing::Drawing;
using verbadraft::testing::Objects;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::TempDir;
using verbadraft::testing::Text;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::operator+;

// A recording host for XLIFF runs with sources copied into targets. Each row uses one host to
// extract and a fresh one to rebuild, so the rebuild's log and boxes hold only the rebuild's
// messages.
class XliffHost : public verbadraft::testing::RecordingHost {
 public:
  // Targets copied from their sources: the crafted cases edit them.
  XliffHost() {
    flags[Flag::kXliff] = true;
    flags[Flag::kCopySource] = true;
  }
  const XliffFormat* Xliff() override { return &Format(); }
};

// Only the first occurrence is replaced. When `from` is absent the current test fails, but `s`
// comes back unchanged so the remaining edits and checks of the row still run.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// UTF-8 text as UTF-16LE bytes after a byte-order mark.
std::string Utf16(const std::string& text) {
  // Each UTF-16 code unit is written low byte first after the little-endian mark. For example, 'H'
  // (0x48) becomes the bytes 0x48 0x00, and a character outside the basic plane arrives from
  // Decode as two units, each split the same way.
  std::string b = "\xFF\xFE";
  for (char16_t c : utf8::Decode(text)) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  return b;
}

TEST(CraftedXliff, RefusedWithTheCauseOrTheSameObjects) {
  // Handle 2B's paragraph text is split at its \P into units 2.1 and 2.2. The bold font group
  // opened before "Notes" is closed inside 2.1, which is why that unit carries the `}` as an
  // isolated closing tag.
  const std::vector<std::string> mtext = {"  0", "MTEXT",      "  5", "2B",
                                          "100", "AcDbEntity", "  8", "0",
                                          "100", "AcDbMText",  "  1", "{\\fArial|b1;Notes}\\PAll"};
  // The single-line "Hall" comes first and so becomes unit 1, the id named by the
  // control-character refusals below.
  const std::string drawing = Drawing("AC1021", Text("Hall") + mtext);
  // With copied sources, extraction writes each target as its source with state="new". The edits
  // find these exact strings, so a change in how targets are written makes `Replaced` fail.
  const std::string hall = "<target state=\"new\">Hall</target>";
  // The paragraph text is two units: "Notes}" (2.1) and "All" (2.2).
  const std::string notes_source = "<source>Notes<it id=\"1\" pos=\"close\">}</it></source>";
  const std::string notes = "<target state=\"new\">Notes<it id=\"1\" pos=\"close\">}</it></target>";
  // A target must keep this tag to match the source's codes. The rows that keep it are expected to
  // give no list of changed formatting codes.
  const std::string close = "<it id=\"1\" pos=\"close\">}</it>";
  // Each '%' becomes one spelling of a line break. For example, broken("\n") gives "  0\nLINE\n
  // 8\nEVIL", and with "Halle\n" before it a single-line text must come back as "Halle   0 LINE
  // 8 EVIL". That is one value with the breaks turned into spaces, not new group code and value
  // lines.
  const std::string injection = "  0%LINE%  8%EVIL";
  auto broken = [&](const std::string& by) {
    std::string s = injection;
    for (std::size_t at; (at = s.find('%')) != std::string::npos;) s.replace(at, 1, by);
    return s;
  };
  // 1001 attributes plus the id make 1002, past the 1,000 the refusal names.
  std::string many_attributes;
  for (int i = 0; i < 1001; ++i) many_attributes += " a" + std::to_string(i) + "=\"1\"";
  using Edits = std::vector<std::pair<std::string, std::string>>;
  // An empty in_dxf or in_log always matches, since finding an empty string gives 0. A row
  // therefore checks only the pieces it fills in.
  struct Row {
    const char* name;
    Edits edits;
    std::string in_dxf;        // written: a piece of the drawing
    std::string in_log = "";   // written: a piece of the StatusLog
    std::string refused = "";  // refused: a piece of the message
    // When set, the edited file is re-encoded by `Utf16`, so its bytes agree with an
    // encoding="UTF-16" declaration.
    bool utf16 = false;
  } rows[] = {
      {"literal line feeds in a single-line text",
       {{hall, "<target>Halle\n" + broken("\n") + "</target>"}},
       "Halle   0 LINE   8 EVIL\r\n"},
      {"line feed references in a paragraph text",
       {{notes, "<target>Hinweise&#10;" + broken("&#10;") + close + "</target>"}},
       "Hinweise\\P  0\\PLINE\\P  8\\PEVIL}\\PAll\r\n"},
      {"carriage return references",
       {{hall, "<target>Halle&#13;&#10;" + broken("&#13;") + "</target>"}},
       "Halle   0 LINE   8 EVIL\r\n"},
      {"line feeds carried by placeholders",
       {{hall, "<target>Halle<ph id=\"9\">\\U+000A</ph>" + broken("<ph id=\"9\">\\U+000A</ph>") +
                   "</target>"}},
       "Halle   0 LINE   8 EVIL\r\n"},
      {"next line and line separator",
       {{hall,
         "<target>A\xC2\x85"
         "B\xE2\x80\xA8"
         "C</target>"}},
       "A B C\r\n"},
      {"a line feed in a code of the target",
       {{notes, "<target>Hinweise<ph id=\"2\">\\P\n  0\nLINE</ph></target>"}},
       "Hinweise\\P\\P  0\\PLINE\\PAll\r\n",
       "formatting codes differ from the drawing's, to check: 2.1 (handle 2B)"},
      {"NUL carried by a placeholder",
       {{hall, "<target>Hal<ph id=\"9\">\\U+0000</ph>le</target>"}},
       "",
       "",
       "The text of unit 1 holds the control character U+0000"},
      {"escape character carried by a placeholder",
       {{hall, "<target><ph id=\"9\">\\U+001B</ph>[2J</target>"}},
       "",
       "",
       "holds the control character U+001B"},
      {"a document type whose entity the version takes",
       {{"<xliff ", "<!DOCTYPE xliff [<!ENTITY v \"1.2\">]>\n<xliff "},
        {"version=\"1.2\"", "version=\"&v;\""}},
       "",
       "",
       "document type declaration (<!DOCTYPE)"},
      {"an attribute value over 64 KB",
       {{"resname=\"2B\"", "resname=\"" + std::string(70000, 'x') + "\""}},
       "",
       "",
       "an attribute value of more than 64 KB"},
      {"too many attributes",
       {{"<trans-unit id=\"1\"", "<trans-unit" + many_attributes + " id=\"1\""}},
       "",
       "",
       "an element with more than 1,000 attributes"},
      {"a long version is quoted short",
       {{"version=\"1.2\"", "version=\"" + std::string(5000, 'v') + "\""}},
       "",
       "",
       "its version is \"" + std::string(200, 'v') + "...\""},
      {"text in elements of another namespace is kept and listed",
       {{hall, "<target xmlns:f=\"urn:x\">Haupt<f:b>halle</f:b></target>"}},
       "Haupthalle\r\n",
       "Units with text in elements of another namespace, written as text, "
       "to check: 1"},
      {"codes changed alike in source and target are listed",
       {{notes_source, "<source>Notes" + close + "<ph id=\"2\">\\C1;</ph></source>"},
        {notes, "<target>Hinweise" + close + "<ph id=\"2\">\\C1;</ph></target>"}},
       "Hinweise}\\C1;\\PAll\r\n",
       "Units whose formatting codes differ from the drawing's, to check: 2.1 (handle 2B)\r\n"
       "Units whose source differs from the drawing's text, to check: 2.1 (handle 2B)\r\n"},
      {"a source changed with its target untouched is listed",
       {{"<source>All</source>", "<source>A<ph id=\"1\">\\C1;</ph>ll</source>"}},
       "\\PAll\r\n",
       "Units whose source differs from the drawing's text, to check: 2.2 (handle 2B)\r\n"},
      {"comments, processing instructions and CDATA in a target",
       {{hall, "<target>H<!-- a -->al<?x y?>l<![CDATA[e<!--]]></target>"},
        {"<body>", "<body>\n<!-- one -->\n<!-- two --><?pi?>"}},
       "Halle<!--\r\n"},
      {"bytes that the declared encoding cannot read",
       {{"encoding=\"UTF-8\"", "encoding=\"ISO-2022-JP\""},
        {hall, "<target>H\xC3\xA4lle</target>"}},
       "",
       "",
       "holds bytes that its declared encoding (ISO-2022-JP) cannot read: input conversion failed"},
      {"a target saved in Windows-1252 under the UTF-8 declaration",
       {{hall, "<target>H\xE4lle</target>"}},
       "",
       "",
       "holds bytes that its declared encoding (UTF-8) cannot read: Input is not proper UTF-8"},
      {"an encoding that cannot be read",
       {{"encoding=\"UTF-8\"", "encoding=\"X-MAC-KLINGON\""}},
       "",
       "",
       "is in an encoding that cannot be read: Unsupported encoding X-MAC-KLINGON"},
      {"a '>' in an attribute value", {{"resname=\"2B\"", "resname=\"a>b\""}}, "All\r\n"},
      {"an XLIFF file in UTF-16",
       {{"encoding=\"UTF-8\"", "encoding=\"UTF-16\""}, {hall, "<target>Halle</target>"}},
       "Halle\r\n",
       "",
       "",
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    WriteBytes(dir / "plan.dxf", drawing);
    XliffHost host;
    ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok());
    std::string xml = ReadBytes(dir / "plan-trans1.xlf");
    for (const auto& [from, to] : r.edits) xml = Replaced(xml, from, to);
    WriteBytes(dir / "plan-trans1.xlf", r.utf16 ? Utf16(xml) : xml);
    // A second host, so the boxes checked below come from the rebuild alone.
    XliffHost rebuild;
    // What the XML parser has to say reaches the user through the run, never as stray output.
    ::testing::internal::CaptureStderr();
    const RunResult result = ReconstructDxf(rebuild, {dir.str(), {"plan-trans1.xlf"}});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // On a refusal the cause is in the last message box, the run reports failure and no drawing is
    // written.
    if (!r.refused.empty()) {
      EXPECT_TRUE(result.failed);
      ASSERT_FALSE(rebuild.boxes.empty());
      const std::string& box = rebuild.boxes.back().text;
      EXPECT_NE(box.find(r.refused), std::string::npos) << box;
      // The limit bounds quoted input. For example, the 5000-character version must appear cut to
      // its first 200 characters followed by "...".
      EXPECT_LT(box.size(), 1000u);
      // Every refusal names a place in the XLIFF file, not only a cause.
      EXPECT_NE(box.find("plan-trans1.xlf, line "), std::string::npos) << box;
      EXPECT_FALSE(std::filesystem::exists(dir / "plan-trans.dxf"));
      continue;
    }
    ASSERT_TRUE(result.ok()) << rebuild.log;
    const std::string out = ReadBytes(dir / "plan-trans.dxf");
    // Comparing the objects of both drawings proves that no text of a target, however it spelled a
    // line break, added, removed or split an entity.
    EXPECT_EQ(Objects(out), Objects(drawing));
    EXPECT_NE(out.find(r.in_dxf), std::string::npos) << out;
    EXPECT_NE(rebuild.log.find(r.in_log), std::string::npos) << rebuild.log;
  }
}

// What the reader leaves out before parsing (white space outside the root, comments) still
// counts for the lines an error names.
TEST(CraftedXliff, ErrorsNameTheFilesOwnLine) {
  TempDir dir;
  WriteBytes(dir / "plan.dxf", Drawing("AC1021", Text("Hall")));
  XliffHost host;
  ASSERT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok());
  std::string xml = ReadBytes(dir / "plan-trans1.xlf");
  // Five line feeds outside the root: two blank lines and three inside and after the comment.
  xml = Replaced(xml, "<xliff ", "\n\n<!--\n\n-->\n<xliff ");  // 5 lines more
  // Three line feeds inside the body, from the comment, its end and the processing instruction.
  xml = Replaced(xml, "<body>", "<body><!--\n-->\n<?x\n?>");   // 3 lines more
  // A stray '<' after the opening source tag makes the XML malformed on the line of that unit's
  // source.
  xml = Replaced(xml, "<source>", "<source><");                // on the unit's line, 5 of the file
  WriteBytes(dir / "plan-trans1.xlf", xml);
  XliffHost rebuild;
  ReconstructDxf(rebuild, {dir.str(), {"plan-trans1.xlf"}});
  // A malformed file gives exactly one box: the refusal, with no further messages after it.
  ASSERT_EQ(rebuild.boxes.size(), 1u);
  EXPECT_NE(rebuild.boxes[0].text.find("plan-trans1.xlf, line 13)"), std::string::npos)
      << rebuild.boxes[0].text;
}

}  // namespace
}  // namespace verbadraft::xliff

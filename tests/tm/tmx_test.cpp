// The translation memory a rebuild writes (TMX 1.4b) and reads back for a later revision: inline
// codes kept both ways, and a file from outside read under the XLIFF reader's safety rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "codec/error.h"
#include "roundtrip/runs.h"
#include "tm/earlier_files.h"
#include "tm/tmx_reader.h"
#include "xliff/xliff_files.h"

namespace verbadraft::testing {
namespace {

class MemoryHost : public XliffHost {
 public:
  std::vector<std::string> earlier;
  const MemoryFormat* Memory() override { return &tm::Format(); }
  std::vector<std::string> EarlierFiles() override { return earlier; }
};

// The <target> elements of a file, in order.
std::vector<std::string> Targets(const std::string& xlf) {
  std::vector<std::string> targets;
  for (std::size_t at = 0; (at = xlf.find("<target", at)) != std::string::npos;) {
    const std::size_t begin = xlf.find('>', at) + 1, end = xlf.find("</target>", at);
    targets.push_back(xlf.substr(begin, end - begin));
    at = end;
  }
  return targets;
}

// The file against the TMX 1.4b DTD, where xmllint is at hand.
void ExpectValidTmx(const std::string& tmx) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) return;
  // Beside the file, where its document type line names it.
  const std::filesystem::path dtd = std::filesystem::path(tmx).parent_path() / "tmx14.dtd";
  std::filesystem::copy_file(std::string(VERBADRAFT_SHARED_DIR) + "/tmx/tmx14.dtd", dtd,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(
      std::system(("xmllint --noout --dtdvalid '" + dtd.string() + "' '" + tmx + "'").c_str()), 0);
}

TEST(Tmx, WrittenByTheRebuildValidAndReadBackWithItsCodes) {
  Files f;
  MemoryHost host;
  WriteBytes(f.drawing, XliffFixture());
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  std::string xlf = ReadBytes(f.xlf);
  // Translated around their codes: the paragraph's first unit, the attribute; the second
  // paragraph left as it was (no translation, no <tu>).
  const std::vector<std::pair<std::string, std::string>> translations = {
      {"Item 0: <it id=\"1\" pos=\"close\">}</it><bpt id=\"2\">{\\C1;</bpt>check<ept "
       "id=\"2\">}</ept>",
       "Posten 0: <it id=\"1\" pos=\"close\">}</it><bpt id=\"2\">{\\C1;</bpt>pr\u00FCfen &amp; "
       "<ept id=\"2\">}</ept>"},
      {"Drawn by", "Gezeichnet von"}};
  for (const auto& [source, target] : translations) {
    const std::size_t at = xlf.find("<source>" + source + "</source>");
    ASSERT_NE(at, std::string::npos) << source;
    xlf.insert(at + source.size() + 17, "<target>" + target + "</target>");
  }
  WriteBytes(f.xlf, xlf);
  ASSERT_TRUE(ReconstructDxf(host, {f.dir.str(), {"plan-trans1.xlf"}}).ok()) << host.log;
  const std::string tmx = f.dir / "plan-trans.tmx";
  EXPECT_NE(host.log.find("Translation memory: 2 units - " + tmx), std::string::npos) << host.log;
  const std::string written = ReadBytes(tmx);
  EXPECT_NE(written.find("<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">"), std::string::npos);
  EXPECT_NE(written.find("<prop type=\"x-handle\">"), std::string::npos);
  EXPECT_NE(written.find("<prop type=\"x-drawing\">plan.dxf</prop>"), std::string::npos);
  EXPECT_NE(written.find("<it pos=\"end\" x=\"1\">}</it><bpt i=\"2\" x=\"2\">{\\C1;</bpt>"),
            std::string::npos)
      << written;
  ExpectValidTmx(tmx);

  // The revision, here the same drawing, extracted with the memory: the same targets, codes
  // and all.
  TempDir later;
  std::filesystem::copy_file(f.drawing, later / "plan.dxf");
  host.earlier = {tmx};
  ASSERT_TRUE(ExtractText(host, {later.str(), {"plan.dxf"}}).ok()) << host.log;
  EXPECT_EQ(Targets(ReadBytes(later / "plan-trans1.xlf")), Targets(xlf));
  EXPECT_NE(host.log.find("2 of 3 units carried over (2 exact, 0 fuzzy)"), std::string::npos)
      << host.log;
}

// A text pair's rebuild writes the memory too, its sources the texts of the drawing beside the
// pair: read back, it gives the same drawing's pair the same lines. Without the drawing there is
// no file, and a line of the log says why.
TEST(Tmx, WrittenByATextPairRebuildFromTheDrawingBesideIt) {
  Files f;
  MemoryHost host;
  host.flags[Flag::kXliff] = false;
  WriteBytes(f.drawing, XliffFixture());
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  const std::string trans1 = f.dir / "plan-trans1.txt";
  std::string pair = ReadUtf16(trans1);
  const std::vector<std::pair<std::string, std::string>> translations = {
      {"\r\ncheck\r\n", "\r\npr\u00FCfen\r\n"}, {"\r\nDrawn by\r\n", "\r\nGezeichnet von\r\n"}};
  for (const auto& [source, target] : translations) {
    const std::size_t at = pair.find(source);
    ASSERT_NE(at, std::string::npos) << source << pair;
    pair.replace(at, source.size(), target);
  }
  WriteUtf16(trans1, pair);
  ASSERT_TRUE(ReconstructDxf(host, {f.dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  const std::string tmx = f.dir / "plan-trans.tmx";
  EXPECT_NE(host.log.find("Translation memory: 2 units - " + tmx), std::string::npos) << host.log;
  const std::string written = ReadBytes(tmx);
  EXPECT_NE(written.find("<prop type=\"x-handle\">2A</prop><prop type=\"x-drawing\">plan.dxf</prop>"
                         "<tuv xml:lang=\"en-US\"><seg>check</seg></tuv>"
                         "<tuv xml:lang=\"de-DE\"><seg>pr\u00FCfen</seg></tuv>"),
            std::string::npos)
      << written;
  ExpectValidTmx(tmx);

  TempDir later;
  std::filesystem::copy_file(f.drawing, later / "plan.dxf");
  host.earlier = {tmx};
  ASSERT_TRUE(ExtractText(host, {later.str(), {"plan.dxf"}}).ok()) << host.log;
  EXPECT_EQ(ReadUtf16(later / "plan-trans1.txt"), pair);

  std::filesystem::remove(tmx);
  std::filesystem::remove(f.drawing);
  host.log.clear();
  EXPECT_TRUE(ReconstructDxf(host, {f.dir.str(), {"plan-trans1.txt"}}).ok()) << host.log;
  EXPECT_NE(host.log.find("No translation memory written (" + tmx + "): the drawing " +
                          (f.dir / "plan") + ".dxf is not beside the translation file\r\n"),
            std::string::npos)
      << host.log;
  EXPECT_FALSE(std::filesystem::exists(tmx));
}

TEST(Tmx, ReadAsDataNeverAsInstructions) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string body =
      "<tmx version=\"1.4\"><header creationtool=\"x\" creationtoolversion=\"1\" "
      "segtype=\"sentence\" o-tmf=\"x\" adminlang=\"en\" srclang=\"EN-us\" datatype=\"plaintext\"/>"
      "<body><tu><prop type=\"x-handle\">2A</prop><tuv xml:lang=\"de\"><seg>Halle</seg></tuv>"
      "<tuv xml:lang=\"en-US\"><seg>Hall</seg></tuv></tu></body></tmx>\n";
  struct Row {
    const char* name;
    std::string file;
    const char* error;  // empty: read, with "Hall" translated as "Halle"
  };
  const std::vector<Row> rows = {
      {"its own document type line is left out",
       head + "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n" + body, ""},
      {"languages matched in any case, the source found in any place", head + body, ""},
      {"an internal subset, where entities are declared",
       head + "<!DOCTYPE tmx [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" + body,
       "internal subset"},
      {"an entity reference", head + "<tmx>&e;</tmx>", "The TMX file is not well-formed XML"},
      {"another document", head + "<xliff version=\"1.2\"/>", "no TMX document"},
      {"cut short", head + body.substr(0, 200), "not well-formed XML"},
  };
  for (const Row& r : rows) {
    TempDir dir;
    WriteBytes(dir / "m.tmx", r.file);
    tm::TranslationMemory memory;
    const int file = memory.AddFile(dir / "m.tmx");
    std::string error;
    try {
      tm::AddTmxFile(memory, file, dir / "m.tmx");
    } catch (const Error& e) {
      error = e.Describe();
    }
    if (std::string(r.error).empty()) {
      EXPECT_EQ(error, "") << r.name;
      const EarlierMatch m = memory.FindExact({{false, u"Hall"}}, u"2A");
      ASSERT_EQ(m.kind, EarlierMatch::kIdMatch) << r.name;
      EXPECT_EQ(m.target->front().text, u"Halle") << r.name;
    } else {
      EXPECT_NE(error.find(r.error), std::string::npos) << r.name << ": " << error;
      EXPECT_NE(error.find(dir / "m.tmx"), std::string::npos) << r.name << ": " << error;
    }
  }
}

}  // namespace
}  // namespace verbadraft::testing

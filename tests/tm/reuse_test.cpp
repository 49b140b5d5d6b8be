// Earlier translations carried into a new extraction: exact matches by handle and by source,
// fuzzy ones as alternatives, nothing for new sources, the newest of several files winning.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "codec/error.h"
#include "roundtrip/runs.h"
#include "tm/earlier_files.h"
#include "tm/match.h"
#include "xliff/xliff_files.h"

namespace verbadraft::testing {
namespace {

// An XLIFF host that gives each extraction the files a test puts in `earlier` as earlier
// translations, read with the memory format from tm.
class ReuseHost : public XliffHost {
 public:
  // Paths of earlier XLIFF, text-pair or memory files for the next ExtractText; the newest-file
  // test shows that precedence among them follows modification time, not their order here.
  std::vector<std::string> earlier;
  const MemoryFormat* Memory() override { return &tm::Format(); }
  std::vector<std::string> EarlierFiles() override { return earlier; }
};

// Group-code and value lines of a TEXT entity: handle under code 5, layer 0, insertion point (1,
// 2, 0), height 2.5 and the text under code 1.
std::vector<std::string> HandledText(const std::string& handle, const std::string& value) {
  return {"  0", "TEXT", "  5", handle, "100", "AcDbEntity", "  8", "0",   "100", "AcDbText",
          " 10", "1.0",  " 20", "2.0",  " 30", "0.0",        " 40", "2.5", "  1", value};
}

// An earlier XLIFF file: units of (handle, source, target).
std::string EarlierXliff(const std::vector<std::array<std::string, 3>>& units) {
  // The head names plan.dxf as the file's original and en-US to de-DE as its languages.
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" "
      "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"plan.dxf\" "
      "source-language=\"en-US\" target-language=\"de-DE\" datatype=\"x-dxf\"><body>\n";
  // Ids run from 1 in the order given, and the handle goes into resname, which the reader takes as
  // the unit's handle: resname 2A is what later gives an id-match. Sources and targets go in
  // unescaped, so an entity reference such as &#xFC; reaches the reader as XML.
  int id = 0;
  for (const auto& [handle, source, target] : units)
    s += "<trans-unit id=\"" + std::to_string(++id) + "\" resname=\"" + handle + "\"><source>" +
         source + "</source><target state=\"translated\">" + target + "</target></trans-unit>\n";
  return s + "</body></file></xliff>\n";
}

// The <trans-unit> element of the unit whose source is `source`.
std::string UnitOf(const std::string& xlf, const std::string& source) {
  // Only the first unit with exactly this source is found; "(no unit)" holds no element, so each
  // later find on it fails the test instead of crashing.
  const std::size_t at = xlf.find("<source>" + source + "</source>");
  if (at == std::string::npos) return "(no unit)";
  // Searches back from the source to the opening tag; the result stops just before the closing
  // tag.
  const std::size_t begin = xlf.rfind("<trans-unit", at);
  return xlf.substr(begin, xlf.find("</trans-unit>", at) - begin);
}

// Sets the file's modification time the given seconds back, so a larger number makes a file older.
void Age(const std::string& path, int seconds) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

// Scores are percentages of word-level similarity; the rows fit 100 × (1 − edits ÷ words of the
// longer side), rounded down: one word added to two gives 66, one of two replaced 50, and a code
// piece counted as a word makes three words against one, 33.
TEST(Similarity, WordLevelEditDistance) {
  struct Row {
    const char* name;
    std::vector<UnitPiece> a, b;
    int score;
  };
  const std::vector<Row> rows = {
      {"a word added to two", {{false, u"Main Hall"}}, {{false, u"Main Hall East"}}, 66},
      {"a word replaced", {{false, u"Room 101"}}, {{false, u"Room 102"}}, 50},
      {"spacing only: never 100", {{false, u"Main  Hall"}}, {{false, u"Main Hall"}}, 99},
      {"punctuation is a word", {{false, u"Keep clear."}}, {{false, u"Keep clear"}}, 66},
      {"a code is a word",
       {{true, u"{\\C1;"}, {false, u"Exit"}, {true, u"}"}},
       {{false, u"Exit"}},
       33},
      {"case counts", {{false, u"EXIT"}}, {{false, u"Exit"}}, 0},
      {"each Han character a word", {{false, u"会议室"}}, {{false, u"会议厅"}}, 66},
  };
  for (const Row& r : rows)
    EXPECT_EQ(tm::Similarity(tm::WordsOf(r.a), tm::WordsOf(r.b)), r.score) << r.name;
}

// Old file: 2A and 2B translated, 2C a sentence ending in a period, and 2D whose target only
// copies its source.
TEST(Reuse, XliffUnitsGetExactTargetsFuzzyAlternativesAndNewSourcesNothing) {
  Files f;
  ReuseHost host;
  WriteBytes(f.dir / "old-trans1.xlf",
             EarlierXliff({{"2A", "Main Hall", "Haupthalle"},
                           {"2B", "Kitchen", "K&#xFC;che"},
                           {"2C", "Fire exit: keep clear at all times.",
                            "Notausgang: jederzeit freihalten."},
                           {"2D", "Stairs", "Stairs"}}));  // a copy, no translation
  host.earlier = {f.dir / "old-trans1.xlf"};
  // Drawing: 2A same handle and source (id-match), 3C Kitchen under a new handle (exact by
  // source), 3D without the final period (fuzzy), 3E Stairs, whose earlier target was a copy, 3F
  // new, and 40 a bare number.
  WriteBytes(f.drawing,
             Drawing("AC1015", HandledText("2A", "Main Hall") + HandledText("3C", "Kitchen") +
                                   HandledText("3D", "Fire exit: keep clear at all times") +
                                   HandledText("3E", "Stairs") + HandledText("3F", "Brand new") +
                                   HandledText("40", "12.5")));
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok()) << host.log;
  const std::string xlf = ReadBytes(f.xlf);
  struct Row {
    const char* source;
    const char* expected;  // a pattern the unit must hold
    bool target;
  };
  // Kitchen's target shows the entity reference decoded and written as UTF-8 bytes.
  const std::vector<Row> rows = {
      {"Main Hall", "<target state=\"translated\" state-qualifier=\"id-match\">Haupthalle</target>",
       true},
      {"Kitchen",
       "<target state=\"translated\" state-qualifier=\"exact-match\">K\xC3\xBC"
       "che</target>",
       true},
      {"Fire exit: keep clear at all times",
       "<alt-trans match-quality=\"88\" origin=\"old-trans1.xlf\"><source>Fire exit: keep clear "
       "at all times.</source><target>Notausgang: jederzeit freihalten.</target></alt-trans>",
       false},
      {"Stairs", "<source>Stairs</source>", false},
      {"Brand new", "<source>Brand new</source>", false},
      {"12.5", "translate=\"no\"", false},
  };
  for (const Row& r : rows) {
    const std::string unit = UnitOf(xlf, r.source);
    EXPECT_NE(unit.find(r.expected), std::string::npos) << r.source << "\n" << unit;
    // find returns npos when no alt-trans exists, so a present target always compares as first;
    // the check is true only for a target outside and before any alternative.
    EXPECT_EQ(
        unit.find("<target") != std::string::npos && unit.find("<target") < unit.find("<alt-trans"),
        r.target)
        << r.source << "\n"
        << unit;
    // Only the fuzzy row may carry an alternative; exact matches and new sources must hold none.
    if (std::string(r.source) != "Fire exit: keep clear at all times") {
      EXPECT_EQ(unit.find("<alt-trans"), std::string::npos) << r.source;
    }
  }
  // Five units, not six: the number left untranslated is not among them, and the fuzzy alternative
  // counts as carried.
  EXPECT_NE(host.log.find("3 of 5 units carried over (2 exact, 1 fuzzy) from " +
                          (f.dir / "old-trans1.xlf")),
            std::string::npos)
      << host.log;
}

TEST(Reuse, TheNewestOfSeveralFilesWinsAndTheLogSaysSo) {
  Files f;
  ReuseHost host;
  const std::string older = f.dir / "a-trans1.xlf", newer = f.dir / "b-trans1.xlf";
  // Both files translate Kitchen under handle 2A differently; only the older-named file has Hall.
  WriteBytes(older, EarlierXliff({{"2A", "Kitchen", "Kueche"}, {"2B", "Hall", "Halle"}}));
  WriteBytes(newer, EarlierXliff({{"2A", "Kitchen", "K&#xFC;che"}}));
  WriteBytes(f.drawing,
             Drawing("AC1015", HandledText("2A", "Kitchen") + HandledText("2B", "Hall")));
  // Two rounds swap the ages, so in the second the file named older is the newest and its Kueche
  // must win.
  for (const bool newer_first : {false, true}) {
    Age(older, newer_first ? 100 : 200);
    Age(newer, newer_first ? 200 : 100);
    const std::string& newest = newer_first ? older : newer;
    // The list order is the same in both rounds, so the winner can only follow modification time.
    host.earlier = {newer, older};
    ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok()) << host.log;
    const std::string unit = UnitOf(ReadBytes(f.xlf), "Kitchen");
    EXPECT_NE(unit.find(newer_first ? ">Kueche</target>"
                                    : ">K\xC3\xBC"
                                      "che</target>"),
              std::string::npos)
        << unit;
    EXPECT_NE(host.log.find("\"Kitchen\" is translated differently in "), std::string::npos);
    EXPECT_NE(host.log.find("the newest, " + newest + ", wins"), std::string::npos) << host.log;
    // The older file still gives what the newer one lacks.
    EXPECT_NE(UnitOf(ReadBytes(f.xlf), "Hall").find(">Halle</target>"), std::string::npos);
    // Removing this round's outputs keeps the next round from finding and carrying them as a
    // replaced file.
    std::filesystem::remove(f.xlf);
    std::filesystem::remove(f.trans2);
  }
}

TEST(Reuse, ReExtractionCarriesTheReplacedFilesTranslations) {
  Files f;
  ReuseHost host;
  // A first extraction writes the file that is then translated by hand.
  WriteBytes(f.drawing, Drawing("AC1015", HandledText("2A", "Main Hall")));
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  std::string xlf = ReadBytes(f.xlf);
  // Nine is the length of "</source>": the target goes right after the first unit's source.
  xlf.replace(xlf.find("</source>") + 9, 0, "<target>Haupthalle</target>");
  WriteBytes(f.xlf, xlf);
  // Extracting over a translated file keeps it as plan-trans1.previous.xlf and reads it as an
  // earlier file.
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok()) << host.log;
  EXPECT_NE(ReadBytes(f.xlf).find("state-qualifier=\"id-match\">Haupthalle</target>"),
            std::string::npos);
  EXPECT_NE(host.log.find("1 of 1 units carried over (1 exact, 0 fuzzy) from " +
                          (f.dir / "plan-trans1.previous.xlf")),
            std::string::npos)
      << host.log;
  // Extracted again, the file is the same: no copy is kept, and the log names the file as it
  // was.
  std::filesystem::remove(f.dir / "plan-trans1.previous.xlf");
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_FALSE(std::filesystem::exists(f.dir / "plan-trans1.previous.xlf"));
  EXPECT_NE(host.log.find("1 of 1 units carried over (1 exact, 0 fuzzy) from " + f.xlf + "\r\n"),
            std::string::npos)
      << host.log;
  EXPECT_NE(ReadBytes(f.xlf).find("Haupthalle"), std::string::npos);
  // A file without translations is replaced without a word about carrying.
  std::filesystem::remove(f.xlf);
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_EQ(host.log.find("carried over"), std::string::npos) << host.log;
}

// An earlier XLIFF file is read for its sources, targets and handles alone: what else its units
// hold (notes, contexts, alternatives, over several lines) is left out before the parser, and
// still counts for the line an error names.
TEST(Reuse, EarlierXliffReadForItsSourcesAndTargetsAlone) {
  TempDir dir;
  // The first unit holds notes, a comment over two lines, a context group, and an alternative with
  // another Kitchen target; none may become an entry.
  const std::string units =
      "<trans-unit id=\"1\" resname=\"2A\"><source>Main Hall</source><note from=\"a\">two\n"
      "lines</note><target>Haupthalle</target><context-group name=\"x\"><!-- a\n"
      "--><context context-type=\"x-layer\">0</context></context-group>\n"
      "<alt-trans match-quality=\"80\"><source>Kitchen</source><target>Kochnische</target>"
      "</alt-trans><note/><notes>kept</notes></trans-unit>\n"
      "<trans-unit id=\"2\"><source>Kitchen</source><target>K\u00FCche</target></trans-unit>\n";
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" "
      "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"plan.dxf\" "
      "source-language=\"en-US\" target-language=\"de-DE\" datatype=\"x-dxf\"><body>\n";
  const std::string tail = "</body></file></xliff>\n";
  WriteBytes(dir / "old.xlf", head + units + tail);
  // AddFile gives the index under which the file's entries are recorded.
  tm::TranslationMemory memory;
  tm::AddXliffFile(memory, memory.AddFile("old.xlf"), dir / "old.xlf");
  // Two entries: the alternative's Kitchen pair is not counted.
  EXPECT_EQ(memory.size(), 2u);
  const EarlierMatch hall = memory.FindExact({{false, u"Main Hall"}}, u"2A");
  ASSERT_EQ(hall.kind, EarlierMatch::kIdMatch);
  EXPECT_EQ(*hall.target, (std::vector<UnitPiece>{{false, u"Haupthalle"}}));
  // With an empty handle the match comes by source alone, and from the second unit's target, not
  // the alternative's.
  const EarlierMatch kitchen = memory.FindExact({{false, u"Kitchen"}}, u"");
  ASSERT_EQ(kitchen.kind, EarlierMatch::kExact);
  EXPECT_EQ(*kitchen.target, (std::vector<UnitPiece>{{false, u"K\u00FCche"}}));

  // The third unit, on line 8 of the file, is not well-formed; a note over two lines follows
  // on its line.
  WriteBytes(dir / "bad.xlf", head + units +
                                  "<trans-unit id=\"3\"><source><</source><note>x\ny</note>"
                                  "</trans-unit>\n" +
                                  tail);
  // What is wrong may stand in what is left out: named where it stands all the same.
  WriteBytes(dir / "inner.xlf", head + units +
                                    "<trans-unit id=\"3\"><source>Hall</source><alt-trans>"
                                    "<source><</source></alt-trans></trans-unit>\n" +
                                    tail);
  for (const char* name : {"bad.xlf", "inner.xlf"}) {
    try {
      tm::AddXliffFile(memory, memory.AddFile(name), dir / name);
      // Reading either file must throw; getting here fails the test.
      ADD_FAILURE() << name << " read";
    } catch (const Error& e) {
      EXPECT_EQ(e.line(), 8u) << e.Describe();
    }
  }
}

TEST(Reuse, TextPairTakesItsSourcesFromItsDrawingAndReplacesTextLines) {
  Files f;
  ReuseHost host;
  // With XLIFF off, extraction writes the UTF-16 text pair plan-trans1.txt.
  host.flags[Flag::kXliff] = false;
  TempDir old;
  // The old drawing stays beside its pair, where the pair's sources are read from.
  WriteBytes(old / "plan.dxf",
             Drawing("AC1015", HandledText("2A", "Main Hall") + HandledText("2B", "Kitchen")));
  ASSERT_TRUE(ExtractText(host, {old.str(), {"plan.dxf"}}).ok());
  // Marker lines ##000001## and ##000002## number the units; the second unit's line only repeats
  // its source.
  WriteUtf16(old / "plan-trans1.txt", "##000001##\r\nHaupthalle\r\n##000002##\r\nKitchen\r\n");
  host.earlier = {old / "plan-trans1.txt"};
  // In the new drawing Kitchen comes first and Main Hall under the new handle 2C.
  WriteBytes(f.drawing,
             Drawing("AC1015", HandledText("2B", "Kitchen") + HandledText("2C", "Main Hall")));
  ASSERT_TRUE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok()) << host.log;
  // Main Hall is carried by its source; Kitchen stays as it was, since its earlier line was a
  // copy.
  EXPECT_EQ(ReadUtf16(f.dir / "plan-trans1.txt"),
            "##000001##\r\nKitchen\r\n##000002##\r\nHaupthalle\r\n");
  EXPECT_NE(host.log.find("1 of 2 units carried over (1 exact, 0 fuzzy)"), std::string::npos)
      << host.log;

  // A drawing revised in place no longer gives the pair's sources: refused, not guessed.
  WriteBytes(old / "plan.dxf",
             Drawing("AC1015", HandledText("2A", "Main Hall East") + HandledText("2B", "Kitchen") +
                                   HandledText("2C", "Office")));
  // Extraction fails rather than carrying lines against the wrong sources.
  EXPECT_FALSE(ExtractText(host, {f.dir.str(), {"plan.dxf"}}).ok());
  EXPECT_NE(host.log.find("no longer matches the trans2 file"), std::string::npos) << host.log;
}

}  // namespace
}  // namespace verbadraft::testing

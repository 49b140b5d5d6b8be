/*
 * Drives CountWords end to end over DXF drawings written to temporary folders, and checks what a
 * RecordingHost records: the status log, events, progress, message boxes and the returned
 * RunResult. Helpers build drawings from group-code lines (Text, MText) and count a single drawing
 * with a chosen host. Further tests cover failing and cancelled runs, repetitions within a run and
 * across runs that share a CountReport, and the CSV, JSON and HTML reports. The last tests require
 * that counts equal the translatable units of the XLIFF file extraction writes, on crafted
 * drawings and on an optional corpus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "codec/utf8.h"
#include "count/count.h"
#include "count/words.h"
#include "roundtrip/drawings.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/reader.h"
#include "xliff/xliff.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::operator+;

// A host with the counting defaults: MTEXT and DTEXT on, words with numbers ignored.
RecordingHost CountingHost() {
  RecordingHost host;
  // kNumbers on means words holding a digit stay out of the word total, matching Count in the
  // words tests, where the flag is the ignore choice.
  host.flags[Flag::kNumbers] = true;
  return host;
}

// The group-code lines of an MTEXT entity at the origin on layer 0, followed by its text chunks.
std::vector<std::string> MText(const std::vector<std::string>& values) {
  std::vector<std::string> lines = {"  0",       "MTEXT", "100", "AcDbEntity", "  8", "0",   "100",
                                    "AcDbMText", " 10",   "0.0", " 20",        "0.0", " 30", "0.0"};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Every chunk but the last goes under code 3 and the last under code 1, so {"a", "b"} adds "
    // 3", "a", "  1", "b". An empty list adds no text code at all.
    lines.push_back(i + 1 < values.size() ? "  3" : "  1");
    lines.push_back(values[i]);
  }
  return lines;
}

// n copies of "word" joined by single spaces, so Words(3) is "word word word".
std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i == 0 ? "word" : " word";
  return s;
}

// One drawing counted with the given host; its row of the report.
DrawingCount CountOne(const std::string& drawing, RecordingHost host = CountingHost()) {
  // A fresh folder per call, so a report never sees another test's drawing. at(0) throws if
  // CountWords added no row.
  TempDir dir;
  WriteBytes(dir / "floor.dxf", drawing);
  CountReport report;
  CountWords(host, {dir.str(), {"floor.dxf"}}, {"en", &report});
  return report.drawings.at(0);
}

TEST(CountWords, StatusLogGroupsCountsByTheLocale) {
  // 1,234 words in 25 segments (two dots), then 9 words in 9 segments (none).
  std::vector<std::string> big, small;
  // 24 texts of 50 words plus one of 34 make 1,234 words in 25 segments. The expected dots fit one
  // per full twelve segments: 25 give two, and 9 give none.
  for (int i = 0; i < 24; ++i) big = big + Text(Words(50));
  big = big + Text(Words(34));
  for (int i = 0; i < 9; ++i) small = small + Text("word");
  TempDir dir;
  WriteBytes(dir / "big.dxf", Drawing("AC1015", big));
  WriteBytes(dir / "small.dxf", Drawing("AC1015", small));

  // Each locale picks the thousands separator of the word counts: a comma for en, a point for
  // es_ES and for es.
  struct Row {
    const char* locale;
    std::string big, total;
  } rows[] = {{"en", "1,234", "1,243"}, {"es_ES", "1.234", "1.243"}, {"es", "1.234", "1.243"}};
  for (const auto& r : rows) {
    RecordingHost host = CountingHost();
    RunResult result = CountWords(host, {dir.str(), {"big.dxf", "small.dxf"}}, {r.locale});
    // Each drawing's full path is followed by its dots, then "   -   Word count: N". The total and
    // a summary of counted drawings close the log, every line ending in CRLF.
    EXPECT_EQ(host.log, "Counting Words Within Text From Files:\r\n" + (dir / "big.dxf") +
                            "..   -   Word count: " + r.big + "\r\n" + (dir / "small.dxf") +
                            "   -   Word count: 9\r\nTotal Word count: " + r.total +
                            "\r\n2 drawings: 2 counted\r\n")
        << r.locale;
    // Each dot is shown at once; the progress bar shows the drawings one by one.
    EXPECT_EQ(host.events, (std::vector<std::string>{"hide close", "show status", "start",
                                                     "repaint", "repaint", "show close"}));
    // One progress step per drawing, given as position and count.
    EXPECT_EQ(host.progress, (std::vector<std::string>{"1/2", "2/2"}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.processed, 2);
  }
}

// An empty selection still writes the header and a zero total, then hides the status and asks for
// a file in a plain box with no title, no icon and no question.
TEST(CountWords, NothingSelected) {
  RecordingHost host = CountingHost();
  RunResult result = CountWords(host, {"/plans", {}}, {"en"});
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(host.log, "Counting Words Within Text From Files:\r\nTotal Word count: 0\r\n");
  EXPECT_EQ(host.events.back(), "hide status");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Please select at least one file from the left-hand file list.");
  EXPECT_EQ(host.boxes[0].title, "");
  EXPECT_EQ(host.boxes[0].icon, Icon::kNone);
  EXPECT_FALSE(host.boxes[0].question);
}

// Counting reads drawings as extraction does, so the translator is quoted for what the
// trans1 file will hold.
TEST(CountWords, CountsWhatExtractionHandsOver) {
  struct Row {
    const char* name;
    std::string drawing;
    std::int64_t words, segments;
  } rows[] = {
      {"accented word of a code-page drawing", Drawing("AC1015", Text("caf\xE9")), 1, 1},
      {"accented word of a UTF-8 drawing", Drawing("AC1021", Text("caf\xC3\xA9")), 1, 1},
      {"word split across paragraph-text chunks, a unit per paragraph",
       Drawing("AC1021", MText({"{\\fArial|b1;Gen", "eral notes}\\PAll"})), 3, 2},
      {"text in braces without a code", Drawing("AC1015", Text("{Hello}")), 1, 1},
      {"escapes of characters the code page lacks", Drawing("AC1015", Text("\\U+4E2D\\U+6587")), 2,
       1},
      {"code-page characters of the drawing", Drawing("AC1015", Text("\xCF\xEE\xEB"), "ANSI_1251"),
       1, 1},
      {"text after a non-breaking space code", Drawing("AC1021", MText({"OPEN\\~SOURCE"})), 2, 1},
      {"texts without a letter are not offered", Drawing("AC1015", Text("12.5") + Text("-")), 0, 0},
      // A single-line text knows no formatting codes: its backslashes, braces and bars are text.
      {"a path in a single-line text", Drawing("AC1015", Text("See C:\\data\\plan.dwg here")), 6,
       1},
      {"braces and a bar of a single-line text", Drawing("AC1015", Text("Use {braces} A|B 50%")), 4,
       1},
      {"a sentence the drafter broke is one unit, the next sentence another",
       Drawing("AC1021", MText({"Dimensions not shown\\Pare to scale.\\PSee note 2."})), 8, 2},
      {"a bar outside a font code of a paragraph text",
       Drawing("AC1021", MText({"{\\fArial|b1;Left|right side}"})), 3, 1},
  };
  // With numbers ignored, "See C:\data\plan.dwg here" splits at the backslashes, colon and points
  // into See, C, data, plan, dwg and here: six words. In "Use {braces} A|B 50%" the 50 holds a
  // digit, leaving four. An empty not_counted means the drawing was read.
  for (const auto& r : rows) {
    DrawingCount row = CountOne(r.drawing);
    EXPECT_EQ(row.words, r.words) << r.name;
    EXPECT_EQ(row.segments, r.segments) << r.name;
    EXPECT_EQ(row.not_counted, "") << r.name;
  }
}

TEST(CountWords, DrawingThatCannotBeCountedIsLoggedAndTheRunGoesOn) {
  TempDir dir;
  WriteBytes(dir / "good.dxf", Drawing("AC1015", Text("Main Hall") + Text("Kitchen")));
  // Each drawing here from empty.dxf to escape.dxf fails for a different cause: empty, binary, not
  // a DXF, lone CR line ends, absent from disk (missing.dxf is never written), and a malformed
  // escape.
  WriteBytes(dir / "empty.dxf", "");
  // The length is given because the bytes hold a NUL, which would otherwise end the string.
  WriteBytes(dir / "binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1A\0", 22));
  WriteBytes(dir / "notes.dxf", "Plan notes: the drawing follows by mail.\r\n");
  std::string lone_cr = Drawing("AC1015", Text("Main Hall"));
  // Erases the LF of each CRLF, leaving a lone CR. Each search starts again from the front, which
  // finds the next pair because none remain before it.
  for (std::size_t at; (at = lone_cr.find("\r\n")) != std::string::npos;) lone_cr.erase(at + 1, 1);
  WriteBytes(dir / "mac.dxf", lone_cr);
  // Twelve segments (one dot) before a malformed escape.
  std::vector<std::string> escape;
  for (int i = 0; i < 12; ++i) escape = escape + Text("alpha beta");
  escape = escape + Text("bad \\U+00G1");
  const std::string escape_drawing = Drawing("AC1015", escape);
  WriteBytes(dir / "escape.dxf", escape_drawing);
  WriteBytes(dir / "last.dxf", Drawing("AC1015", Text("alpha beta") + Text("gamma")));
  // Entries in the folder before the run, so any file the run creates would show.
  const auto before = std::distance(std::filesystem::directory_iterator(dir.str()), {});

  RecordingHost host = CountingHost();
  CountReport report;
  RunResult result = CountWords(host,
                                {dir.str(),
                                 {"good.dxf", "empty.dxf", "binary.dxf", "notes.dxf", "mac.dxf",
                                  "missing.dxf", "escape.dxf", "last.dxf"}},
                                {"en", &report});

  // The line of the bad value: lines before its last occurrence, plus one.
  const std::size_t at = escape_drawing.find("bad \\U+00G1");
  const std::string bad_line =
      std::to_string(std::count(escape_drawing.begin(), escape_drawing.begin() + at, '\n') + 1);
  // Counted drawings show their count, the others their cause after any dots written.
  const std::vector<std::pair<std::string, bool>> lines = {
      {(dir / "good.dxf") + "   -   Word count: 3", true},
      {(dir / "empty.dxf") + "   -   Not counted: ", false},
      {(dir / "binary.dxf") + "   -   Not counted: ", false},
      {(dir / "notes.dxf") + "   -   Not counted: The file is not a DXF drawing", false},
      {(dir / "mac.dxf") + "   -   Not counted: The file's lines end with a lone CR", false},
      {(dir / "missing.dxf") + "   -   Not counted: ", false},
      {(dir / "escape.dxf") + ".   -   Not counted: ", false},
      {(dir / "last.dxf") + "   -   Word count: 3", true},
  };
  // Skips the header line. Each expected line is then read up to its own CRLF.
  std::size_t pos = host.log.find("\r\n") + 2;
  for (const auto& [start, whole] : lines) {
    const std::size_t end = host.log.find("\r\n", pos);
    const std::string line = host.log.substr(pos, end - pos);
    // Counted drawings must match exactly. For the others only the prefix is fixed, and the cause
    // after it just has to be non-empty.
    if (whole) {
      EXPECT_EQ(line, start);
    } else {
      EXPECT_EQ(line.substr(0, start.size()), start);
      EXPECT_GT(line.size(), start.size()) << "no cause: " << line;
    }
    // Moves past the CRLF to the start of the next line.
    pos = end + 2;
  }
  EXPECT_NE(host.log.find("\\U+00G1\" in the text (line " + bad_line + ")\r\n"), std::string::npos)
      << host.log;
  // Only good.dxf and last.dxf were counted, at 3 words each, giving the total of 6.
  EXPECT_EQ(host.log.substr(pos), "Total Word count: 6\r\n8 drawings: 2 counted, 6 failed\r\n");
  EXPECT_EQ(host.events.back(), "show close");
  // One box at the end names the drawings that failed, in the order they ran, each with its
  // cause.
  ASSERT_EQ(host.boxes.size(), 1u);
  const std::string& box = host.boxes[0].text;
  // The box opens with the failed and selected counts on a line of their own.
  EXPECT_EQ(box.substr(0, box.find("\r\n")), "6 of 8 drawings failed:");
  std::size_t named = 0;
  for (const char* failed :
       {"empty.dxf", "binary.dxf", "notes.dxf", "mac.dxf", "missing.dxf", "escape.dxf"}) {
    // Each failed path stands on its own line with its cause indented below it. Searching from the
    // last hit makes the order part of the check.
    const std::size_t at = box.find("\r\n" + (dir / failed) + "\r\n    ", named);
    EXPECT_NE(at, std::string::npos) << failed;
    named = at;
  }
  EXPECT_EQ(box.find("good.dxf"), std::string::npos);
  EXPECT_NE(box.find("The file is not a DXF drawing"), std::string::npos);
  EXPECT_TRUE(result.failed);
  // processed counts the drawings that were counted, not those attempted.
  EXPECT_EQ(result.processed, 2);
  // Nothing is created, not even the missing drawing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.str()), {}), before);

  // Every selected drawing gets a row, even the missing one, and the failed rows carry zero
  // figures.
  ASSERT_EQ(report.drawings.size(), 8u);
  for (std::size_t i : {1, 2, 3, 4, 5, 6}) {
    EXPECT_NE(report.drawings[i].not_counted, "") << i;
    EXPECT_EQ(report.drawings[i].segments, 0) << i;
    EXPECT_EQ(report.drawings[i].words, 0) << i;
  }
  // The texts of the drawing that was not counted are no repetitions for the next one.
  EXPECT_EQ(report.drawings[7].repeated_segments, 0);
  EXPECT_EQ(report.total.words, 6);
  // good.dxf and last.dxf hold two texts each, so the total has 4 segments.
  EXPECT_EQ(report.total.segments, 4);
}

// With a single failure the box leads with the cause and names the path, and the log ends at the
// total with no summary line.
TEST(CountWords, OneDrawingThatCannotBeCountedIsToldInItsBox) {
  TempDir dir;
  WriteBytes(dir / "notes.dxf", "Plan notes: the drawing follows by mail.\r\n");
  RecordingHost host = CountingHost();
  RunResult result = CountWords(host, {dir.str(), {"notes.dxf"}}, {"en"});
  EXPECT_FALSE(result.ok());
  EXPECT_NE(host.log.find("   -   Not counted: The file is not a DXF drawing"), std::string::npos);
  EXPECT_TRUE(host.log.ends_with("\r\nTotal Word count: 0\r\n")) << host.log;  // no summary
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_TRUE(host.boxes[0].text.starts_with("The file is not a DXF drawing"))
      << host.boxes[0].text;
  EXPECT_NE(host.boxes[0].text.find(dir / "notes.dxf"), std::string::npos);
}

// Cancel while the second of three drawings is read: the first keeps its count, the second
// adds nothing to the report, the third is not started.
TEST(CountWords, CancelKeepsTheDrawingsCountedSoFar) {
  TempDir dir;
  std::vector<std::string> many;
  // 5000 texts in each drawing, so reading one spans more than a single host call.
  for (int i = 0; i < 5000; ++i) many = many + Text("word " + std::to_string(i));
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"})
    WriteBytes(dir / name, Drawing("AC1015", many));
  RecordingHost host = CountingHost();
  // Together with cancel_call, cancel_at = 2 stops the run inside the second drawing, as the
  // progress ending at 2/3 shows.
  host.cancel_at = 2;
  host.cancel_call = 2;  // the first call inside the drawing, not the one that starts it
  CountReport report;
  RunResult result = CountWords(host, {dir.str(), {"a.dxf", "b.dxf", "c.dxf"}}, {"en", &report});
  EXPECT_TRUE(result.cancelled);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(host.progress, (std::vector<std::string>{"1/3", "2/3"}));
  // The cancelled drawing adds no row at all, not even a zero one, so the total is the first
  // drawing's alone.
  ASSERT_EQ(report.drawings.size(), 1u);
  EXPECT_EQ(report.drawings[0].path, dir / "a.dxf");
  EXPECT_EQ(report.total.words, report.drawings[0].words);
  // The cancelled drawing is named by its full path, and the one not started by its bare name.
  EXPECT_NE(host.log.find("Cancelled: " + (dir / "b.dxf") +
                          " was not counted.\r\n"
                          "Not started: c.dxf\r\n"),
            std::string::npos)
      << host.log;
  EXPECT_TRUE(host.log.ends_with("3 drawings: 1 counted, 2 not done (cancelled)\r\n")) << host.log;
  // A cancel shows no box.
  EXPECT_TRUE(host.boxes.empty());
}

// Repetitions across the whole run: each row counts two drawings (words with digits counted,
// so that a unit left out would show).
TEST(CountWords, RepeatedUnits) {
  struct Row {
    const char* name;
    std::vector<std::string> first, second;
    std::int64_t segments, unique_segments, unique_words, repeated_words;
  } rows[] = {
      {"same text in two drawings", Text("Drawn by"), Text("Drawn by"), 2, 1, 2, 2},
      {"same text twice in one drawing", Text("Drawn by") + Text("Drawn by"), {}, 2, 1, 2, 2},
      {"differing only in formatting codes", MText({"{\\fArial|b1;Drawn}\\L by"}), Text("Drawn by"),
       2, 1, 2, 2},
      {"differing only in white space", Text(" Drawn \t by"), MText({"Drawn by  "}), 2, 1, 2, 2},
      {"differing in case", Text("Drawn by"), Text("DRAWN BY"), 2, 2, 4, 0},
      {"texts without a letter are neither counted nor repeated", Text("12.5") + Text("12.5"),
       Text("- 3"), 0, 0, 0, 0},
  };
  // Each row runs two drawings in a fresh folder. "Drawn by" twice in one drawing gives 2
  // segments, 1 unique: the first occurrence's 2 words are unique and the second's 2 are repeated.
  // Case differences make both occurrences unique, so 4 unique and 0 repeated.
  for (const auto& r : rows) {
    TempDir dir;
    WriteBytes(dir / "a.dxf", Drawing("AC1021", r.first));
    WriteBytes(dir / "b.dxf", Drawing("AC1021", r.second));
    RecordingHost host = CountingHost();
    // Digits counted here, so "12.5" and "- 3" would add words if letterless texts were not left
    // out.
    host.flags[Flag::kNumbers] = false;
    CountReport report;
    CountWords(host, {dir.str(), {"a.dxf", "b.dxf"}}, {"en", &report});
    const DrawingCount& t = report.total;
    EXPECT_EQ(t.segments, r.segments) << r.name;
    EXPECT_EQ(t.unique_segments, r.unique_segments) << r.name;
    // Every segment is either unique or repeated, and every word likewise.
    EXPECT_EQ(t.repeated_segments, r.segments - r.unique_segments) << r.name;
    EXPECT_EQ(t.unique_words, r.unique_words) << r.name;
    EXPECT_EQ(t.repeated_words, r.repeated_words) << r.name;
    EXPECT_EQ(t.words, r.unique_words + r.repeated_words) << r.name;
  }
}

// Runs given the same report find repetitions across them, as the command line's drawings of
// several folders do.
TEST(CountWords, ReportCarriesOverToTheNextRun) {
  TempDir dir;
  WriteBytes(dir / "a.dxf", Drawing("AC1021", Text("Drawn by")));
  RecordingHost host = CountingHost();
  CountReport report;
  // The same settings, and so the same report, serve both runs, with repetitions weighted at 50.
  CountSettings settings{"en", &report, 50};
  CountWords(host, {dir.str(), {"a.dxf"}}, settings);
  CountWords(host, {dir.str(), {"a.dxf", "missing.dxf"}}, settings);
  // Three rows: a.dxf from each run, plus the missing drawing.
  EXPECT_EQ(report.drawings.size(), 3u);
  EXPECT_EQ(report.total.repeated_segments, 1);
  // The second a.dxf repeats the first's 2 words, so 2 unique plus 2 at 50 % make 3 words, that is
  // 300 hundredths.
  EXPECT_EQ(report.total.WeightedHundredths(report.repetition_weight), 300);
  EXPECT_EQ(report.CountedLabel(), "2 of 3 drawings counted");
}

TEST(CountWords, ReportAsCsvJsonAndHtml) {
  TempDir dir;
  // In a,1.dxf, "Main Hall" is repeated by the second text and by the joined paragraph chunks,
  // giving 4 segments (2 unique, 2 repeated) and 8 words, 4 of them repeated.
  WriteBytes(dir / "a,1.dxf", Drawing("AC1021", Text("Main Hall") + Text("Main Hall") +
                                                    MText({"Fire exit\\PMain ", "Hall"})));
  WriteBytes(dir / "R&D <b>.dxf",
             Drawing("AC1021", Text("Main Hall") + Text("Kitchen 2") +
                                   Text("\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80")));
  WriteBytes(dir / "c.dxf", "");
  RecordingHost host = CountingHost();
  CountReport report;
  CountWords(host, {dir.str(), {"a,1.dxf", "R&D <b>.dxf", "c.dxf"}}, {"en", &report});
  // A fixed date, so the files can be compared byte for byte.
  report.date = "2026-01-02 03:04";

  // The format follows the file's extension, and the upper-case JSON below is still written as
  // JSON.
  WriteCountReport(report, dir / "report.csv");
  // The path holding a comma is quoted and the others are not. Weighted words use the default
  // weight of 30: 4 + 4 × 0.3 = 5.2, 3 + 2 × 0.3 = 3.6, and in total 7 + 6 × 0.3 = 8.8. The "2" of
  // "Kitchen 2" is the one number word, shown apart.
  EXPECT_EQ(ReadBytes(dir / "report.csv"),
            "path,segments,words,characters,repeated,not_counted,cjk_characters,"
            "characters_with_spaces,unique_segments,repeated_segments,unique_words,"
            "repeated_words,weighted_words,number_words,number_words_in_words\r\n"
            "\"" +
                (dir / "a,1.dxf") + "\",4,8,32,2,,0,36,2,2,4,4,5.2,0,no\r\n" +
                (dir / "R&D <b>.dxf") + ",3,5,19,1,,2,22,2,1,3,2,3.6,1,no\r\n" + (dir / "c.dxf") +
                ",0,0,0,0,The file is empty,0,0,0,0,0,0,0,0,no\r\n"
                "Total,7,13,51,3,,2,58,4,3,7,6,8.8,1,no\r\n");

  WriteCountReport(report, dir / "report.JSON");
  auto figures = [](const char* numbers) { return std::string(numbers); };
  EXPECT_EQ(
      ReadBytes(dir / "report.JSON"),
      "{\n  \"date\": \"2026-01-02 03:04\",\n  \"repetition_weight\": 30,\n"
      "  \"options\": {\"mtext\": true, \"dtext\": true, \"other\": false, "
      "\"annotations\": true, \"count_numbers\": false},\n"
      "  \"number_words_in_words\": false,\n"
      "  \"drawings_counted\": 2,\n  \"drawings_selected\": 3,\n"
      "  \"drawings\": [\n"
      "    {\"path\": \"" +
          (dir / "a,1.dxf") + "\", " +
          figures("\"segments\": 4, \"words\": 8, \"cjk_characters\": 0, \"characters\": 32, "
                  "\"repeated\": 2, \"characters_with_spaces\": 36, \"unique_segments\": 2, "
                  "\"repeated_segments\": 2, \"unique_words\": 4, \"repeated_words\": 4, "
                  "\"weighted_words\": 5.2, \"number_words\": 0},\n") +
          "    {\"path\": \"" + (dir / "R&D <b>.dxf") + "\", " +
          figures("\"segments\": 3, \"words\": 5, \"cjk_characters\": 2, \"characters\": 19, "
                  "\"repeated\": 1, \"characters_with_spaces\": 22, \"unique_segments\": 2, "
                  "\"repeated_segments\": 1, \"unique_words\": 3, \"repeated_words\": 2, "
                  "\"weighted_words\": 3.6, \"number_words\": 1},\n") +
          "    {\"path\": \"" + (dir / "c.dxf") + "\", " +
          figures("\"segments\": 0, \"words\": 0, \"cjk_characters\": 0, \"characters\": 0, "
                  "\"repeated\": 0, \"characters_with_spaces\": 0, \"unique_segments\": 0, "
                  "\"repeated_segments\": 0, \"unique_words\": 0, \"repeated_words\": 0, "
                  "\"weighted_words\": 0, \"number_words\": 0, "
                  "\"not_counted\": \"The file is empty\"}\n") +
          "  ],\n  \"total\": {" +
          figures("\"segments\": 7, \"words\": 13, \"cjk_characters\": 2, \"characters\": 51, "
                  "\"repeated\": 3, \"characters_with_spaces\": 58, \"unique_segments\": 4, "
                  "\"repeated_segments\": 3, \"unique_words\": 7, \"repeated_words\": 6, "
                  "\"weighted_words\": 8.8, \"number_words\": 1}\n}\n"));

  // The page: its header, a row per drawing under the shared folder, the total, the drawing
  // that was not counted listed with its cause, and every name escaped.
  WriteCountReport(report, dir / "report.html");
  const std::string page = ReadBytes(dir / "report.html");
  for (const std::string& part : {
           std::string("<td>Date</td><td>2026-01-02 03:04</td>"),
           "<td>Folder</td><td>" + dir.str() + "/</td>",
           std::string("<td>Drawings</td><td>2 of 3 drawings counted</td>"),
           std::string("weighted at 30&nbsp;%"),
           std::string("<td>Words with digits</td><td>not in the word total, shown apart under "
                       "With digits"),
           std::string("<th class=\"\">With digits</th>"),
           std::string("<tr><td>R&amp;D &lt;b&gt;.dxf</td><td class=\"n\">3</td>"),
           std::string("<td class=\"n strong\">8.8</td>"),
           std::string("<td>Total: 2 of 3 drawings counted</td>"),
           "<li>" + (dir / "c.dxf") + ": The file is empty</li>",
       })
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // The markup in the drawing's name appears only escaped.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// The words of the units to translate in the XLIFF file that extraction writes: Palabras over
// the text runs of each unit's source, units without a letter (translate="no") left out.
struct Extracted {
  // ok records whether extraction succeeded, and the figures stay zero when it did not.
  std::int64_t words = 0, segments = 0;
  bool ok = false;
};

class XliffHost : public RecordingHost {
 public:
  // Giving a format is what makes ExtractText write an XLIFF file here.
  const XliffFormat* Xliff() override { return &xliff::Format(); }
};

Extracted ExtractAndCount(const std::string& folder, const std::string& name,
                          const std::map<Flag, bool>& flags) {
  XliffHost host;
  // Digits are ignored unless the option set turns them on, and XLIFF output is forced after the
  // option set so that no set can turn it off.
  host.flags[Flag::kNumbers] = true;
  for (auto [flag, on] : flags) host.flags[flag] = on;
  host.flags[Flag::kXliff] = true;
  Extracted e;
  e.ok = ExtractText(host, {folder, {name}}).ok();
  if (!e.ok) return e;
  // The XLIFF file sits beside the drawing under its name minus the four-character extension, so
  // floor.dxf gives floor-trans1.xlf.
  xliff::Reader reader(folder + "/" + name.substr(0, name.size() - 4) + "-trans1.xlf");
  xliff::UnitContent unit;
  while (reader.NextContent(unit)) {
    if (!xliff::HasLetter(unit.source)) continue;
    ++e.segments;
    // Only text inlines are counted, so codes between the runs add no words.
    for (const xliff::Inline& part : unit.source)
      if (part.kind == xliff::Inline::kText) e.words += Palabras(part.text, host);
  }
  return e;
}

DrawingCount Counted(const std::string& folder, const std::string& name,
                     const std::map<Flag, bool>& flags) {
  // Built with the same option set as the extraction, so the two counts are comparable.
  RecordingHost host = CountingHost();
  for (auto [flag, on] : flags) host.flags[flag] = on;
  CountReport report;
  CountWords(host, {folder, {name}}, {"en", &report});
  return report.drawings.at(0);
}

// The defaults, then other objects on, then single-line text off with digits counted, and finally
// paragraph text off with coordinates on.
const std::map<Flag, bool> kOptionSets[] = {
    {},
    {{Flag::kOthers, true}},
    {{Flag::kDText, false}, {Flag::kNumbers, false}},
    {{Flag::kMText, false}, {Flag::kCoordinates, true}},
};

TEST(CountWords, EqualsTheUnitsOfTheExtractedXliffFile) {
  std::vector<std::string> attrib = {"  0", "ATTRIB",  "100", "AcDbEntity",    "100", "AcDbText",
                                     "  1", "Room 12", "100", "AcDbAttribute", "  2", "TAG"};
  std::vector<std::string> dimension = {"  0", "DIMENSION",     "100", "AcDbEntity",
                                        "100", "AcDbDimension", "  1", "Typ. 4 places",
                                        "  3", "Standard"};
  std::vector<std::string> release12 = {"  0", "TEXT",    "  8",    "0",      " 10",
                                        "1.0", "  1",     "Door A", "  0",    "ATTDEF",
                                        "  3", "Prompt?", "  1",    "Value 3"};
  std::vector<std::string> bare = {"0",   "TEXT",     "100", "AcDbEntity",
                                   "100", "AcDbText", "1",   "bare codes here"};
  struct Row {
    const char* name;
    std::string drawing;
  } rows[] = {
      {"texts, attributes and paragraph texts",
       Drawing("AC1015", Text("A|B C") + attrib + MText({"{\\fArial;Gen", "eral}\\PAll mm."}))},
      {"dimension overrides", Drawing("AC1021", dimension + Text("x \\U+00E9t\\U+00E9"))},
      {"release 12 without subclass markers", Drawing("AC1009", release12)},
      {"group codes without padding", Drawing("AC1015", bare)},
      {"Cyrillic code page", Drawing("AC1018", Text("\xCF\xEE\xEB 2"), "ANSI_1251")},
  };
  // Each drawing is checked under every option set, written again into a fresh folder each time.
  for (const auto& r : rows) {
    for (const auto& flags : kOptionSets) {
      TempDir dir;
      WriteBytes(dir / "floor.dxf", r.drawing);
      DrawingCount counted = Counted(dir.str(), "floor.dxf", flags);
      Extracted extracted = ExtractAndCount(dir.str(), "floor.dxf", flags);
      ASSERT_TRUE(extracted.ok) << r.name;
      EXPECT_EQ(counted.words, extracted.words) << r.name;
      EXPECT_EQ(counted.segments, extracted.segments) << r.name;
    }
  }
}

// Every text drawing of the shared corpus, copied aside because extraction writes beside it.
TEST(CountWords, EqualsTheUnitsOfTheExtractedXliffFileOnTheCorpus) {
  // The corpus folder is set at build time, and the test is skipped when it is absent.
  const std::filesystem::path corpus = VERBADRAFT_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".dxf") continue;
    TempDir dir;
    std::filesystem::copy_file(entry.path(), dir / "drawing.dxf");
    for (const auto& flags : {kOptionSets[0], kOptionSets[1]}) {
      DrawingCount counted = Counted(dir.str(), "drawing.dxf", flags);
      Extracted extracted = ExtractAndCount(dir.str(), "drawing.dxf", flags);
      // A drawing that fails to count must also fail to extract, and the other way round.
      EXPECT_EQ(counted.not_counted.empty(), extracted.ok) << entry.path();
      EXPECT_EQ(counted.words, extracted.words) << entry.path();
      EXPECT_EQ(counted.segments, extracted.segments) << entry.path();
      compared += extracted.ok;
    }
  }
  // At least one extraction must have succeeded, so a corpus where everything fails cannot pass.
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace verbadraft

// Runs over several files: each file's outcome is its own, a missing translation keeps the
// drawing's text, and Cancel keeps what was finished and touches nothing else.
#include "roundtrip/batch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "roundtrip/drawings.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft {
namespace {

using testing::Drawing;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::TempDir;
using testing::Text;
using testing::WriteBytes;
using testing::WriteUtf16;
using testing::operator+;

// A TEXT entity with its handle.
std::vector<std::string> HandledText(const std::string& handle, const std::string& value) {
  return {"  0", "TEXT", "  5", handle,     "100", "AcDbEntity",
          "  8", "0",    "100", "AcDbText", "  1", value};
}

std::map<std::string, std::string> Files(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.str()))
    files[e.path().filename().string()] = ReadBytes(e.path().string());
  return files;
}

TEST(MissingTranslation, KeepsTheDrawingsTextAndIsReported) {
  const std::string drawing =
      Drawing("AC1015", HandledText("2A", "Hall") + HandledText("2B", "Kitchen") +
                            HandledText("2C", "Garage"));
  struct Row {
    const char* name;
    std::string trans1;
    std::string changed_drawing;  // the drawing as it is at the rebuild; empty: unchanged
    std::vector<std::string> texts;
    std::string note;
  } rows[] = {
      {"an identifier line and its text dropped by a CAT tool",
       "##000001##\r\nSala\r\n##000003##\r\nGaraje\r\n",
       "",
       {"Sala", "Kitchen", "Garaje"},
       "Missing translation ##000002## (handle 2B): no translation; the source text was kept"},
      {"the file ends on an identifier line",
       "##000001##\r\nSala\r\n##000002##\r\nCocina\r\n##000003##\r\n",
       "",
       {"Sala", "Cocina", "Garage"},
       "Missing translation ##000003## (handle 2C): no translation; the source text was kept"},
      // A drawing changed since the extraction no longer gives the template's lines: none of
      // its texts is taken, the handle still comes from the template.
      {"the drawing changed since",
       "##000001##\r\nSala\r\n##000003##\r\nGaraje\r\n",
       Drawing("AC1015", HandledText("2A", "Hall") + HandledText("2B", "Kitchen") +
                             HandledText("2D", "Porch") + HandledText("2C", "Garage")),
       {"Sala", "", "Garaje"},
       "Missing translation ##000002## (handle 2B): no translation, and no source text (the "
       "drawing "},
  };
  for (const auto& r : rows) {
    TempDir dir;
    WriteBytes(dir / "floor.dxf", drawing);
    RecordingHost quiet;
    ASSERT_TRUE(ExtractText(quiet, {dir.str(), {"floor.dxf"}}).ok());
    WriteUtf16(dir / "floor-trans1.txt", r.trans1);
    if (!r.changed_drawing.empty()) WriteBytes(dir / "floor.dxf", r.changed_drawing);
    RecordingHost host;
    const RunResult result = ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
    EXPECT_FALSE(result.ok()) << r.name;
    EXPECT_EQ(result.identifier_errors, 1) << r.name;
    const std::string rebuilt = ReadBytes(dir / "floor-trans.dxf");
    std::vector<std::string> texts;
    for (std::size_t at = 0; (at = rebuilt.find("AcDbText\r\n  1\r\n", at)) != std::string::npos;) {
      at += 15;
      texts.push_back(rebuilt.substr(at, rebuilt.find("\r\n", at) - at));
    }
    EXPECT_EQ(texts, r.texts) << r.name;
    EXPECT_NE(host.notes.find(r.note), std::string::npos) << r.name << ": " << host.notes;
    EXPECT_TRUE(host.log.ends_with("DXF File created with 1 problem.\r\n\r\n")) << r.name;
    ASSERT_EQ(host.boxes.size(), 1u) << r.name;
    EXPECT_EQ(host.boxes[0].text, dir / "floor-trans.dxf was created with 1 problem; see the log.")
        << r.name;
  }
}

TEST(Batch, RebuildGoesOnPastAFileThatFails) {
  TempDir dir;
  for (const char* name : {"a", "b", "c"}) {
    WriteBytes(dir / (std::string(name) + ".dxf"), Drawing("AC1015", HandledText("2A", name)));
    RecordingHost quiet;
    ExtractText(quiet, {dir.str(), {std::string(name) + ".dxf"}});
  }
  std::filesystem::remove(dir / "a-trans2.txt");
  RecordingHost host;
  const RunResult result =
      ReconstructDxf(host, {dir.str(), {"a-trans1.txt", "b-trans1.txt", "c-trans1.txt"}});
  EXPECT_EQ(result.processed, 2);
  EXPECT_EQ(result.failures, 1);
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "a-trans.dxf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b-trans.dxf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "c-trans.dxf"));
  EXPECT_TRUE(host.log.ends_with("3 translation files: 2 rebuilt, 1 failed\r\n")) << host.log;
  EXPECT_EQ(host.progress, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "1 of 3 translation files failed:\r\n" + dir / "a-trans1.txt" +
                                    "\r\n    The file does not exist (" + dir / "a-trans2.txt" +
                                    ")");
}

// In the list of the files that failed, each is named once: a cause that names the same file
// keeps only its line there; the log keeps the whole message.
TEST(Batch, FailureListNamesEachFileOnce) {
  TempDir dir;
  WriteBytes(dir / "a.dxf", Drawing("AC1015", Text("bad \\U+ZZZZ")));
  WriteBytes(dir / "b.dxf", Drawing("AC1015", Text("good")));
  RecordingHost host;
  ExtractText(host, {dir.str(), {"a.dxf", "b.dxf"}});
  ASSERT_EQ(host.boxes.size(), 1u);
  const std::string& box = host.boxes[0].text;
  EXPECT_TRUE(box.starts_with("1 of 2 drawings failed:\r\n" + dir / "a.dxf" + "\r\n    Malformed"))
      << box;
  EXPECT_EQ(box.find(dir / "a.dxf"), box.rfind(dir / "a.dxf")) << box;
  EXPECT_TRUE(box.ends_with(" (line 36)")) << box;
  EXPECT_NE(host.notes.find(dir / "a.dxf, line 36)"), std::string::npos) << host.notes;
}

// Cancel in the second of three files, halfway through it: the first stays finished, the
// second's previous files are untouched and its temporary files gone, the third not started.
TEST(Batch, CancelKeepsWhatWasFinishedAndTouchesNothingElse) {
  std::vector<std::string> many;
  for (int i = 0; i < 800; ++i) many = many + HandledText(std::to_string(100 + i), "Door");
  struct Row {
    const char* name;
    bool extract;
    std::string summary;
  } rows[] = {
      {"extraction", true, "3 drawings: 1 extracted, 2 not done (cancelled)\r\n"},
      {"rebuild", false, "3 translation files: 1 rebuilt, 2 not done (cancelled)\r\n"},
  };
  for (const auto& r : rows) {
    TempDir dir;
    for (const char* name : {"a", "b", "c"}) {
      WriteBytes(dir / (std::string(name) + ".dxf"), Drawing("AC1015", many));
      RecordingHost quiet;
      ExtractText(quiet, {dir.str(), {std::string(name) + ".dxf"}});
      ReconstructDxf(quiet, {dir.str(), {std::string(name) + "-trans1.txt"}});
    }
    auto before = Files(dir);
    RecordingHost host;
    host.cancel_at = 2;
    host.cancel_call = 3;  // after the calls as the file starts and after its question
    const RunResult result =
        r.extract
            ? ExtractText(host, {dir.str(), {"a.dxf", "b.dxf", "c.dxf"}})
            : ReconstructDxf(host, {dir.str(), {"a-trans1.txt", "b-trans1.txt", "c-trans1.txt"}});
    EXPECT_TRUE(result.cancelled) << r.name;
    EXPECT_FALSE(result.ok()) << r.name;
    EXPECT_EQ(result.processed, 1) << r.name;
    auto after = Files(dir);
    // Only the first file's targets are new; nothing else differs, no temporary file stays.
    for (const char* made : {"a-trans.dxf", "a-trans1.txt", "a-trans2.txt"}) {
      after.erase(made);
      before.erase(made);
    }
    EXPECT_EQ(after, before) << r.name;
    EXPECT_EQ(host.progress, (std::vector<std::string>{"1/3", "2/3"})) << r.name;
    EXPECT_NE(host.notes.find("Cancelled: " + dir / (r.extract ? "b.dxf" : "b-trans1.txt") +
                              " was not finished; its files were left as they were.\r\n"
                              "Not started: " +
                              (r.extract ? "c.dxf" : "c-trans1.txt")),
              std::string::npos)
        << r.name << ": " << host.notes;
    EXPECT_TRUE(host.log.ends_with(r.summary)) << r.name << ": " << host.log;
    // The overwrite questions only: a cancelled run has no failure to show.
    for (const auto& box : host.boxes) EXPECT_TRUE(box.question) << r.name << ": " << box.text;
  }
}

// Yes to All and No to All answer the overwrite question for the files after it too.
TEST(Batch, YesToAllAndNoToAll) {
  struct Row {
    const char* name;
    std::vector<Answer> answers;
    int asked, processed;
    bool last_replaced;  // c's pair, which is never asked about
  } rows[] = {
      {"No to All at the first file", {Answer::kNoToAll}, 1, 0, false},
      {"Yes, then Yes to All", {Answer::kYes, Answer::kYesToAll}, 2, 3, true},
      {"No, then Yes to All", {Answer::kNo, Answer::kYesToAll}, 2, 2, true},
  };
  // Files worked on at once ask in turn, and an answer for all stands for those already begun.
  for (int jobs : {1, 2})
    for (const auto& r : rows) {
      SCOPED_TRACE(jobs);
      TempDir dir;
      for (const char* name : {"a", "b", "c"}) {
        WriteBytes(dir / (std::string(name) + ".dxf"), Drawing("AC1015", HandledText("2A", name)));
        WriteBytes(dir / (std::string(name) + "-trans2.txt"), "old");
      }
      RecordingHost host;
      host.SetJobs(jobs);
      host.overwrite_answers.assign(r.answers.begin(), r.answers.end());
      const RunResult result = ExtractText(host, {dir.str(), {"a.dxf", "b.dxf", "c.dxf"}});
      EXPECT_EQ(static_cast<int>(host.boxes.size()), r.asked) << r.name;
      for (const auto& box : host.boxes) EXPECT_TRUE(box.text.ends_with("[to all]")) << r.name;
      EXPECT_EQ(result.processed, r.processed) << r.name;
      EXPECT_EQ(result.skipped, 3 - r.processed) << r.name;
      EXPECT_EQ(ReadBytes(dir / "c-trans2.txt") != "old", r.last_replaced) << r.name;
    }
}

// A file whose overwrite question is answered beforehand (the host's answer for every question,
// or an earlier file's Yes to All) goes on while the files before it are still being worked on,
// instead of waiting for its turn to be asked; the questions are still put to the host in turn.
TEST(Batch, AnAnswerKnownBeforehandIsNotWaitedFor) {
  struct Row {
    const char* name;
    std::optional<bool> standing;
    std::vector<Answer> answers;
    std::vector<std::string> asked;
  } rows[] = {
      {"an answer for every question", true, {}, {"a exists", "b exists"}},
      {"Yes to All at the first file", std::nullopt, {Answer::kYesToAll}, {"a exists [to all]"}},
  };
  for (const auto& r : rows) {
    RecordingHost host;
    host.standing = r.standing;
    host.overwrite_answers.assign(r.answers.begin(), r.answers.end());
    host.SetJobs(2);
    RunResult result;
    const std::vector<std::string> names = {"a", "b"};
    Batch run(host, result, {"drawing", "drawings", "extracted"}, "", names);
    std::mutex mutex;
    std::condition_variable changed;
    bool b_answered = false, a_saw_b = false;
    run.ForEach(2, [&](Host&, Batch& batch, RunResult&, std::size_t i) {
      batch.Begin(names[i]);
      const bool yes = batch.Overwrite(names[i] + " exists", "");
      std::unique_lock lock(mutex);
      if (i == 0) {  // a is not done until b has its answer, or a long while has passed
        a_saw_b = changed.wait_for(lock, std::chrono::seconds(20), [&] { return b_answered; });
      } else {
        b_answered = yes;
        changed.notify_all();
      }
      lock.unlock();
      batch.Done();
      return true;
    });
    EXPECT_TRUE(a_saw_b) << r.name;
    std::vector<std::string> asked;
    for (const auto& box : host.boxes) asked.push_back(box.text);
    EXPECT_EQ(asked, r.asked) << r.name;
  }
}

// Files worked on at once: the drawings and pairs written are byte for byte those of a run that
// takes them one after the other, and so is the log, each file's lines together in the order of
// the names, a failure and an overwrite question among them.
TEST(Batch, FilesAtOnceGiveWhatOneAfterTheOtherGives) {
  auto run = [](int jobs) {
    TempDir dir;
    const std::vector<std::string> drawings = {"a.dxf", "b.dxf", "broken.dxf", "c.dxf", "d.dxf"};
    for (const std::string& name : drawings) {
      std::vector<std::string> texts;
      for (int i = 0; i < 50; ++i)
        texts = texts + HandledText(std::to_string(100 + i), name + " text " + std::to_string(i));
      WriteBytes(dir / name, name == "broken.dxf" ? "junk" : Drawing("AC1015", texts));
    }
    WriteBytes(dir / "c-trans2.txt", "old");  // asked about, and answered No
    RecordingHost host;
    host.SetJobs(jobs);
    host.answers = {false};
    const RunResult extracted = ExtractText(host, {dir.str(), drawings});
    const std::vector<std::string> pairs = {"a-trans1.txt", "b-trans1.txt", "missing-trans1.txt",
                                            "d-trans1.txt"};
    const RunResult rebuilt = ReconstructDxf(host, {dir.str(), pairs});
    std::map<std::string, std::string> files = Files(dir);
    files["(log)"] = host.log;
    files["(notes)"] = host.notes;
    files["(results)"] = std::to_string(extracted.processed) + " " +
                         std::to_string(extracted.failures) + " " +
                         std::to_string(extracted.skipped) + " " +
                         std::to_string(rebuilt.processed) + " " + std::to_string(rebuilt.failures);
    // The folder's name differs from run to run.
    for (auto& [name, text] : files)
      for (std::size_t at; (at = text.find(dir.str())) != std::string::npos;)
        text.replace(at, dir.str().size(), "DIR");
    return files;
  };
  const auto one_after_the_other = run(1);
  EXPECT_EQ(one_after_the_other.at("(results)"), "3 1 1 3 1");
  EXPECT_EQ(run(2), one_after_the_other);
  EXPECT_EQ(run(3), one_after_the_other);
}

// A Cancel stops every file being worked on; the files after the one it stopped are left as
// they were and told as not started, even where their work had begun: the folder and the end of
// the log are those of a run of one file after the other.
TEST(Batch, CancelStopsEveryFileWorkedOnAtOnce) {
  std::vector<std::string> many;
  for (int i = 0; i < 8000; ++i) {
    const std::vector<std::string> text = HandledText(std::to_string(100 + i), "Door");
    many.insert(many.end(), text.begin(), text.end());
  }
  auto run = [&](int jobs, int cancel_at) {
    TempDir dir;
    for (const char* name : {"a", "b", "c"})
      WriteBytes(dir / (std::string(name) + ".dxf"), Drawing("AC1015", many));
    const auto before = Files(dir);
    RecordingHost host;
    host.SetJobs(jobs);
    host.cancel_at = cancel_at;
    const RunResult result = ExtractText(host, {dir.str(), {"a.dxf", "b.dxf", "c.dxf"}});
    EXPECT_TRUE(result.cancelled);
    auto files = Files(dir);
    for (const auto& [name, bytes] : before) EXPECT_EQ(files[name], bytes) << name;
    std::string log = host.log;
    for (std::size_t at; (at = log.find(dir.str())) != std::string::npos;)
      log.replace(at, dir.str().size(), "DIR");
    // The file stopped may have got further before it saw the Cancel: the log from its stop on.
    log.erase(0, log.find("Cancelled: "));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return std::pair{log, names};
  };
  for (int cancel_at : {1, 2}) {
    SCOPED_TRACE(cancel_at);
    const auto one_after_the_other = run(1, cancel_at);
    EXPECT_NE(one_after_the_other.first.find("c.dxf\r\n\r\n3 drawings"), std::string::npos);
    EXPECT_EQ(run(2, cancel_at), one_after_the_other);
  }
}

}  // namespace
}  // namespace verbadraft

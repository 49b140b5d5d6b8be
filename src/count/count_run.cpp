#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "codec/error.h"
#include "count/analysis.h"
#include "count/count.h"
#include "count/number_format.h"
#include "roundtrip/batch.h"
#include "roundtrip/names.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

// Reads the drawing as extraction does: what extraction refuses cannot be counted either.
void CountOne(Host& host, Batch& batch, const std::string& drawing, DrawingCount& row,
              DrawingTexts* seen, const CountSettings& settings) {
  RefuseNonTextDrawing(drawing);
  std::optional<ByteLineReader> in;
  in.emplace(drawing);
  const DrawingHeader header = ScanHeader(*in);
  in.emplace(drawing);
  CountTally tally(host, row, seen, header.ansi.get());
  tally.QuoteAgainst(settings.earlier, settings.band_weights);
  std::error_code ec;
  const auto size = std::filesystem::file_size(PathOf(drawing), ec);
  Batch::ProgressSink progress(batch, tally, *in, ec ? 0 : size);
  MainScan(*in, header, host, progress);
}

// The log line already names the drawing; the cause keeps the line it concerns.
std::string CauseOf(const std::exception& e, const std::string& drawing) {
  const auto* error = dynamic_cast<const Error*>(&e);
  if (error == nullptr) return e.what();
  if (!error->file().empty() && error->file() != drawing) return error->Describe();
  std::string cause = error->cause();
  if (error->line() != 0) cause += " (line " + std::to_string(error->line()) + ")";
  return cause;
}

// The local time as a report's header shows it.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  const std::tm* local = std::localtime(&now);
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local) == 0) return {};
  return text;
}

}  // namespace

void DrawingCount::Add(const DrawingCount& other) {
  segments += other.segments;
  words += other.words;
  characters += other.characters;
  characters_with_spaces += other.characters_with_spaces;
  cjk_characters += other.cjk_characters;
  number_words += other.number_words;
  unique_segments += other.unique_segments;
  repeated_segments += other.repeated_segments;
  unique_words += other.unique_words;
  repeated_words += other.repeated_words;
  banded = banded || other.banded;
  for (std::size_t b = 0; b < kBands; ++b) band_words[b] += other.band_words[b];
  band_hundredths += other.band_hundredths;
}

std::int64_t CountReport::counted() const {
  std::int64_t n = 0;
  for (const DrawingCount& d : drawings) n += d.not_counted.empty();
  return n;
}

std::string CountReport::CountedLabel() const {
  return std::to_string(counted()) + " of " + std::to_string(drawings.size()) +
         (drawings.size() == 1 ? " drawing counted" : " drawings counted");
}

RunResult CountWords(Host& host, const FileSelection& selection, const CountSettings& settings) {
  const CountFormat format(settings.locale);
  CountReport* const report = settings.report;
  SeenTexts* seen = nullptr;
  if (report != nullptr) {
    // The first run of a report sets its header; later ones add their drawings to it.
    if (report->seen == nullptr) {
      report->seen = std::make_shared<SeenTexts>();
      report->total.path = "Total";
      report->date = Now();
      report->locale = settings.locale;
      report->repetition_weight = settings.repetition_weight;
      report->banded = settings.earlier != nullptr;
      report->band_weights = settings.band_weights;
      report->total.banded = report->banded;
      report->options = {host.Option(Flag::kMText), host.Option(Flag::kDText),
                         host.Option(Flag::kOthers), host.Option(Flag::kAnnotations),
                         host.Option(Flag::kNumbers)};
    }
    seen = report->seen.get();
  }

  RunResult result;
  std::int64_t total = 0;
  host.HideCloseButton();
  host.ShowStatus();
  host.StartLog("Counting Words Within Text From Files:\r\n");
  // Counting writes nothing, so nothing is ever held or left half done.
  Batch batch(host, result, {"drawing", "drawings", "counted", "was not counted"}, "",
              selection.names);
  // Each file has its own host, batch and result (the names hide the run's: a file that ran
  // beside others must not reach them). The quote analysis finds repetitions in the order of the
  // drawings: each drawing's units are told new or repeated within it as it is counted, and
  // against the drawings before it on the run's thread, in their order, where its count is added
  // up and its figures formatted.
  std::vector<DrawingCount> rows(selection.names.size());
  std::vector<std::unique_ptr<DrawingTexts>> texts(selection.names.size());
  enum Outcome : char { kCounted, kNotCounted, kStopped };
  std::vector<Outcome> outcomes(selection.names.size(), kCounted);
  batch.ForEach(
      host.Jobs(),
      [&](Host& host, Batch& batch, RunResult& result, std::size_t file) {
        result.selected = true;
        DrawingCount& row = rows[file];
        row.path = JoinPath(selection.folder, selection.names[file]);
        host.AppendLog(Shown(row.path));
        if (seen != nullptr) texts[file] = std::make_unique<DrawingTexts>();
        try {
          batch.Begin(Shown(row.path));
          CountOne(host, batch, row.path, row, texts[file].get(), settings);
          batch.Done();
        } catch (const RunCancelled&) {
          // The drawing stopped half way adds nothing to the report.
          texts[file].reset();
          host.AppendLog("\r\n");
          batch.Cancelled();
          outcomes[file] = kStopped;
          return false;
        } catch (const std::exception& e) {
          texts[file].reset();
          const std::string path = std::move(row.path);
          row = DrawingCount();
          row.path = path;
          row.not_counted = Shown(CauseOf(e, row.path));
          host.AppendLog("   -   Not counted: " + row.not_counted + "\r\n");
          batch.FailedAsLogged(e);
          outcomes[file] = kNotCounted;
        }
        return true;
      },
      [&](std::size_t file) {
        if (outcomes[file] == kStopped) return;
        DrawingCount row = std::move(rows[file]);
        rows[file] = DrawingCount();
        if (outcomes[file] == kCounted) {
          total += row.words;
          host.AppendLog("   -   Word count: " + format(row.words) + "\r\n");
        }
        if (texts[file] != nullptr) {
          texts[file]->Settle(*seen, row, settings.band_weights);
          texts[file].reset();
        }
        if (report != nullptr) {
          report->total.Add(row);
          report->drawings.push_back(std::move(row));
        }
      });
  host.AppendLog("Total Word count: " + format(total) + "\r\n");
  batch.Finish();
  host.ShowCloseButton();
  if (!result.selected) {
    host.HideStatus();
    host.MessageBox(kSelectFromLeftList, "", Icon::kNone);
  }
  return result;
}

}  // namespace verbadraft

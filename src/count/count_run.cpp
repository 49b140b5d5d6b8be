#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/uchar.h>

#include <memory>
#include <optional>
#include <unordered_set>

#include "codec/error.h"
#include "count/count.h"
#include "count/words.h"
#include "roundtrip/names.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

// Counts as the log shows them: the pattern "#,##0" with the locale's grouping separator (the
// locale's own pattern would leave 1234 ungrouped in Spanish).
class CountFormat {
 public:
  explicit CountFormat(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where =
        locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    auto symbols = std::make_unique<icu::DecimalFormatSymbols>(where, status);
    if (U_SUCCESS(status)) {
      format_ = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#,##0"),
                                                     symbols.release(), status);
    }
    if (U_FAILURE(status))
      throw Error("The number format of the locale \"" + locale + "\" cannot be made (" +
                  u_errorName(status) + ")");
  }

  std::string operator()(std::int64_t n) const {
    icu::UnicodeString text;
    format_->format(n, text);
    std::string s;
    text.toUTF8String(s);
    return s;
  }

 private:
  std::unique_ptr<icu::DecimalFormat> format_;
};

// The texts met so far in the run, one copy of each, to tell repeated segments. A drawing that
// could not be counted takes back the texts it brought, so that it adds nothing to the report.
class Repeats {
 public:
  // Whether an earlier segment had this text; remembers it if not.
  bool Seen(std::u16string_view text) {
    if (texts_.find(text) != texts_.end()) return true;
    added_.push_back(&*texts_.emplace(text).first);
    return false;
  }
  void Keep() { added_.clear(); }
  void Forget() {
    for (const std::u16string* text : added_) texts_.erase(texts_.find(*text));
    added_.clear();
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
      return std::hash<std::u16string_view>{}(s);
    }
  };
  std::unordered_set<std::u16string, Hash, std::equal_to<>> texts_;
  std::vector<const std::u16string*> added_;  // by the drawing being counted; nodes stay put
};

std::int64_t CharactersWithoutSpaces(std::u16string_view text) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    UChar32 c = text[i];
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
      c = U16_GET_SUPPLEMENTARY(c, text[++i]);
    if (!u_isUWhiteSpace(c)) ++n;
  }
  return n;
}

// Adds up the segments of one drawing as the main scan finds them; the trans2 side is skipped.
class WordTally : public ScanSink {
 public:
  WordTally(Host& host, DrawingCount& row, Repeats* repeats)
      : host_(host), row_(row), repeats_(repeats) {}

  bool WantsTrans2() const override { return false; }
  void Trans2Line(std::u16string_view) override {}

  void Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) override {
    row_.segments = id;
    if (id % 10 == 0) {
      host_.AppendLog(".");
      host_.RepaintStatus();
    }
    row_.words += Palabras(text, host_);
    if (repeats_ != nullptr) {
      row_.characters += CharactersWithoutSpaces(text);
      row_.cjk_characters += CjkCharacters(text);
      if (repeats_->Seen(text)) ++row_.repeated;
    }
  }

 private:
  Host& host_;
  DrawingCount& row_;
  Repeats* repeats_;
};

// Reads the drawing as extraction does: what extraction refuses cannot be counted either.
void CountOne(Host& host, const std::string& drawing, DrawingCount& row, Repeats* repeats) {
  RefuseNonTextDrawing(drawing);
  std::optional<ByteLineReader> in;
  in.emplace(drawing);
  const DrawingHeader header = ScanHeader(*in);
  in.emplace(drawing);
  WordTally tally(host, row, repeats);
  MainScan(*in, header, host, tally);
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

}  // namespace

RunResult CountWords(Host& host, const FileSelection& selection, const CountSettings& settings) {
  const CountFormat format(settings.locale);
  CountReport* const report = settings.report;
  std::optional<Repeats> repeats;
  if (report != nullptr) {
    *report = CountReport();
    report->total.path = "Total";
    repeats.emplace();
  }

  RunResult result;
  std::int64_t total = 0;
  host.HideCloseButton();
  host.ShowStatus();
  host.StartLog("Counting Words Within Text From Files:\r\n");
  for (const std::string& name : selection.names) {
    result.selected = true;
    DrawingCount row;
    row.path = JoinPath(selection.folder, name);
    host.AppendLog(Shown(row.path));
    try {
      CountOne(host, row.path, row, repeats ? &*repeats : nullptr);
      if (repeats) repeats->Keep();
      total += row.words;
      ++result.processed;
      host.AppendLog("   -   Word count: " + format(row.words) + "\r\n");
    } catch (const std::exception& e) {
      if (repeats) repeats->Forget();
      result.failed = true;
      row.segments = row.words = row.cjk_characters = row.characters = row.repeated = 0;
      row.not_counted = Shown(CauseOf(e, row.path));
      host.AppendLog("   -   Not counted: " + row.not_counted + "\r\n");
    }
    if (report != nullptr) {
      report->total.Add(row);
      report->drawings.push_back(std::move(row));
    }
  }
  host.AppendLog("Total Word count: " + format(total) + "\r\n");
  host.ShowCloseButton();
  if (!result.selected) {
    host.HideStatus();
    host.MessageBox(kSelectFromLeftList, "", Icon::kNone);
  }
  return result;
}

}  // namespace verbadraft

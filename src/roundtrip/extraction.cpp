#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/batch.h"
#include "roundtrip/earlier.h"
#include "roundtrip/held_target.h"
#include "roundtrip/names.h"
#include "roundtrip/previous.h"
#include "roundtrip/runs.h"
#include "roundtrip/scanner.h"
#include "roundtrip/streams.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

namespace {

constexpr std::string_view kFailure =
    "One of the target files is already open by another application. Please close them and try "
    "again.";

// Writes the trans1 and trans2 files as the main scan finds the drawing's text.
class PairWriter : public ScanSink {
 public:
  PairWriter(Host& host, Utf16Writer& trans1, Utf16Writer& trans2,
             const EarlierTranslations* earlier, CarryTally& tally)
      : host_(host), trans1_(trans1), trans2_(trans2), earlier_(earlier), tally_(tally) {}

  void Trans2Line(std::u16string_view line) override { trans2_.WriteLine(line); }
  void Trans2Lines(std::u16string_view lines) override { trans2_.Write(lines); }

  void Segment(std::uint32_t id, std::u16string_view suffix, std::u16string_view text) override {
    trans1_.Write(IdentifierToken(id));
    trans1_.WriteLine(suffix);
    if (earlier_ != nullptr) {
      // An earlier translation of the same text takes the text line's place.
      source_.assign(1, UnitPiece{false, std::u16string(text)});
      const EarlierMatch match = earlier_->FindExact(source_, {});
      tally_.Unit(match);
      // A line read from XML may come in several runs of text (a character XML cannot carry
      // is an element of its own there); a translation with codes is not a text line's.
      if (match.exact() && std::none_of(match.target->begin(), match.target->end(),
                                        [](const UnitPiece& p) { return p.code; })) {
        line_.clear();
        for (const UnitPiece& p : *match.target) line_ += p.text;
        trans1_.WriteLine(line_);
        return;
      }
    }
    trans1_.WriteLine(text);
  }

  void TailLeftOut(std::uint64_t eof_line, std::uint64_t bytes) override {
    const std::string what =
        bytes == 0 ? "what follows it is" : "the " + std::to_string(bytes) + " bytes after it are";
    host_.AppendNote("The drawing ends on line " + std::to_string(eof_line) + " (0/EOF); " + what +
                     " left out of the trans2 file.\r\n");
  }

 private:
  Host& host_;
  Utf16Writer& trans1_;
  Utf16Writer& trans2_;
  const EarlierTranslations* earlier_;
  CarryTally& tally_;
  std::vector<UnitPiece> source_;
  std::u16string line_;
};

// The earlier translations of each drawing: those of the files the user named, read once for
// the run, with the XLIFF file that a re-extraction replaces read for its drawing alone.
class EarlierForDrawings {
 public:
  const EarlierTranslations* For(Host& host, const std::string& replaced) {
    const MemoryFormat* format = host.Memory();
    if (format == nullptr) return nullptr;
    // A file without a target (extracted and never translated) is neither read nor named.
    if (replaced.empty() || !filecheck(replaced) || !HasTarget(replaced)) {
      if (!named_loaded_) {
        const std::vector<std::string> files = host.EarlierFiles();
        if (!files.empty()) named_ = format->Load(files, {}, host);
        named_loaded_ = true;
      }
      return named_.get();
    }
    own_ = format->Load(host.EarlierFiles(), replaced, host);
    return own_.get();
  }

 private:
  std::unique_ptr<EarlierTranslations> named_, own_;
  bool named_loaded_ = false;
};

// `trans1` was replaced without a .previous copy (the new file is the same): what was carried
// from it is named as the file it was.
void LogCarried(Host& host, const EarlierTranslations* earlier, const CarryTally& tally,
                const std::string& trans1 = {}, bool kept = true) {
  if (earlier == nullptr) return;
  host.AppendLog(kept ? tally.Summary(*earlier)
                      : tally.Summary(*earlier, PreviousPath(trans1), trans1));
}

DrawingHeader ScanDrawingHeader(const std::string& drawing) {
  ByteLineReader in(drawing);
  return ScanHeader(in);
}

std::uint64_t SizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(PathOf(path), ec);
  return ec ? 0 : size;
}

void ScanInto(Host& host, Batch& batch, const std::string& drawing, const DrawingHeader& header,
              ScanSink& sink) {
  ByteLineReader in(drawing);
  Batch::ProgressSink progress(batch, sink, in, SizeOf(drawing));
  MainScan(in, header, host, progress);
}

// Asked, once the new pair is written complete, whether it may replace the existing one; told
// whether the existing translation file holds translations, which are then kept.
using ConfirmReplacement = std::function<bool(bool holds_translations)>;

// Just before the new files take their places: an existing pair is replaced only when the user
// says so (false: it was not), neither target may be held by another program (the pair would
// be left half replaced), and a translation file that holds translations is kept as its
// .previous copy (kept tells whether it was).
bool PrepareReplacement(Host& host, const std::string& trans1_target, const std::string& fresh,
                        const std::string& trans2_target, bool xliff,
                        const ConfirmReplacement& confirm, bool* kept = nullptr) {
  const bool holds = HoldsTranslations(trans1_target, fresh, xliff);
  if ((TargetExists(trans1_target) || TargetExists(trans2_target)) && !confirm(holds)) return false;
  RefuseHeldTarget(trans1_target);
  RefuseHeldTarget(trans2_target);
  if (holds)
    host.AppendLog("The translation file held translations; it was kept as " +
                   Shown(KeepPrevious(trans1_target)) + "\r\n");
  if (kept != nullptr) *kept = holds;
  return true;
}

// Both files of the pair are written complete before either replaces its target, the trans2
// file first: a trans1 file in the right-hand list then always has its trans2 partner.
bool ExtractOne(Host& host, Batch& batch, const std::string& drawing, const std::string& base,
                const DrawingHeader& header, const EarlierTranslations* earlier,
                const ConfirmReplacement& confirm, CarryTally& tally) {
  Utf16Writer trans1(base + "-trans1.txt", FileWriter::Temporary{});
  Utf16Writer trans2(base + "-trans2.txt", FileWriter::Temporary{});
  {
    PairWriter writer(host, trans1, trans2, earlier, tally);
    ScanInto(host, batch, drawing, header, writer);
  }
  LogCarried(host, earlier, tally);
  trans1.Close();
  trans2.Close();
  batch.TakeTurn();
  if (!PrepareReplacement(host, base + "-trans1.txt", trans1.path(), base + "-trans2.txt", false,
                          confirm))
    return false;
  trans2.ReplaceTarget();
  trans1.ReplaceTarget();
  return true;
}

// The language a drawing's code page is made for, where it names one language; empty (the
// language of the drawing's texts) for the Western European page, for pages shared by several
// languages and for drawings that name none.
std::string LanguageOf(const CodePage& page) {
  switch (page.number()) {
    case 874:
      return "th";
    case 932:
      return "ja";
    case 936:
      return "zh-CN";
    case 949:
      return "ko";
    case 950:
      return "zh-TW";
    case 1251:
      return "ru";
    case 1253:
      return "el";
    case 1254:
      return "tr";
    case 1255:
      return "he";
    case 1256:
      return "ar";
    case 1258:
      return "vi";
    default:
      return {};
  }
}

// The XLIFF way: the translatable side as NAME-trans1.xlf beside the same trans2 file, both
// written complete before either replaces its target, the trans2 file first.
bool ExtractOneXliff(Host& host, Batch& batch, const XliffFormat& xliff, const std::string& drawing,
                     const std::string& name, const std::string& base, const DrawingHeader& header,
                     const EarlierTranslations* earlier, const ConfirmReplacement& confirm,
                     CarryTally& tally) {
  Utf16Writer trans2(base + "-trans2.txt", FileWriter::Temporary{});
  std::string source = host.SourceLanguage();
  if (source.empty()) source = LanguageOf(*header.ansi);
  auto writer = xliff.Write({base + "-trans1.xlf", name, source, host.TargetLanguage(),
                             host.Option(Flag::kCopySource), earlier, &tally},
                            header, trans2, host);
  ScanInto(host, batch, drawing, header, *writer);
  writer->Close();
  trans2.Close();
  batch.TakeTurn();
  bool kept = false;
  if (!PrepareReplacement(host, base + "-trans1.xlf", writer->written_path(), base + "-trans2.txt",
                          true, confirm, &kept))
    return false;
  LogCarried(host, earlier, tally, base + "-trans1.xlf", kept);
  trans2.ReplaceTarget();
  writer->ReplaceTarget();
  return true;
}

}  // namespace

RunResult ExtractText(Host& host, const FileSelection& selection) {
  RunResult result;
  host.HideCloseButton();
  host.StartLog("Extracting Text From File:\r\n");
  Batch batch(host, result, {"drawing", "drawings", "extracted"}, kFailure, selection.names);
  EarlierForDrawings shared_earlier;
  // Earlier translations the user named are read once for the run, as the first drawing needs
  // them: with those the drawings go one after the other. Each file with its own host, batch and
  // result (the names hide the run's: a file that ran beside others must not reach them).
  const int jobs = host.EarlierFiles().empty() ? host.Jobs() : 1;
  batch.ForEach(jobs, [&](Host& host, Batch& batch, RunResult& result, std::size_t file) {
    const std::string& name = selection.names[file];
    EarlierForDrawings own_earlier;  // a drawing's own replaced file, read for it alone
    EarlierForDrawings& earlier = jobs == 1 ? shared_earlier : own_earlier;
    result.selected = true;
    const std::string drawing = JoinPath(selection.folder, name);
    host.AppendLog(Shown(drawing) + "\r\n");
    try {
      batch.Begin(Shown(drawing));
      const std::string base = DropLastChars(drawing, 4);
      const XliffFormat* xliff = nullptr;
      if (host.Option(Flag::kXliff)) {
        xliff = host.Xliff();
        if (xliff == nullptr) throw Error("This program cannot write XLIFF files");
      }
      const std::string trans1 = base + (xliff ? "-trans1.xlf" : "-trans1.txt");
      host.ShowStatus();
      // Before any file is created: there is nothing to overwrite for a file that is no
      // drawing or whose header cannot be read, and no target files to name in the log.
      RefuseNonTextDrawing(drawing);
      const DrawingHeader header = ScanDrawingHeader(drawing);
      host.AppendLog("Target Files:\r\n");
      host.AppendLog(Shown(base) + (xliff ? "-trans1.xlf" : "-trans1.txt") +
                     " - Use this file to translate with your CAT\r\n");
      host.AppendLog(Shown(base) + "-trans2.txt - Keep this file untouched\r\n");
      // Asked once the new pair is complete, so that the question names the .previous copy
      // only where the translation file holds translations; after No to All, the files whose
      // pair exists are not extracted at all.
      const bool exists = TargetExists(trans1) || TargetExists(base + "-trans2.txt");
      if (exists && batch.NoToAll()) {
        host.AppendLog("Action canceled - no files were overwritten.\r\n\r\n");
        batch.Skipped();
        return true;
      }
      auto confirm = [&](bool holds_translations) {
        std::string question =
            "WARNING: One or both of the target file(s) already exist!\r\nDo you want to "
            "override the file(s)?";
        if (holds_translations)
          question += "\r\nThe translation file holds translations: it is first kept as " +
                      Shown(PreviousPath(trans1)) + ".";
        batch.Progress(1);  // the new pair is complete, as the bar shows behind the question
        const bool yes = batch.Overwrite(question, "Warning - File Exists");
        batch.Progress(1);  // a Cancel pressed while the question was up
        return yes;
      };
      // A text pair holds no sources: the one a re-extraction replaces carries nothing over.
      const EarlierTranslations* carried = earlier.For(host, xliff ? trans1 : std::string());
      CarryTally tally;
      const bool written =
          xliff ? ExtractOneXliff(host, batch, *xliff, drawing, name, base, header, carried,
                                  confirm, tally)
                : ExtractOne(host, batch, drawing, base, header, carried, confirm, tally);
      if (!written) {
        host.AppendLog("Action canceled - no files were overwritten.\r\n\r\n");
        batch.Skipped();
        return true;
      }
      result.carried_exact += tally.exact();
      result.carried_fuzzy += tally.fuzzy();
      host.AppendLog("The target files were successfully created.\r\n\r\n");
      batch.Done();
    } catch (const RunCancelled&) {
      batch.Cancelled();
      return false;
    } catch (const std::exception& e) {
      batch.Failed(e);
    }
    return true;
  });
  batch.Finish();
  host.ShowCloseButton();
  host.RefreshRightList();
  if (!result.selected) {
    host.HideStatus();
    host.MessageBox(kSelectFromLeftList, "", Icon::kNone);
  }
  return result;
}

}  // namespace verbadraft

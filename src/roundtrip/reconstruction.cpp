// The re-construction run: each selected translation file with its trans2 file checked, the
// merge pass made (again, with the drawing's source texts, where translations are missing) with
// the values cut back into chunks as they are written, and the rebuilt drawing put in place of
// the target, with what was missing or left out reported.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "codec/codec.h"
#include "codec/utf8.h"
#include "roundtrip/batch.h"
#include "roundtrip/chunking.h"
#include "roundtrip/drawing_pass.h"
#include "roundtrip/earlier.h"
#include "roundtrip/merge.h"
#include "roundtrip/names.h"
#include "roundtrip/review_output.h"
#include "roundtrip/runs.h"
#include "roundtrip/scanner.h"
#include "roundtrip/source_texts.h"
#include "roundtrip/streams.h"
#include "roundtrip/style_fonts.h"
#include "roundtrip/template_reader.h"
#include "roundtrip/text_changes.h"
#include "roundtrip/text_fields.h"
#include "roundtrip/translations.h"
#include "roundtrip/unit_check.h"
#include "roundtrip/unit_sources.h"
#include "roundtrip/unit_store.h"
#include "roundtrip/value_guard.h"
#include "roundtrip/xliff_format.h"

namespace verbadraft {

namespace {

constexpr std::string_view kFailure =
    "The target file is already open by another application. Please close it and try again.";

void RequireFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(PathOf(path), ec)) throw Error("The file does not exist", path);
}

// A font name the user typed, as the rebuild writes it into the drawing.
std::u16string GuardedFontName(const std::string& typed, const char* what) {
  try {
    return Guarded(utf8::Decode(typed), ValueKind::kOneLine);
  } catch (const Error& e) {
    throw Error(std::string("The ") + what + " name " + e.cause());
  }
}

// Whether the path ends in this lower-case ending, in any letter case.
bool EndsWithAnyCase(const std::string& path, std::string_view end) {
  if (path.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = path[path.size() - end.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != end[i]) return false;
  }
  return true;
}

bool EndsWithXlf(const std::string& path) { return EndsWithAnyCase(path, ".xlf"); }

DrawingHeader ScanTrans2Header(const std::string& trans2_path) {
  RefuseTemplateWithoutMark(trans2_path);
  Utf16LineReader trans2(trans2_path);
  return ScanHeader(trans2);
}

// A name without the pair's ending cuts into the names of other files: "floor.txt" would
// rebuild "floo.dxf" from "floo2.txt", over whatever drawing has that name.
void RefuseNameWithoutPartner(const std::string& trans1_path) {
  if (!EndsWithAnyCase(trans1_path, "-trans1.txt") && !EndsWithAnyCase(trans1_path, "-trans1.xlf"))
    throw Error(
        "The file is no translation file: its name does not end in \"-trans1.txt\" or "
        "\"-trans1.xlf\", so it has no trans2 file",
        trans1_path);
}

// What the translation file held that did not fit its pairs of lines, one StatusLog line each;
// a file of another kind altogether is told in its first lines and a count, not line by line.
void ReportNotes(Host& host, const std::string& trans1_path, const Translations& translations,
                 RunResult& result) {
  const std::string name = trans1_path.substr(trans1_path.rfind(kSeparator) + 1);
  const Translations::Notes notes = translations.NotesAfterMerge();
  for (const auto& note : notes.shown)
    host.AppendNote(Shown(name) + ", line " + std::to_string(note.line) + ": " + note.text +
                    "\r\n");
  if (notes.more > 0)
    host.AppendNote(Shown(name) + ": " + std::to_string(notes.more) + " more lines like these\r\n");
  result.lines_left_out += static_cast<int>(notes.lost);
}

// The drawing a pair was extracted from, NAME.dxf beside NAME-trans1.txt, or empty.
std::string SourceDrawing(const std::string& trans1_path) {
  const std::string base = DropLastChars(trans1_path, 11);
  for (const char* ext : {".dxf", ".DXF", ".Dxf"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(PathOf(base + ext), ec)) return base + ext;
  }
  return {};
}

std::unique_ptr<ObjectReview> StartReview(Host& host, const std::string& trans1_path,
                                          const std::string& dxf, const DrawingHeader& header) {
  const ReviewFormat* format = host.Review();
  if (format == nullptr) return nullptr;
  ReviewSetup setup{trans1_path, dxf, SourceDrawing(trans1_path), header,
                    host.Option(Flag::kReplaceStyleFont) && !host.StyleFontName().empty()};
  return format->Start(setup, host);
}

// Each translation the merge did not find is reported with its identifier and its object's
// handle; the text pair's keep their source text, read again from the drawing. Returns how many.
int ReportMissing(Host& host, const std::vector<std::u16string>& missing,
                  const SourceTexts& sources, bool restored) {
  for (const std::u16string& six : missing) {
    const std::optional<std::uint32_t> id = IdentifierNumber(six);
    std::string line = "##" + utf8::Encode(six) + "##";
    if (id) {
      if (auto h = sources.handles.find(*id); h != sources.handles.end())
        line += " (handle " + utf8::Encode(h->second) + ")";
    }
    if (!id) {
      line += ": a corrupted identifier in the trans2 file; the text was left out";
    } else if (restored && sources.texts.count(*id) > 0) {
      line += ": no translation; the source text was kept";
    } else if (!sources.unavailable.empty()) {
      line += ": no translation, and no source text (" + sources.unavailable +
              "); the text was left out";
    } else {
      line += ": no translation; the text was left out";
    }
    host.AppendNote("Missing translation " + line + "\r\n");
  }
  return static_cast<int>(missing.size());
}

// An XLIFF file of an earlier revision rebuilt with a revised drawing's trans2 file would put
// each translation where its id now stands: with the drawing beside the pair, every unit whose
// source is no longer the drawing's text there is named. Returns how many.
int ReportChangedSources(Host& host, DrawingPass& pass, SourceCheck& check, ObjectReview* review,
                         RunResult& result) {
  const DrawingPassEnd& end = pass.Finish();
  std::string cause;
  if (end.error) {
    cause = "the drawing cannot be read: " + end.error->Describe();
  } else if (end.mismatch != 0) {
    cause = "the drawing " + Shown(pass.drawing()) + " does not give the trans2 file (from line " +
            std::to_string(end.mismatch) +
            "): it is not the drawing the pair was extracted from, or other options were used";
  }
  if (!cause.empty()) {
    host.AppendLog("The units' sources are not compared with the drawing: " + cause + "\r\n");
    return 0;
  }
  const std::vector<ChangedSource> changed = check.Changed();
  UnitList list;
  for (const ChangedSource& c : changed) {
    list.Add(c.unit, c.handle);
    if (review != nullptr) review->SourceChanged(c);
  }
  list.Log(host, "Units whose source differs from the text of " + Shown(pass.drawing()) +
                     " (a translation file of another revision)");
  result.changed_sources += static_cast<int>(changed.size());
  return static_cast<int>(changed.size());
}

// The rebuilt drawing is written as a temporary file beside its target, which it replaces once
// it is complete; a run that fails leaves nothing behind, and a user's own file of any name is
// never touched. Returns the problems the drawing was made with.
int ReconstructOne(Host& host, Batch& batch, const std::string& trans1_path,
                   const std::string& trans2_path, const DrawingHeader& header,
                   Translations& translations, const std::string& dxf, RunResult& result) {
  if (host.Option(Flag::kReplaceFont)) GuardedFontName(host.FontName(), "font");
  const XliffFormat* xliff = nullptr;
  if (EndsWithXlf(trans1_path)) {
    xliff = host.Xliff();
    if (xliff == nullptr) throw Error("This program cannot read XLIFF files", trans1_path);
  }
  std::error_code size_error;
  const std::uint64_t trans2_size = std::filesystem::file_size(PathOf(trans2_path), size_error);
  std::unique_ptr<ObjectReview> review;
  // An XLIFF file's units are read once, by id: the merge finds each wherever it stands.
  std::optional<UnitStore> units;
  if (xliff) units.emplace(*xliff->Read(trans1_path));
  // The drawing beside the translation file is read once, on a thread of its own beside the
  // merge: for an XLIFF file, the source texts of the values whose units the file lacks and the
  // units' sources; for a text pair, the sources of its translation memory.
  const std::string beside = SourceDrawing(trans1_path);
  const MemoryFormat* memory = host.Memory();
  std::optional<UnitSourceTexts> unit_sources;
  if (units) unit_sources.emplace(*units, !beside.empty());
  std::unique_ptr<SourceCheck> source_check;
  std::unique_ptr<PairMemory> pair_memory;
  std::optional<DrawingPass> pass;
  if (!beside.empty() && (xliff || memory)) {
    pass.emplace(host, beside, trans2_path);
    if (xliff) {
      source_check = xliff->CheckSources(*units);
      pass->Add(*unit_sources);
      pass->Add(*source_check);
    } else {
      pair_memory = memory->PairTmx(trans1_path, translations, host);
      pass->Add(*pair_memory);
    }
    pass->Start();
  }
  // The STYLE table stands before the texts that use it: the styles to change are gathered
  // first, in a pass of their own over the trans2 file.
  std::optional<StyleFont> style_font;
  if (host.Option(Flag::kReplaceStyleFont)) {
    const std::u16string typed = GuardedFontName(host.StyleFontName(), "style font");
    // A translation that changes no text changes no style either: an XLIFF file whose targets
    // are missing or copies of their sources, a text pair that holds the drawing's own texts.
    const std::string source = xliff ? std::string() : SourceDrawing(trans1_path);
    const bool no_change =
        units ? !units->AnyTranslation()
              : !source.empty() && !AnyTextChanged(host, source, header, translations);
    if (!typed.empty() && no_change) {
      host.AppendLog("No text changed: the text styles keep their fonts\r\n");
    } else if (!typed.empty()) {
      Utf16LineReader trans2(trans2_path);
      std::set<std::u16string> missing;
      // The face of a font collection follows the script of the translations.
      const std::u16string_view texts = units ? units->texts() : translations.texts();
      style_font = StyleFont{FontFileName(typed), FamilyOf(host, typed, texts),
                             TranslatedStyles(trans2, missing)};
      for (const std::u16string& name : missing)
        host.AppendLog("Style " + Shown(utf8::Encode(name)) +
                       " is not in the drawing: its texts are drawn in the Standard style, which "
                       "gets the font\r\n");
    }
  }
  std::optional<FileWriter> out;
  std::vector<std::u16string> missing;
  int missing_units = 0;
  auto merge_pass = [&](bool log) {
    out.reset();
    out.emplace(dxf, FileWriter::Temporary{});
    TemplateReader trans2(trans2_path);
    // A second pass starts its review afresh: the first one's findings are not the drawing's.
    review = StartReview(host, trans1_path, dxf, header);
    TextFields fields(*out, header, review.get());
    ChunkedOutput chunked(*out, header, &fields);
    ReviewOutput output(chunked, review.get(), review ? SourceDrawing(trans1_path) : "", &header);
    Merge merge(host, translations, trans2, output, header, style_font, result);
    if (units) merge.TakeUnits(*units, *unit_sources);
    merge.TakeTextFile(trans1_path);
    merge.TakeProgress(batch, size_error ? 0 : trans2_size);
    merge.Run();
    output.Finish();
    chunked.Finish();
    missing = merge.missing();
    missing_units = merge.missing_units();
    if (units && log)
      merge.tally().Log(host, *units, trans1_path.substr(trans1_path.rfind(kSeparator) + 1),
                        result.lines_left_out);
  };
  const int left_out_before = result.lines_left_out;
  merge_pass(true);
  // The pair's memory reads the translations, which the restoring of missing lines adds to.
  std::optional<DrawingPassEnd> pair_pass_end;
  if (pair_memory) pair_pass_end = pass->Finish();
  // A text and its structural copies share an identifier: a missing one is told once.
  std::set<std::u16string> told;
  std::erase_if(missing, [&](const std::u16string& six) { return !told.insert(six).second; });
  int problems = missing_units;
  if (!missing.empty()) {
    std::set<std::uint32_t> ids;
    for (const std::u16string& six : missing)
      if (auto id = IdentifierNumber(six)) ids.insert(*id);
    const SourceTexts sources = FindSourceTexts(host, trans1_path, trans2_path, ids);
    // The text pair's store takes the source texts as the translations it lacks, and the merge
    // is made again: only a rebuild with missing translations pays for it.
    const bool restored = !xliff && !sources.texts.empty();
    if (restored) {
      for (const auto& [id, text] : sources.texts) translations.Add(id, text, 0);
      const std::vector<std::u16string> first = missing;
      merge_pass(false);
      missing = first;
    }
    problems += ReportMissing(host, missing, sources, restored);
    result.identifier_errors += static_cast<int>(missing.size());
  }
  if (source_check)
    problems += ReportChangedSources(host, *pass, *source_check, review.get(), result);
  out->Close();
  ReportNotes(host, trans1_path, translations, result);
  problems += result.lines_left_out - left_out_before;
  batch.Progress(1.0);
  batch.TakeTurn();
  out->ReplaceTarget();
  if (review) review->Finish();
  // What was translated goes on to CAT tools and later revisions; an XLIFF file that
  // translates nothing is not read again for it.
  if (pair_memory)
    pair_memory->Write(*pair_pass_end, host);
  else if (memory != nullptr && (!units || units->AnyTranslationRead()))
    memory->WriteTmx(trans1_path, host);
  return problems;
}

}  // namespace

RunResult ReconstructDxf(Host& host, const FileSelection& selection) {
  RunResult result;
  host.HideCloseButton();
  host.StartLog("Joining DXF From Files:\r\n");
  Batch batch(host, result, {"translation file", "translation files", "rebuilt"}, kFailure,
              selection.names);
  // Each file with its own host, batch and result (the names hide the run's: a file that ran
  // beside others must not reach them).
  batch.ForEach(host.Jobs(), [&](Host& host, Batch& batch, RunResult& result, std::size_t file) {
    const std::string& name = selection.names[file];
    result.selected = true;
    const std::string trans1 = JoinPath(selection.folder, name);
    host.AppendLog(Shown(trans1) + "\r\n");
    try {
      batch.Begin(Shown(trans1));
      RefuseNameWithoutPartner(trans1);
      const std::string base = DropLastChars(trans1, 5);
      const std::string trans2 = base + "2.txt";
      const std::string dxf = base + ".dxf";
      host.AppendLog(Shown(trans2) + "\r\n");
      host.AppendLog("Target file:\r\n");
      host.AppendLog(Shown(dxf) +
                     " - Use this with AutoCAD or Compatible Software to finalize editing\r\n");
      host.ShowStatus();
      // Before the question and before any file is created: a pair that cannot be read
      // leaves nothing to replace.
      RequireFile(trans1);
      RequireFile(trans2);
      const DrawingHeader header = ScanTrans2Header(trans2);
      // An XLIFF file's units are read as the merge reaches their values.
      Translations translations =
          EndsWithXlf(trans1) ? Translations() : LoadTextTranslations(trans1);
      if (TargetExists(dxf)) {
        bool yes =
            batch.Overwrite("WARNING: Target file already exist!\r\nDo you want to override it?",
                            "Warning - File Exists");
        if (!yes) {
          host.AppendLog("Action canceled - File was not overwritten.\r\n\r\n");
          batch.Skipped();
          return true;
        }
      }
      batch.Progress(0);  // a Cancel pressed while the question was up
      const int problems =
          ReconstructOne(host, batch, trans1, trans2, header, translations, dxf, result);
      if (problems == 0) {
        host.AppendLog("DXF File successfully created!\r\n\r\n");
      } else {
        host.AppendNote("DXF File created with " + std::to_string(problems) +
                        (problems == 1 ? " problem.\r\n\r\n" : " problems.\r\n\r\n"));
      }
      host.RepaintStatus();
      batch.Done(problems, Shown(dxf));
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
  if (!result.selected) {
    host.HideStatus();
    host.MessageBox("Please select at least one file from the right-hand file list.", "",
                    Icon::kNone);
  }
  return result;
}

}  // namespace verbadraft

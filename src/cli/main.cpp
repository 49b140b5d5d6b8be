// verbadraft-cli: the runs of the desktop program for batch work and scripts.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/console_host.h"
#include "cli/count_command.h"
#include "cli/preview_command.h"
#include "roundtrip/languages.h"
#include "roundtrip/names.h"
#include "roundtrip/runs.h"

namespace {

// Each synopsis begins with a newline, so they can be joined straight after "Usage:".
constexpr const char* kExtractSynopsis = R"(
  verbadraft-cli extract [--mtext|--no-mtext] [--dtext|--no-dtext] [--other|--no-other]
                         [--annotations|--no-annotations] [--coords]
                         [--xliff [--source-lang TAG] [--target-lang TAG] [--copy-source]]
                         [--reuse FILE...] [--jobs N] [--yes|--no] DRAWING...)";

constexpr const char* kRebuildSynopsis = R"(
  verbadraft-cli rebuild [--font NAME] [--style-font FILE] [--escape] [--fit-min PERCENT|--no-fit]
                         [--jobs N] [--yes|--no] TRANS1...
                         (TRANS1: NAME-trans1.txt or NAME-trans1.xlf))";

// The count and preview synopses appear only in the general usage; those commands print their own
// usage under their own --help.
constexpr const char* kOtherSynopses = R"(
  verbadraft-cli count [--mtext|--no-mtext] [--dtext|--no-dtext] [--other|--no-other]
                       [--annotations|--no-annotations] [--ignore-numbers|--count-numbers]
                       [--report FILE.csv|FILE.json|FILE.html] [--repetition-weight PERCENT]
                       [--jobs N] DRAWING...
  verbadraft-cli preview [-o OUT.svg] [--check REPORT.csv|--no-check] [--yes|--no] DRAWING
  verbadraft-cli COMMAND --help
)";

// A short paragraph for each command in the general usage; extract and rebuild list their options
// only under their own --help.
constexpr const char* kCommands = R"(
extract  writes beside each text DXF drawing its translation file pair: NAME-trans1.txt (or
         NAME-trans1.xlf with --xliff) to translate in any CAT tool, and NAME-trans2.txt, the
         rest of the drawing (extract --help says more).
rebuild  joins each translated NAME-trans1.txt or NAME-trans1.xlf with its NAME-trans2.txt
         into NAME-trans.dxf and lists what to look at in NAME-trans-check.csv (rebuild --help
         says more).
count    counts the words to translate in each drawing and in total, and writes the quote
         analysis of new and repeated words (count --help says more).
preview  draws a drawing as an SVG picture, NAME.svg, with the findings of a check report
         marked (preview --help says more).
)";

constexpr const char* kExtractOptions = R"(
extract  writes beside each text DXF drawing its translation file pair: NAME-trans1.txt, the
         numbered text segments to translate in any CAT tool, and NAME-trans2.txt, the rest of
         the drawing, which must not be edited. Both are UTF-16 text.
           --mtext / --no-mtext   paragraph texts (MTEXT): on by default
           --dtext / --no-dtext   single-line texts (TEXT, attributes): on by default
           --other / --no-other   the text of every other object (dimensions...): off by default
           --annotations / --no-annotations
                                  multileader texts, table cells and dimension text overrides
                                  (the measurement "<>" stays as it is): on by default
           --coords               add each text's insertion point to its identifier line
           --xliff                write NAME-trans1.xlf (XLIFF 1.2) in place of NAME-trans1.txt:
                                  one unit per text (per paragraph of a paragraph text),
                                  formatting codes as protected tags, the object, layer, block
                                  and position as a note on every unit, beside the same
                                  NAME-trans2.txt as the text pair's; no unit has a target
           --source-lang TAG      the XLIFF source language: by default the one the drawing's
                                  code page is made for (ru for ANSI_1251...); for a code page
                                  of no one language the one of the script of most of the
                                  texts' letters (ru for Cyrillic, ja for kana...), else en-US
           --target-lang TAG      the XLIFF target language: none by default
                                  (TAG: a BCP 47 language tag such as de-DE, zh-Hans or
                                  sr-Latn-RS; a language name is refused)
           --copy-source          write each target as a copy of its source (state "new"), for
                                  CAT tools that need targets
           --reuse FILE...        carry earlier translations over (the files up to the next
                                  option or drawing): XLIFF files, TMX files, and trans1 text
                                  files with their trans2 file and the drawing they were
                                  extracted from beside them (NAME.dxf). A unit whose source
                                  (codes included) was translated before gets that translation
                                  as its target (state "translated", qualified "id-match" when
                                  the same object held it, else "exact-match"), in a text pair
                                  in place of its text line; in XLIFF a unit whose source is
                                  50 % or more alike gets it as <alt-trans> and no target.
                                  Where the files disagree the newest one wins. Re-extracting
                                  an XLIFF file that holds translations carries them over too
)";

constexpr const char* kRebuildOptions = R"(
rebuild  joins each translated NAME-trans1.txt or NAME-trans1.xlf with its NAME-trans2.txt
         into NAME-trans.dxf, and lists what to look at before delivering it in
         NAME-trans-check.csv: texts narrowed or still too wide, characters the fonts lack,
         texts left untranslated, numbers or formatting codes that differ from the source
         (the source is read from NAME.dxf when it is beside them). With NAME.dxf beside an
         XLIFF file, units whose source is no longer the drawing's text (a file of another
         revision) are listed as source-changed, and the exit status is 1. A rebuild from a
         translated file also writes NAME-trans.tmx (TMX 1.4b), the translation memory of
         its translated units, for CAT tools and for extract --reuse (a text pair's sources
         come from NAME.dxf beside it; without it, no memory is written).
           --fit-min PERCENT      a translation wider than its source is narrowed (its width
                                  factor, or a "\W" code in paragraph texts) to the source's
                                  width, but not below PERCENT of its own: 70 by default
           --no-fit               leave the width of translations alone
           --font NAME            replace the font of the "\f" codes in the texts by NAME
           --style-font FILE      give the text styles of the translated texts the font FILE
                                  (a font file such as simsun.ttc, or a .shx big font)
           --escape               write characters above U+00FF as "\U+XXXX" escapes, for
                                  CAD programs that read nothing else; by default each
                                  character is written in the drawing's own encoding and
                                  escaped only where that encoding lacks it
)";

// Added to the usage of extract, of rebuild and to the general one, since both commands share
// --jobs, --yes/--no and the exit statuses told here.
constexpr const char* kRunNotes = R"(
--jobs N works on N files at once (by default one per core); the files written are the same
and the log lists each file's lines together, in the order the files were given.
--yes / --no answer the question asked before files are replaced; without them a terminal is
asked, and anything else answers No.

The progress and success lines go to standard output; warnings, notes, failures and questions to
standard error. A file that fails is told with its cause and the others are still done.
Exit status: 0 when the run went through its list without a failure, 1 otherwise (a file that
failed, a missing translation, a translated line left out, nothing selected), 2 for a usage
error. A missing translation keeps the text of the drawing beside the pair (NAME.dxf).
)";

// The general usage, or a command's own with its options.
std::string UsageOf(const std::string& command) {
  std::string text = "Usage:";
  // A command's own usage: its synopsis, a blank line, its options and the shared run notes.
  if (command == "extract") return text + kExtractSynopsis + "\n" + kExtractOptions + kRunNotes;
  if (command == "rebuild") return text + kRebuildSynopsis + "\n" + kRebuildOptions + kRunNotes;
  // Any other name, the empty one included, gives the general usage: every synopsis, the command
  // list and the run notes.
  return text + kExtractSynopsis + kRebuildSynopsis + kOtherSynopses + kCommands + kRunNotes;
}

bool EndsWithDxf(const std::string& arg) {
  // An argument shorter than ".dxf", such as "dxf", cannot end with it.
  if (arg.size() < 4) return false;
  std::string end = arg.substr(arg.size() - 4);
  // Lowers ASCII letters only, so "Plan.DXF" passes.
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".dxf";
}

int Usage(const std::string& problem, const std::string& command = {}) {
  // The command's own usage follows the problem when a command is given, else the general one; 2
  // is the exit status for a usage error.
  std::cerr << "verbadraft-cli: " << problem << "\n\n" << UsageOf(command);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using verbadraft::Flag;
  // The arguments after the program's name, in UTF-8 on Windows, so args[0] is the command.
  std::vector<std::string> args = verbadraft::CommandLineArguments(argc, argv);
  if (args.empty()) return Usage("a command is needed");
  // Help in the command's place gives the general usage; after a command, --help gives that
  // command's own.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << UsageOf({});
    return 0;
  }
  const std::string command = args[0];
  // count and preview read their own options and get only the arguments after the command.
  if (command == "count") return verbadraft::RunCountCommand({args.begin() + 1, args.end()});
  if (command == "preview") return verbadraft::RunPreviewCommand({args.begin() + 1, args.end()});
  if (command != "extract" && command != "rebuild")
    return Usage("unknown command \"" + command + "\"");

  // The defaults the usage tells of: paragraph, single-line and annotation texts on, width fitting
  // on, one job per core.
  verbadraft::ConsoleHost host;
  host.flags[Flag::kMText] = true;
  host.flags[Flag::kDText] = true;
  host.flags[Flag::kAnnotations] = true;
  host.flags[Flag::kFit] = true;
  host.SetJobs(verbadraft::DefaultJobs());
  std::vector<std::string> files;
  bool options_done = false;
  // Starts at 1 to skip the command. Options and file names may be mixed, and "--" makes every
  // later argument a file, even one starting with '-'.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument or a lone "-" is taken as a file name, not an option.
    if (options_done || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << UsageOf(command);
      return 0;
    } else if (a == "--jobs") {
      // TakeJobs moves i past the value only when the value is valid.
      const auto jobs = verbadraft::TakeJobs(args, i);
      if (!jobs) return Usage(verbadraft::kJobsUsage);
      host.SetJobs(*jobs);
    } else if (a == "--yes") {
      // A standing answer for every overwrite question; of --yes and --no, the one given last
      // wins.
      host.answer = true;
    } else if (a == "--no") {
      host.answer = false;
    } else if (command == "extract" && host.TakeObjectOption(a)) {
    } else if (command == "extract" && a == "--coords") {
      host.flags[Flag::kCoordinates] = true;
    } else if (command == "extract" && a == "--xliff") {
      host.flags[Flag::kXliff] = true;
    } else if (command == "extract" && a == "--reuse") {
      const std::size_t first = i + 1;
      // Files are taken up to the next option or an argument ending in .dxf, which begins the
      // drawings; a repeated --reuse adds to the same list.
      while (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
             !EndsWithDxf(args[i + 1]))
        host.earlier_files.push_back(args[++i]);
      // i still at the option means no file came after --reuse.
      if (i + 1 == first) return Usage("--reuse needs the earlier translation files", command);
    } else if (command == "extract" && a == "--copy-source") {
      host.flags[Flag::kCopySource] = true;
    } else if (command == "extract" && (a == "--source-lang" || a == "--target-lang")) {
      if (i + 1 >= args.size()) return Usage(a + " needs a language tag such as de-DE", command);
      // An empty tag marks a refusal, with its reason in problem; otherwise the tag
      // CheckLanguageTag returns is stored.
      const verbadraft::LanguageTag tag = verbadraft::CheckLanguageTag(args[++i]);
      if (tag.tag.empty()) return Usage(a + ": " + tag.problem, command);
      (a == "--source-lang" ? host.source_language : host.target_language) = tag.tag;
    } else if (command == "rebuild" && a == "--font") {
      if (i + 1 >= args.size()) return Usage("--font needs a font name", command);
      host.flags[Flag::kReplaceFont] = true;
      // The value is taken as the name even if it starts with '-', and i steps over it.
      host.font = args[++i];
    } else if (command == "rebuild" && a == "--style-font") {
      if (i + 1 >= args.size()) return Usage("--style-font needs a font file name", command);
      host.flags[Flag::kReplaceStyleFont] = true;
      host.style_font = args[++i];
    } else if (command == "rebuild" && a == "--fit-min") {
      // A missing value reads as empty and is refused below.
      const std::string v = i + 1 < args.size() ? args[i + 1] : std::string();
      char* end = nullptr;
      // strtol must use up the whole value: "80" passes, "80%" stops with end not at the NUL, and
      // "0" or "101" is out of range.
      const long percent = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || percent < 1 || percent > 100)
        return Usage("--fit-min needs a percentage from 1 to 100", command);
      host.fit_minimum = static_cast<int>(percent);
      // --fit-min also turns fitting back on after an earlier --no-fit, so the later of the two
      // wins.
      host.flags[Flag::kFit] = true;
      // Steps over the value, which was read without moving i.
      ++i;
    } else if (command == "rebuild" && a == "--no-fit") {
      host.flags[Flag::kFit] = false;
    } else if (command == "rebuild" && a == "--escape") {
      host.flags[Flag::kEscapeAbove255] = true;
    } else {
      // Options of the other command land here too, so extract refuses --font and rebuild refuses
      // --xliff.
      return Usage("unknown option \"" + a + "\" for " + command, command);
    }
  }

  // One run over all the files, as a pane's selection would be; files of several folders
  // are taken one folder-run at a time. A file that fails is told and the others still done.
  bool ok = true;
  // With no files, a run over an empty selection still goes through the command, and its result
  // alone sets the exit status.
  if (files.empty()) {
    verbadraft::FileSelection none;
    auto r = command == "extract" ? verbadraft::ExtractText(host, none)
                                  : verbadraft::ReconstructDxf(host, none);
    return r.ok() ? 0 : 1;
  }
  for (const auto& selection : verbadraft::SelectionsByFolder(files)) {
    auto r = command == "extract" ? verbadraft::ExtractText(host, selection)
                                  : verbadraft::ReconstructDxf(host, selection);
    // A failed run marks the status 1 but leaves the later folders to be done.
    if (!r.ok()) ok = false;
    // A cancelled run stops the loop, so later folders are not done; ok keeps any earlier failure.
    if (r.cancelled) break;
  }
  // Flushes the progress written with fwrite before the exit status is returned.
  std::fflush(stdout);
  return ok ? 0 : 1;
}

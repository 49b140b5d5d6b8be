/*
 * Builds an SVG preview of one or more drawings, optionally marking the findings of a check
 * report. RunPreviewCommand parses the arguments and answers any usage error with exit status 2.
 * It then hands each drawing to DrawOne, which reads the report (if any) and the drawing, asks
 * before replacing an existing picture, writes the SVG and logs what was drawn and skipped. A
 * single drawing is drawn directly and may use -o and --check. Several drawings go through a Batch
 * on host.Jobs() workers, each drawn beside itself. Any drawing without a picture makes the exit
 * status 1.
 */
#include "cli/preview_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>

#include "cli/arguments.h"
#include "cli/console_host.h"
#include "codec/error.h"
#include "drawing/drawing.h"
#include "roundtrip/batch.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

constexpr const char* kPreviewUsage = R"(Usage:
  verbadraft-cli preview [-o OUT.svg] [--check REPORT.csv|--no-check] [--yes|--no] DRAWING
  verbadraft-cli preview [--no-check] [--jobs N] [--yes|--no] DRAWING...

preview  draws what the model space of a text DXF drawing shows as an SVG picture, by default
         NAME.svg beside NAME.dxf: one group per layer, texts as text as wide as the drawing
         shows them, in drawing units with the y axis pointing up as in the drawing.
           -o OUT.svg          write the picture to OUT.svg
           --check REPORT.csv  mark every text that the check report names with a rectangle
                               coloured by its problem, the finding as its tooltip, and a
                               legend; a NAME-trans.dxf is marked by default with the
                               NAME-trans-check.csv beside it
           --no-check          do not mark the findings of the report beside the drawing
           --jobs N            with several drawings, draw N at once (by default one per
                               core), each beside itself; the log lists them in order
Objects that cannot be drawn (missing or broken coordinates, a block that inserts itself,
blocks nested deeper than 32) are skipped and listed in the log. A drawing that holds more than
a viewer can show (a few million points) is drawn up to there, and the log counts the objects
not drawn. --yes / --no answer the question asked before an existing picture is replaced.
Exit status: 0 when every picture was written, 1 when one could not be, 2 for a usage error.
)";

// Prints the problem and the usage text to stderr and returns 2, so a caller can return the result
// directly as the exit status.
int Usage(const std::string& problem) {
  std::cerr << "verbadraft-cli: " << problem << "\n\n" << kPreviewUsage;
  return 2;
}

// The extension test ignores case, so "Plan.DXF" gives "Plan.svg". Any other extension is kept, so
// "plan.dwg" gives "plan.dwg.svg". A name of four characters or fewer, such as ".dxf", is never
// cut and gives ".dxf.svg".
std::string PictureBeside(const std::string& drawing) {
  std::string base = drawing;
  if (base.size() > 4) {
    std::string ext = base.substr(base.size() - 4);
    // ASCII lower-casing: adding 32 turns 'A'..'Z' into 'a'..'z' and leaves every other byte
    // alone.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".dxf") base.erase(base.size() - 4);
  }
  return base + ".svg";
}

// Draws one drawing, its lines in the log and its failure as a note; false when no picture
// was written.
bool DrawOne(Host& host, const std::string& drawing_path, std::string out, std::string check,
             bool no_check) {
  if (out.empty()) out = PictureBeside(drawing_path);
  // A report beside the drawing is used only when no --check was given and --no-check was not set.
  // It must also exist as a regular file, so a missing report just means no marks; the error_code
  // keeps a filesystem failure from throwing here.
  if (check.empty() && !no_check) {
    const std::string beside = drawing::CheckReportBeside(drawing_path);
    std::error_code ec;
    if (!beside.empty() && std::filesystem::is_regular_file(PathOf(beside), ec)) check = beside;
  }
  try {
    std::vector<drawing::Finding> findings;
    // The report is read before the drawing. Either read may throw Error, which becomes a note
    // below, so a broken report stops the picture as well.
    if (!check.empty()) findings = drawing::ReadCheckReport(check);
    const drawing::Geometry g = drawing::ReadDrawing(drawing_path);
    std::error_code ec;
    // symlink_status makes a dangling link at the output path count as existing, so it is asked
    // about too. The question comes only after both reads succeeded, so an unreadable drawing
    // never prompts.
    if (std::filesystem::exists(std::filesystem::symlink_status(PathOf(out), ec)) &&
        !host.AskYesNo(out + " exists. Replace it?", "", Icon::kExclamation)) {
      host.AppendLog(drawing_path + ": not drawn, " + out + " kept\n");
      return false;
    }
    drawing::WriteSvgFile(g, findings, out);
    std::size_t paths = 0, texts = 0;
    // The comma operator adds both counts for each layer in one statement.
    for (const auto& layer : g.layers) paths += layer.paths.size(), texts += layer.texts.size();
    std::string log = drawing_path + ": " + out + " (" + std::to_string(paths) +
                      " lines and areas, " + std::to_string(texts) + " texts)\n";
    if (g.extents.Empty()) log += "  nothing to draw: the picture is empty\n";
    for (const auto& note : g.notes)
      log += "  " + (note.line ? "line " + std::to_string(note.line) + ": " : std::string()) +
             note.what + "\n";
    if (g.notes_left_out)
      log += "  and " + std::to_string(g.notes_left_out) + " more objects skipped\n";
    if (!check.empty()) {
      // Only findings that match a text in this geometry become marks. For example, 3 marks of 5
      // findings prints "3 of 5" plus the remark about missing texts.
      const std::size_t marked = drawing::MarksOf(g, findings).size();
      log += "  " + std::to_string(marked) + " of " + std::to_string(findings.size()) +
             " findings of " + check + " marked";
      if (marked < findings.size()) log += "; the others name texts this picture lacks";
      log += "\n";
    }
    host.AppendLog(log);
    return true;
  } catch (const Error& e) {
    host.AppendNote("verbadraft-cli: " + drawing_path + " could not be drawn:\n  " + e.Describe() +
                    "\n");
    return false;
  } catch (const std::bad_alloc&) {
    host.AppendNote("verbadraft-cli: " + drawing_path +
                    " could not be drawn:\n  the memory ran out while the picture was made\n");
    return false;
  }
}

}  // namespace

int RunPreviewCommand(const std::vector<std::string>& args) {
  ConsoleHost host;
  // The default is set before parsing, so a later --jobs replaces it.
  host.SetJobs(DefaultJobs());
  std::vector<std::string> drawings;
  std::string out, check;
  bool no_check = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help returns at once with status 0. Arguments after it are never checked, while an error in
    // an earlier argument has already returned 2.
    if (a == "--help" || a == "-h") {
      std::cout << kPreviewUsage;
      return 0;
    } else if (a == "-o" || a == "--check") {
      // A trailing -o or --check with no file name is a usage error. Given twice, the later name
      // wins.
      if (i + 1 >= args.size()) return Usage(a + " needs a file name");
      (a == "-o" ? out : check) = args[++i];
    } else if (a == "--no-check") {
      no_check = true;
    } else if (a == "--yes" || a == "--no") {
      // The last of --yes and --no wins.
      host.answer = a == "--yes";
    } else if (a == "--jobs") {
      const auto jobs = TakeJobs(args, i);
      if (!jobs) return Usage(kJobsUsage);
      host.SetJobs(*jobs);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return Usage("unknown option \"" + a + "\" for preview");
    } else if (std::find(drawings.begin(), drawings.end(), a) != drawings.end()) {
      // Each drawing is drawn beside itself, so a repeated name would write the same picture
      // twice.
      return Usage("preview takes each drawing once");
    } else {
      drawings.push_back(a);
    }
  }
  if (drawings.empty()) return Usage("a drawing is needed");
  if (!check.empty() && no_check) return Usage("--check and --no-check exclude each other");
  // With several drawings each picture and report must sit beside its own drawing; --no-check
  // still applies to all of them.
  if (drawings.size() > 1 && (!out.empty() || !check.empty()))
    return Usage("-o and --check name the files of one drawing");
  // One drawing: true from DrawOne gives status 0, false gives 1.
  if (drawings.size() == 1) return DrawOne(host, drawings[0], out, check, no_check) ? 0 : 1;
  // Several drawings, each beside itself, as many at once as --jobs says.
  RunResult result;
  Batch batch(host, result, {"drawing", "drawings", "drawn", "was not drawn"}, "", drawings);
  // The lambda works on its own host, batch and result parameters, which shadow the outer
  // variables of the same names.
  batch.ForEach(host.Jobs(), [&](Host& host, Batch& batch, RunResult& result, std::size_t file) {
    result.selected = true;
    batch.Begin(drawings[file]);
    if (DrawOne(host, drawings[file], "", "", no_check)) {
      batch.Done();
    } else {
      // DrawOne has already logged or noted why, so only the failure itself is reported to the
      // batch here.
      batch.FailedAsLogged(Error("No picture was drawn (the log says why)", drawings[file]));
    }
    return true;
  });
  batch.Finish();
  std::fflush(stdout);
  // Status 1 when result records any failed drawing, else 0.
  return result.failed ? 1 : 0;
}

}  // namespace verbadraft

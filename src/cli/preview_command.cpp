#include "cli/preview_command.h"

#include <filesystem>
#include <iostream>
#include <new>

#include "cli/console_host.h"
#include "codec/error.h"
#include "drawing/drawing.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

constexpr const char* kPreviewUsage = R"(Usage:
  verbadraft-cli preview [-o OUT.svg] [--check REPORT.csv|--no-check] [--yes|--no] DRAWING

preview  draws what the model space of a text DXF drawing shows as an SVG picture, by default
         NAME.svg beside NAME.dxf: one group per layer, texts as text as wide as the drawing
         shows them, in drawing units with the y axis pointing up as in the drawing.
           -o OUT.svg          write the picture to OUT.svg
           --check REPORT.csv  mark every text that the check report names with a rectangle
                               coloured by its problem, the finding as its tooltip, and a
                               legend; a NAME-trans.dxf is marked by default with the
                               NAME-trans-check.csv beside it
           --no-check          do not mark the findings of the report beside the drawing
Objects that cannot be drawn (missing or broken coordinates, a block that inserts itself,
blocks nested deeper than 32) are skipped and listed in the log. A drawing that holds more than
a viewer can show (a few million points) is drawn up to there, and the log counts the objects
not drawn. --yes / --no answer the question asked before an existing picture is replaced.
Exit status: 0 when the picture was written, 1 when it could not be, 2 for a usage error.
)";

int Usage(const std::string& problem) {
  std::cerr << "verbadraft-cli: " << problem << "\n\n" << kPreviewUsage;
  return 2;
}

std::string PictureBeside(const std::string& drawing) {
  std::string base = drawing;
  if (base.size() > 4) {
    std::string ext = base.substr(base.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".dxf") base.erase(base.size() - 4);
  }
  return base + ".svg";
}

}  // namespace

int RunPreviewCommand(const std::vector<std::string>& args) {
  ConsoleHost host;
  std::string drawing_path, out, check;
  bool no_check = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kPreviewUsage;
      return 0;
    } else if (a == "-o" || a == "--check") {
      if (i + 1 >= args.size()) return Usage(a + " needs a file name");
      (a == "-o" ? out : check) = args[++i];
    } else if (a == "--no-check") {
      no_check = true;
    } else if (a == "--yes" || a == "--no") {
      host.answer = a == "--yes";
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return Usage("unknown option \"" + a + "\" for preview");
    } else if (drawing_path.empty()) {
      drawing_path = a;
    } else {
      return Usage("preview takes one drawing");
    }
  }
  if (drawing_path.empty()) return Usage("a drawing is needed");
  if (!check.empty() && no_check) return Usage("--check and --no-check exclude each other");
  if (out.empty()) out = PictureBeside(drawing_path);
  if (check.empty() && !no_check) {
    const std::string beside = drawing::CheckReportBeside(drawing_path);
    std::error_code ec;
    if (!beside.empty() && std::filesystem::is_regular_file(PathOf(beside), ec)) check = beside;
  }
  try {
    std::vector<drawing::Finding> findings;
    if (!check.empty()) findings = drawing::ReadCheckReport(check);
    const drawing::Geometry g = drawing::ReadDrawing(drawing_path);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(PathOf(out), ec)) &&
        !host.AskYesNo(out + " exists. Replace it?", "", Icon::kExclamation)) {
      std::cout << drawing_path << ": not drawn, " << out << " kept\n";
      return 1;
    }
    drawing::WriteSvgFile(g, findings, out);
    std::size_t paths = 0, texts = 0;
    for (const auto& layer : g.layers) paths += layer.paths.size(), texts += layer.texts.size();
    std::cout << drawing_path << ": " << out << " (" << paths << " lines and areas, " << texts
              << " texts)\n";
    if (g.extents.Empty()) std::cout << "  nothing to draw: the picture is empty\n";
    for (const auto& note : g.notes)
      std::cout << "  " << (note.line ? "line " + std::to_string(note.line) + ": " : "")
                << note.what << "\n";
    if (g.notes_left_out) std::cout << "  and " << g.notes_left_out << " more objects skipped\n";
    if (!check.empty()) {
      const std::size_t marked = drawing::MarksOf(g, findings).size();
      std::cout << "  " << marked << " of " << findings.size() << " findings of " << check
                << " marked";
      if (marked < findings.size()) std::cout << "; the others name texts this picture lacks";
      std::cout << "\n";
    }
    return 0;
  } catch (const Error& e) {
    std::cout << std::flush;
    std::cerr << "verbadraft-cli: " << drawing_path << " could not be drawn:\n  " << e.Describe()
              << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cout << std::flush;
    std::cerr << "verbadraft-cli: " << drawing_path
              << " could not be drawn:\n  the memory ran out while the picture was made\n";
    return 1;
  }
}

}  // namespace verbadraft

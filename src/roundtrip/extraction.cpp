#include <optional>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/names.h"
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
  PairWriter(Host& host, Utf16Writer& trans1, Utf16Writer& trans2)
      : host_(host), trans1_(trans1), trans2_(trans2) {}

  void Trans2Line(std::u16string_view line) override { trans2_.WriteLine(line); }

  void Segment(std::uint32_t id, std::u16string_view suffix, std::u16string_view text) override {
    trans1_.Write(IdentifierToken(id));
    trans1_.WriteLine(suffix);
    trans1_.WriteLine(text);
    if (id % 10 == 0) {
      host_.AppendLog(".");
      host_.RepaintStatus();
    }
  }

  void TailLeftOut(std::uint64_t eof_line, std::uint64_t bytes) override {
    const std::string what =
        bytes == 0 ? "what follows it is" : "the " + std::to_string(bytes) + " bytes after it are";
    host_.AppendLog("The drawing ends on line " + std::to_string(eof_line) + " (0/EOF); " + what +
                    " left out of the trans2 file.\r\n");
  }

 private:
  Host& host_;
  Utf16Writer& trans1_;
  Utf16Writer& trans2_;
};

// The XLIFF way: the translatable side as NAME-trans1.xlf, the same trans2 file.
void ExtractOneXliff(Host& host, const XliffFormat& xliff, const std::string& drawing,
                     const std::string& name, const std::string& base) {
  std::optional<ByteLineReader> in;
  in.emplace(drawing);
  DrawingHeader header = ScanHeader(*in);
  in.emplace(drawing);
  Utf16Writer trans2(base + "-trans2.txt");
  auto writer =
      xliff.Write({base + "-trans1.xlf", name, host.SourceLanguage(), host.TargetLanguage()},
                  header, trans2, host);
  MainScan(*in, header, host, *writer);
  in.reset();
  writer->Close();
  trans2.Close();
}

void ExtractOne(Host& host, const std::string& drawing, const std::string& base) {
  std::optional<ByteLineReader> in;
  in.emplace(drawing);
  Utf16Writer trans1(base + "-trans1.txt");
  Utf16Writer trans2(base + "-trans2.txt");
  DrawingHeader header = ScanHeader(*in);
  in.emplace(drawing);
  PairWriter writer(host, trans1, trans2);
  MainScan(*in, header, host, writer);
  in.reset();
  trans1.Close();
  trans2.Close();
}

}  // namespace

RunResult ExtractText(Host& host, const FileSelection& selection) {
  RunResult result;
  host.HideCloseButton();
  host.StartLog("Extracting Text From File:\r\n");
  try {
    for (const std::string& name : selection.names) {
      result.selected = true;
      const std::string drawing = JoinPath(selection.folder, name);
      host.AppendLog(drawing + "\r\n");
      const std::string base = DropLastChars(drawing, 4);
      const XliffFormat* xliff = nullptr;
      if (host.Option(Flag::kXliff)) {
        xliff = host.Xliff();
        if (xliff == nullptr) throw Error("This program cannot write XLIFF files");
      }
      const std::string trans1 = base + (xliff ? "-trans1.xlf" : "-trans1.txt");
      host.AppendLog("Target Files:\r\n");
      host.AppendLog(trans1 + " - Use this file to translate with your CAT\r\n");
      host.AppendLog(base + "-trans2.txt - Keep this file untouched\r\n");
      host.ShowStatus();
      // Before the question: there is nothing to overwrite for a file that is no drawing.
      RefuseNonTextDrawing(drawing);
      if (filecheck(trans1) || filecheck(base + "-trans2.txt")) {
        bool yes = host.AskYesNo(
            "WARNING: One or both of the target file(s) already exist!\r\nDo you want to override "
            "the file(s)?",
            "Warning - File Exists", Icon::kExclamation);
        if (!yes) {
          host.AppendLog("Action canceled - no files were overwritten.\r\n\r\n");
          ++result.skipped;
          continue;
        }
      }
      if (xliff) {
        ExtractOneXliff(host, *xliff, drawing, name, base);
      } else {
        ExtractOne(host, drawing, base);
      }
      host.AppendLog("The target files were successfully created.\r\n\r\n");
      ++result.processed;
    }
  } catch (const Error& e) {
    result.failed = true;
    host.HideStatus();
    host.MessageBox(std::string(kFailure) + "\r\n" + e.Describe(), "", Icon::kNone);
    return result;
  } catch (const std::exception& e) {
    result.failed = true;
    host.HideStatus();
    host.MessageBox(std::string(kFailure) + "\r\n" + e.what(), "", Icon::kNone);
    return result;
  }
  host.ShowCloseButton();
  host.RefreshRightList();
  if (!result.selected) {
    host.HideStatus();
    host.MessageBox(kSelectFromLeftList, "", Icon::kNone);
  }
  return result;
}

}  // namespace verbadraft

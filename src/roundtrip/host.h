// The one interface through which a run reaches its user: the StatusLog and its window, the
// message boxes, the RunOptions flags (read at the moment each is needed) and the right-hand
// file list. The desktop window, the command line and the tests each provide one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbadraft {

class MemoryFormat;
class ReviewFormat;
class XliffFormat;

enum class Flag {
  kMText,             // chkMTEXT: extract paragraph texts
  kDText,             // chkDTEXT: extract single-line texts
  kOthers,            // chkOtros: extract the texts of all other objects
  kNumbers,           // chkNumbers: ignore words with numbers when counting
  kCoordinates,       // Check1: add the coordinates suffix to identifier lines
  kReplaceFont,       // chkFont: replace the font of "\f" codes by FontName()
  kAnnotations,       // chkAnnotations: extract multileader texts, table cells, dimension overrides
  kReplaceStyleFont,  // chkStyleFont: replace the font of translated texts' styles
  kEscapeAbove255,    // chkEscape: write characters above U+00FF as "\U+" escapes
  kXliff,             // extraction writes the translatable side as XLIFF (NAME-trans1.xlf)
  kFit,               // the rebuild narrows translations wider than their source
  kCopySource,        // the XLIFF targets start as copies of their sources
};

// Every flag, for what keeps a run's settings apart from its host.
inline constexpr Flag kAllFlags[] = {
    Flag::kMText,          Flag::kDText,       Flag::kOthers,      Flag::kNumbers,
    Flag::kCoordinates,    Flag::kReplaceFont, Flag::kAnnotations, Flag::kReplaceStyleFont,
    Flag::kEscapeAbove255, Flag::kXliff,       Flag::kFit,         Flag::kCopySource};

enum class Icon { kNone, kExclamation };

// An answer to the overwrite question of a run of several files: "Yes to All" and "No to All"
// answer it for the files after this one too.
enum class Answer { kYes, kNo, kYesToAll, kNoToAll };

class Host {
 public:
  virtual ~Host() = default;

  // StatusLog operations. Texts are UTF-8; every piece carries its own "\r\n".
  virtual void HideCloseButton() = 0;
  virtual void ShowCloseButton() = 0;
  virtual void StartLog(std::string_view heading) = 0;
  virtual void AppendLog(std::string_view piece) = 0;
  // A warning, a note or a failure for the StatusLog, which the command line puts on standard
  // error apart from the progress.
  virtual void AppendNote(std::string_view piece) { AppendLog(piece); }
  // How far a run is: file `file` of `files` (from 1), and the share of it done (0 to 1). Called
  // often; a host shows it at the pace it likes. Returns false when the user asked to stop the
  // run (the window's Cancel button).
  virtual bool Progress(int /*file*/, int /*files*/, double /*share*/) { return true; }
  // The run is over: what became of its files ("6 drawings: 5 extracted, 1 failed"), where the
  // host showed its progress.
  virtual void RunSummary(std::string_view /*summary*/) {}
  virtual void ShowStatus() = 0;
  virtual void RepaintStatus() = 0;
  // The progress dot that extraction and Count Words log for every tenth text segment of a
  // drawing, shown at once; a host may show it at the pace it likes.
  virtual void ProgressDot() {
    AppendLog(".");
    RepaintStatus();
  }
  virtual void HideStatus() = 0;

  // Modal boxes. An empty title shows the program's title, "Verbadraft". Lines of the text
  // are separated by "\r\n". AskYesNo has Yes as its default button and returns true for Yes.
  virtual void MessageBox(std::string_view text, std::string_view title, Icon icon) = 0;
  virtual bool AskYesNo(std::string_view text, std::string_view title, Icon icon) = 0;
  // The overwrite question; with `several` a host may offer Yes to All and No to All. A host
  // that does not asks AskYesNo.
  virtual Answer AskOverwrite(std::string_view text, std::string_view title, Icon icon,
                              bool /*several*/) {
    return AskYesNo(text, title, icon) ? Answer::kYes : Answer::kNo;
  }
  // The answer this host gives to every question without waiting for anyone (the command
  // line's --yes or --no), if it has one: files worked on at once then go on at once instead of
  // waiting for their turn to be asked. The questions are still put to the host, in turn.
  virtual std::optional<bool> StandingAnswer() const { return std::nullopt; }

  virtual bool Option(Flag flag) = 0;
  // The text of txtFont, exactly as typed.
  virtual std::string FontName() = 0;
  // The text of txtStyleFont, a font file name, exactly as typed.
  virtual std::string StyleFontName() = 0;

  virtual void RefreshRightList() = 0;

  // The XLIFF files, for hosts that offer them (the runs refuse them otherwise), and the
  // language tags an XLIFF extraction writes: an empty source language is the one the
  // drawing's code page names, an empty target language is left out.
  virtual const XliffFormat* Xliff() { return nullptr; }
  virtual std::string SourceLanguage() { return {}; }
  virtual std::string TargetLanguage() { return {}; }

  // The fitting and checking of rebuilt drawings, for hosts that offer it, and the narrowest
  // width fitting may give a translation, in percent of its own width factor.
  virtual const ReviewFormat* Review() { return nullptr; }
  virtual int FitMinimum() { return 70; }

  // The earlier translations that extraction carries over, for hosts that offer them, and the
  // files the user named for them (XLIFF, TMX, trans1 text files).
  virtual const MemoryFormat* Memory() { return nullptr; }
  virtual std::vector<std::string> EarlierFiles() { return {}; }

  // How many files of a selection a run works on at once, each on a thread of its own (1: one
  // after the other). The host's own functions are still only called from the run's thread.
  int Jobs() const { return jobs_; }
  void SetJobs(int jobs) { jobs_ = jobs < 1 ? 1 : jobs; }

 private:
  int jobs_ = 1;
};

// The folder of one pane and its selected entries, top to bottom.
struct FileSelection {
  std::string folder;
  std::vector<std::string> names;
};

}  // namespace verbadraft

// The one interface through which a run reaches its user: the StatusLog and its window, the
// message boxes, the RunOptions flags (read at the moment each is needed) and the right-hand
// file list. The desktop window, the command line and the tests each provide one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verbadraft {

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
  kCopySource,        // the XLIFF targets start as copies of their sources
};

enum class Icon { kNone, kExclamation };

class Host {
 public:
  virtual ~Host() = default;

  // StatusLog operations. Texts are UTF-8; every piece carries its own "\r\n".
  virtual void HideCloseButton() = 0;
  virtual void ShowCloseButton() = 0;
  virtual void StartLog(std::string_view heading) = 0;
  virtual void AppendLog(std::string_view piece) = 0;
  virtual void ShowStatus() = 0;
  virtual void RepaintStatus() = 0;
  virtual void HideStatus() = 0;

  // Modal boxes. An empty title shows the program's title, "Verbadraft". Lines of the text
  // are separated by "\r\n". AskYesNo has Yes as its default button and returns true for Yes.
  virtual void MessageBox(std::string_view text, std::string_view title, Icon icon) = 0;
  virtual bool AskYesNo(std::string_view text, std::string_view title, Icon icon) = 0;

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
};

// The folder of one pane and its selected entries, top to bottom.
struct FileSelection {
  std::string folder;
  std::vector<std::string> names;
};

}  // namespace verbadraft

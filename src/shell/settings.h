// "last.txt": the two pane folders, the Options boxes and the kind of translation file,
// remembered from one start to the next. Twelve lines, each ending in CR LF: the left folder, the
// right folder, then the states of chkNumbers, chkMTEXT, chkDTEXT and chkOtros, the translation
// file (0 for the text pair, 1 for XLIFF) and the state of chkAnnotations, each written as
// " n ". Lines 9 and 10 keep the rebuild's fitting: chkFit (" 1 " or " 0 ") and the smallest
// width it narrows to, in percent (" 70 "); lines 11 and 12 the XLIFF source and target
// languages (a language tag, or empty: the source from the drawing, no target); line 13 the
// main window's size and place, "WIDTHxHEIGHT" in pixels with "+X+Y" after it when the place is
// known and " maximized" after that when it was left maximized (its size and place are then the
// ones it goes back to; empty: the designed size); line 14 the state of chkCopySource; line 15 the
// repetition weight of the quote analysis, in percent (" 30 "). Files of fewer lines, from before
// the last ones, read as their defaults.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace verbadraft::shell {

struct Settings {
  QString left, right;  // Dir1, Dir2
  int numbers = 1, mtext = 1, dtext = 1, otros = 0;
  int translation_file = 0;    // 0: the text pair, 1: XLIFF
  int annotations = 1;         // chkAnnotations
  int fit = 1;                 // chkFit
  int fit_minimum = 70;        // spnFitMin, from 1 to 100
  QString source_language;     // empty: from the drawing
  QString target_language;     // empty: none
  int copy_source = 0;         // chkCopySource: XLIFF targets start as copies of the source
  int repetition_weight = 30;  // spnWeight: percent of a new word, 0 to 100
  QStringList earlier_translations;  // lstEarlier: files of earlier translations, in order
  // The main window as it was left: its size (empty: the designed size) and the place of its
  // top left corner on the desktop, when the window system told it.
  QSize window_size;
  std::optional<QPoint> window_position;
  bool window_maximized = false;  // the size and place are the ones it goes back to
};

// Where the file lives and which folder the panes fall back to.
struct SettingsPlace {
  QString file;
  QString default_folder;
};

// Beside the program when its folder can be written; an installed program (installed is set
// when its manual lies where the installation puts it, under share/doc) or one whose folder
// cannot be written keeps the file in the user's configuration folder instead, and its panes
// start in the user's home folder rather than among the program files. So an installed
// program started by root never writes into /usr/bin.
SettingsPlace LocateSettings(const QString& program_folder, bool installed,
                             const QString& config_folder, const QString& home_folder);

// The file's bytes for these values: UTF-8 (the system's encoding of file names) except on
// Windows, where the ANSI code page is.
QByteArray FormatSettings(const Settings& settings);

// Reads the values back. Folder lines are taken whole. A file that is short, a box line that
// is not a number from 0 to 2, a translation-file line other than 0 or 1, a language line that
// is no language tag, or a folder that is no longer there gives that value's default (the
// default folder, the designed box state, the text pair, fitting on down to 70 %, no language;
// a weight other than 0 to 100 gives 30, a window line that is no size the designed size);
// the sixteenth line, the earlier translation files separated by tabs, keeps those that are
// still there; lines after it are ignored.
Settings ParseSettings(const QByteArray& bytes, const QString& default_folder);

}  // namespace verbadraft::shell

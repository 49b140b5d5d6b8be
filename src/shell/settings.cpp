/*
 * Writes and reads "last.txt" line by line. FormatSettings joins the values in a fixed order, each
 * line ending in CR LF. ParseSettings splits at LF, strips the CR and reads each line by its index
 * with its own check, so a missing or bad line gives that value's default and leaves the others
 * alone. The helpers pair up as Encode with Decode, BoxLine with BoxState, and WindowLine with
 * ReadWindow. LocateSettings chooses where the file lives and which folder the panes fall back to.
 */
#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include "roundtrip/languages.h"

namespace verbadraft::shell {

namespace {

// Decode must use the same encoding, or a folder name written on one side would not read back the
// same on the other.
QByteArray Encode(const QString& text) {
#ifdef _WIN32
  return text.toLocal8Bit();
#else
  return text.toUtf8();
#endif
}

QString Decode(const QByteArray& bytes) {
#ifdef _WIN32
  return QString::fromLocal8Bit(bytes);
#else
  return QString::fromUtf8(bytes);
#endif
}

// For example, state 1 becomes " 1 \r\n".
QByteArray BoxLine(int state) { return " " + QByteArray::number(state) + " \r\n"; }

// Trimming lets the spaces around the number be ignored. A line that is not a number, or one
// outside 0 to 2 such as " 3 ", gives the fallback.
int BoxState(const QByteArray& line, int fallback) {
  bool ok = false;
  int state = line.trimmed().toInt(&ok);
  return ok && state >= 0 && state <= 2 ? state : fallback;
}

// The line is not trimmed, so spaces belong to the folder name. An empty line, or a folder that no
// longer exists, gives the fallback.
QString Folder(const QByteArray& line, const QString& fallback) {
  QString folder = Decode(line);
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

QString Language(const QByteArray& line) {
  return QString::fromStdString(CheckLanguageTag(line.trimmed().toStdString()).tag);
}

// Both limits are inclusive: " 70 " within 1 to 100 gives 70, while "150" gives the fallback.
int Number(const QByteArray& line, int low, int high, int fallback) {
  bool ok = false;
  const int n = line.trimmed().toInt(&ok);
  return ok && n >= low && n <= high ? n : fallback;
}

// With no valid size the line is left empty but still ends in CR LF, so the lines after it keep
// their index. A window of 800 by 600 at (-10, 20) left maximized is written "800x600+-10+20
// maximized".
QByteArray WindowLine(const Settings& settings) {
  if (!settings.window_size.isValid()) return "\r\n";
  QByteArray line = QByteArray::number(settings.window_size.width()) + "x" +
                    QByteArray::number(settings.window_size.height());
  if (settings.window_position)
    line += "+" + QByteArray::number(settings.window_position->x()) + "+" +
            QByteArray::number(settings.window_position->y());
  if (settings.window_maximized) line += " maximized";
  return line + "\r\n";
}

// "WIDTHxHEIGHT", or "WIDTHxHEIGHT+X+Y" (a place left of or above the main screen is negative),
// either with " maximized" after it.
void ReadWindow(const QByteArray& line, Settings& s) {
  // Static, so the pattern is compiled once. The whole trimmed line must match; any other text
  // leaves the designed size, no position and not maximized.
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{1,5})x(\\d{1,5})(?:\\+(-?\\d{1,6})\\+(-?\\d{1,6}))?( maximized)?$"));
  const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line.trimmed()));
  if (!match.hasMatch()) return;
  const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
  // A zero width or height is treated like no size.
  if (size.isEmpty()) return;
  s.window_size = size;
  if (match.hasCaptured(3))
    s.window_position = QPoint(match.captured(3).toInt(), match.captured(4).toInt());
  s.window_maximized = match.hasCaptured(5);
}

}  // namespace

// A program that is not installed and whose folder is writable keeps the file beside itself, and
// its panes start there.
SettingsPlace LocateSettings(const QString& program_folder, bool installed,
                             const QString& config_folder, const QString& home_folder) {
  QFileInfo program(program_folder);
  if (!installed && program.isDir() && program.isWritable())
    return {QDir(program_folder).filePath(QStringLiteral("last.txt")), program_folder};
  return {QDir(config_folder).filePath(QStringLiteral("last.txt")), home_folder};
}

// The order here must match the indices ParseSettings reads: the folders at 0 and 1, the boxes at
// 2 to 8, the fitting minimum at 9, the languages at 10 and 11, the window at 12, chkCopySource at
// 13 and the weight at 14. The language tags are written as Latin-1.
QByteArray FormatSettings(const Settings& settings) {
  return Encode(settings.left) + "\r\n" + Encode(settings.right) + "\r\n" +
         BoxLine(settings.numbers) + BoxLine(settings.mtext) + BoxLine(settings.dtext) +
         BoxLine(settings.otros) + BoxLine(settings.translation_file) +
         BoxLine(settings.annotations) + BoxLine(settings.fit) + BoxLine(settings.fit_minimum) +
         settings.source_language.toLatin1() + "\r\n" + settings.target_language.toLatin1() +
         "\r\n" + WindowLine(settings) + BoxLine(settings.copy_source) + " " +
         QByteArray::number(settings.repetition_weight) + " \r\n" +
         // Only a file with earlier translations chosen has the sixteenth line.
         (settings.earlier_translations.isEmpty()
              ? QByteArray()
              : Encode(settings.earlier_translations.join(QLatin1Char('\t'))) + "\r\n");
}

// The line lambda returns an empty line past the end, so each missing line of a short file goes
// through the same check and gives its default.
Settings ParseSettings(const QByteArray& bytes, const QString& default_folder) {
  QList<QByteArray> lines = bytes.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QByteArray(); };
  Settings defaults;
  Settings s;
  s.left = Folder(line(0), default_folder);
  s.right = Folder(line(1), default_folder);
  s.numbers = BoxState(line(2), defaults.numbers);
  s.mtext = BoxState(line(3), defaults.mtext);
  s.dtext = BoxState(line(4), defaults.dtext);
  s.otros = BoxState(line(5), defaults.otros);
  s.translation_file = BoxState(line(6), defaults.translation_file);
  // BoxState accepts 2, which is no kind of translation file.
  if (s.translation_file > 1) s.translation_file = defaults.translation_file;
  s.annotations = BoxState(line(7), defaults.annotations);
  // Only 0 turns fitting off; 2 reads as on.
  s.fit = BoxState(line(8), defaults.fit) == 0 ? 0 : 1;
  s.source_language = Language(line(10));
  s.target_language = Language(line(11));
  // Only 1 turns copying on; 2 reads as off.
  s.copy_source = BoxState(line(13), defaults.copy_source) == 1 ? 1 : 0;
  s.fit_minimum = Number(line(9), 1, 100, defaults.fit_minimum);
  s.repetition_weight = Number(line(14), 0, 100, defaults.repetition_weight);
  ReadWindow(line(12), s);
  // Empty pieces from doubled tabs are skipped, and files that are gone are dropped while the
  // order of the rest is kept.
  for (const QString& file : Decode(line(15)).split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (QFileInfo(file).isFile()) s.earlier_translations.append(file);
  return s;
}

}  // namespace verbadraft::shell

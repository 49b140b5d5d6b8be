/*
 * Sorts the selection into XLIFF files, which only get a refusal box, and the rest, each copied
 * beside itself as a ".doc" and handed to the open callback as a file URL. A copy that fails is
 * reported and skipped. The boxes come in a fixed order: the XLIFF refusal, then the save-back
 * reminder, then the errors for each file, then the empty-selection notice.
 */
#include "shell/word_handoff.h"

#include <QUrl>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "codec/error.h"
#include "roundtrip/names.h"

namespace verbadraft::shell {

namespace {

// The path is built from the bytes read as UTF-8, so a non-ASCII name is not read in the local
// code page.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The address of a local file for the system's open action. A path that is not UTF-8 (bytes
// on Linux) goes percent-encoded byte for byte, so that it still names the copy just made.
QUrl LocalFileUrl(const std::string& path) {
  if (Shown(path) == path) return QUrl::fromLocalFile(QString::fromStdString(path));
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

bool IsXliff(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  // Only ASCII letters are lowered, so "NAME.XLF" counts as XLIFF; a name shorter than four
  // characters never does.
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".xlf";
}

}  // namespace

void HandOffToWord(Host& host, const FileSelection& selection,
                   const std::function<void(const QUrl& copy)>& open) {
  std::vector<std::string> texts, xliff;
  for (const std::string& name : selection.names) (IsXliff(name) ? xliff : texts).push_back(name);
  if (!xliff.empty()) {
    std::string names;
    for (const std::string& name : xliff) names += Shown(name) + "\r\n";
    host.MessageBox(names +
                        "An XLIFF file is opened in a CAT tool (Trados Studio, memoQ, Phrase, "
                        "Wordfast, OmegaT...), which protects its tags. A word processor would "
                        "break it, so no .doc copy was made and nothing was opened.",
                    "", Icon::kNone);
  }
  // The reminder also shows for an empty selection, since an empty selection has no XLIFF files
  // either.
  if (!texts.empty() || xliff.empty())
    host.MessageBox(
        "Please note that a .doc (MS-Word) copy of your file(s) will be created.\r\n"
        "When you finish the translation, you would need to save it\r\n"
        "in Unicode text format again overwritting the original text file.",
        "", Icon::kNone);
  for (const std::string& name : texts) {
    const std::string source = JoinPath(selection.folder, name);
    std::string copy;
    std::error_code error;
    try {
      // Four characters are cut whatever the extension is: "a.txt" gives "a.doc", and "ab.html"
      // gives "ab..doc".
      copy = DropLastChars(source, 4) + ".doc";
      // A name such as "x.doc" would be its own copy: never overwrite the file handed over.
      if (std::filesystem::equivalent(PathOf(source), PathOf(copy), error))
        error = std::make_error_code(std::errc::file_exists);
      else
        error.clear();
      // equivalent may set error when the copy does not exist yet; that error was cleared above,
      // so only the same-file case stops the copy.
      if (!error)
        std::filesystem::copy_file(PathOf(source), PathOf(copy),
                                   std::filesystem::copy_options::overwrite_existing, error);
    } catch (const Error& e) {
      host.MessageBox(
          "The .doc copy of this file could not be made:\r\n" + source + "\r\n" + e.cause(), "",
          Icon::kNone);
      continue;
    }
    // Copy failures, and the same-file case, are reported with the copy's name and the system's
    // message.
    if (error) {
      host.MessageBox(
          "The .doc copy of this file could not be made:\r\n" + copy + "\r\n" + error.message(), "",
          Icon::kNone);
      continue;
    }
    open(LocalFileUrl(copy));
  }
  if (selection.names.empty()) {
    host.HideStatus();
    host.MessageBox("Please select at least one file from the right-hand file list.", "",
                    Icon::kNone);
  }
}

}  // namespace verbadraft::shell

#include "tm/earlier_files.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/names.h"
#include "roundtrip/previous.h"
#include "roundtrip/source_texts.h"
#include "roundtrip/streams.h"
#include "roundtrip/translations.h"
#include "tm/tmx_reader.h"
#include "tm/tmx_writer.h"
#include "xliff/reader.h"

namespace verbadraft::tm {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && Lower(s).compare(s.size() - end.size(), end.size(), end) == 0;
}

std::filesystem::file_time_type ModifiedAt(const std::string& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(PathOf(path), ec);
  if (ec) throw Error("The file cannot be read", path);
  return t;
}

class Memory : public MemoryFormat {
 public:
  std::unique_ptr<EarlierTranslations> Load(const std::vector<std::string>& files,
                                            const std::string& replaced,
                                            Host& host) const override {
    return LoadEarlier(files, replaced, host);
  }
  void WriteTmx(const std::string& trans1, Host& host) const override {
    // "-trans1.xlf" and "-trans1.txt" alike.
    const std::string base = DropLastChars(trans1, std::string_view("-trans1.xlf").size());
    const std::size_t slash = base.find_last_of("/\\");
    const std::string tmx = base + "-trans.tmx";
    const std::string drawing = base.substr(slash + 1) + ".dxf";
    if (EndsWith(trans1, "-trans1.txt")) {
      // A pair with its drawing beside it has its memory written by PairTmx: here the pair's
      // sources are nowhere to be had.
      host.AppendLog("No translation memory written (" + Shown(tmx) + "): the drawing " +
                     Shown(base) + ".dxf is not beside the translation file\r\n");
      return;
    }
    const int units = WriteTmxOfXliff(trans1, tmx, drawing, host.TargetLanguage());
    if (units > 0)
      host.AppendLog("Translation memory: " + std::to_string(units) + " units - " + Shown(tmx) +
                     "\r\n");
  }
  std::unique_ptr<PairMemory> PairTmx(const std::string& trans1, const Translations& translations,
                                      Host& host) const override {
    const std::string base = DropLastChars(trans1, std::string_view("-trans1.txt").size());
    return MakePairTmx(base + "-trans.tmx", base + ".dxf", translations, host);
  }
};

}  // namespace

namespace {

void AddXliffUnits(TranslationMemory& memory, int file, const std::string& path,
                   xliff::Reader::Parts parts) {
  xliff::Reader reader(path, parts);
  xliff::UnitContent unit;
  while (reader.NextContent(unit)) {
    // A target the same as its source is a copy made for the CAT tool (or a text that needs
    // none): nothing to carry over as a translation.
    if (!unit.has_target || unit.target.empty() || unit.target == unit.source) continue;
    memory.Add(file, {xliff::PiecesOf(unit.source), xliff::PiecesOf(unit.target), unit.handle});
  }
}

}  // namespace

void AddXliffFile(TranslationMemory& memory, int file, const std::string& path) {
  // Sources, targets and handles are all the memory takes, and the parser reads little else.
  // A file refused so is read again whole: what is wrong may stand in what was left out, and
  // the error then names it where it stands (the units read twice are kept once).
  try {
    AddXliffUnits(memory, file, path, xliff::Reader::Parts::kSourcesAndTargets);
  } catch (const Error&) {
    AddXliffUnits(memory, file, path, xliff::Reader::Parts::kAll);
  }
}

void AddTextPair(TranslationMemory& memory, int file, const std::string& trans1, Host& host) {
  // The sources are the texts of the drawing the pair was extracted from, NAME.dxf beside it,
  // taken only when it still gives the pair's trans2 file line for line.
  const std::string trans2 =
      DropLastChars(trans1, std::string_view("-trans1.txt").size()) + "-trans2.txt";
  if (!filecheck(trans2))
    throw Error("The trans2 file " + Shown(trans2) + " is not beside the earlier translation file",
                trans1);
  Translations translations = LoadTextTranslations(trans1);
  const std::vector<std::uint32_t> ids = translations.ids();
  const SourceTexts sources =
      FindSourceTexts(host, trans1, trans2, std::set<std::uint32_t>(ids.begin(), ids.end()));
  if (!sources.unavailable.empty())
    throw Error("The sources of the earlier translations cannot be read: " + sources.unavailable,
                trans1);
  for (std::uint32_t id : ids) {
    const auto text = sources.texts.find(id);
    const std::optional<std::u16string_view> translation = translations.Find(id);
    if (text == sources.texts.end() || !translation || *translation == text->second) continue;
    const auto handle = sources.handles.find(id);
    memory.Add(file, {{{false, text->second}},
                      {{false, std::u16string(*translation)}},
                      handle == sources.handles.end() ? std::u16string() : handle->second});
  }
}

std::unique_ptr<TranslationMemory> LoadEarlier(const std::vector<std::string>& files,
                                               const std::string& replaced, Host& host) {
  struct File {
    std::string path, shown;
    std::filesystem::file_time_type modified;
  };
  std::vector<File> ordered;
  for (const std::string& path : files) {
    if (!filecheck(path)) throw Error("The earlier translation file is not there", path);
    ordered.push_back({path, path, ModifiedAt(path)});
  }
  if (!replaced.empty() && filecheck(replaced))
    ordered.push_back({replaced, PreviousPath(replaced), ModifiedAt(replaced)});
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const File& a, const File& b) { return a.modified < b.modified; });
  auto memory = std::make_unique<TranslationMemory>();
  for (const File& f : ordered) {
    const int file = memory->AddFile(f.shown);
    if (EndsWith(f.path, ".tmx")) {
      AddTmxFile(*memory, file, f.path);
    } else if (EndsWith(f.path, "-trans1.txt")) {
      AddTextPair(*memory, file, f.path, host);
    } else if (EndsWith(f.path, ".txt")) {
      throw Error(
          "A text file of earlier translations is a trans1 file (NAME-trans1.txt) with its "
          "trans2 file and drawing beside it",
          f.path);
    } else {
      AddXliffFile(*memory, file, f.path);
    }
    if (f.path == replaced) memory->UnlistIfEmpty(file);
  }
  // One line per source, for the first few: a file of another drawing may differ in hundreds.
  constexpr std::size_t kShown = 20;
  const auto& conflicts = memory->conflicts();
  for (std::size_t i = 0; i < conflicts.size() && i < kShown; ++i) {
    const auto& c = conflicts[i];
    std::u16string source = c.source.substr(0, 80);
    if (source.size() < c.source.size()) source += u"...";
    std::string line = "\"";
    line += utf8::Encode(source);
    line += "\" is translated differently in ";
    line += Shown(memory->origins()[c.older]);
    line += " and ";
    line += Shown(memory->origins()[c.newer]);
    line += "; the newest, ";
    line += Shown(memory->origins()[c.newer]);
    line += ", wins\r\n";
    host.AppendLog(line);
  }
  if (conflicts.size() > kShown)
    host.AppendLog(std::to_string(conflicts.size() - kShown) +
                   " more sources are translated differently; the newest file wins\r\n");
  return memory;
}

const MemoryFormat& Format() {
  static const Memory format;
  return format;
}

}  // namespace verbadraft::tm

/*
 * Runs the count command. It reads the options into a console host and count settings, groups the
 * drawings into selections, and counts each selection with CountWords into one shared report,
 * which is written if asked. Options and drawings may be mixed, and "--" ends the options. Earlier
 * translation files are loaded once, before any drawing is counted. The exit status is 2 for a
 * usage error, 1 for a failure or no drawings, else 0.
 */
#include "cli/count_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/arguments.h"
#include "cli/console_host.h"
#include "codec/error.h"
#include "count/count.h"
#include "roundtrip/names.h"
#include "roundtrip/streams.h"
#include "tm/earlier_files.h"

namespace verbadraft {

namespace {

// The text that --help prints on standard output, and that Usage prints after a problem.
constexpr const char* kCountUsage = R"(Usage:
  verbadraft-cli count [--mtext|--no-mtext] [--dtext|--no-dtext] [--other|--no-other]
                       [--annotations|--no-annotations] [--ignore-numbers|--count-numbers]
                       [--report FILE.csv|FILE.json|FILE.html] [--repetition-weight PERCENT]
                       [--reuse FILE... [--band-weights P,P,P,P,P,P]] [--jobs N]
                       DRAWING...

count  counts the words a translator gets to translate in each text DXF drawing, and their
       total: the words of the units that extract --xliff writes with the same options (texts
       without a letter, which are marked not to translate, left out).
         --mtext / --no-mtext      paragraph texts (MTEXT): on by default
         --dtext / --no-dtext      single-line texts (TEXT, attributes): on by default
         --other / --no-other      the text of every other object (dimensions...): off by default
         --annotations / --no-annotations
                                   multileader texts, table cells and dimension text overrides:
                                   on by default
         --ignore-numbers          leave out words that hold a digit (Room 101 is one word): the
                                   default; --count-numbers counts them
         --report FILE             also write the quote analysis, per drawing and in total:
                                   segments (units), words, characters without and with
                                   spaces, CJK characters (Han, kana, Hangul), and segments and
                                   words split into new and repeated (a unit whose text came
                                   earlier in the run, in the same drawing or an earlier one;
                                   formatting codes and spacing aside, case kept), and the
                                   weighted words; as CSV, as JSON for FILE.json, or as an
                                   HTML page to print for FILE.html. In the CSV file
                                   "repeated" is the repeated segments and "not_counted" the
                                   cause for a drawing that could not be counted. The words
                                   that hold a digit are a column of their own, number_words,
                                   counted in words or not as --ignore-numbers says, which the
                                   report's header tells (number_words_in_words)
         --repetition-weight PERCENT
                                   what a repeated word counts in the weighted words, in
                                   percent of a new word (0 to 100): 30 by default
         --reuse FILE...           quote against earlier translations (the files up to the
                                   next option or drawing: XLIFF, TMX, trans1 text files, as
                                   extract --reuse takes them): the new words go by their
                                   unit's best match into the bands tm_exact_words,
                                   tm_95_99_words, tm_85_94_words, tm_75_84_words,
                                   tm_50_74_words and tm_no_match_words of the report (a later
                                   occurrence of a text stays a repetition; the bands and the
                                   repeated words add up to the words), weighted by the grid
         --band-weights P,P,P,P,P,P
                                   the grid: what a word of each band counts, in percent of a
                                   new word, exact first: 30,60,70,80,100,100 by default
         --jobs N                  count N drawings at once (by default one per core); the
                                   report and its repetitions are those of --jobs 1
A word is a run of letters of any script, digits and hyphens (a hyphen standing alone is none);
each Chinese, Japanese, Thai, Lao, Khmer and Myanmar character is a word by itself.
Counts are grouped in thousands by the separator of the locale that LC_ALL, LC_NUMERIC or LANG
names. The log goes to standard output, messages to standard error. Exit status: 0 when every
drawing was counted, 1 when one could not be or none was given, 2 for a usage error.
)";

// Prints the problem and then the whole count usage to standard error; 2 is the exit status for a
// usage error.
int Usage(const std::string& problem) {
  std::cerr << "verbadraft-cli: " << problem << "\n\n" << kCountUsage;
  return 2;
}

bool EndsWith(std::string s, const std::string& end) {
  if (s.size() < end.size()) return false;
  // Only the copy is lowered, so the caller's string is kept, and end must be given in lower case:
  // "PLAN.DXF" ends with ".dxf".
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The ICU locale of the user's number settings, found as POSIX programs find theirs: LC_ALL,
// then LC_NUMERIC, then LANG ("es_ES.UTF-8@euro" gives es_ES). Empty, for ICU's own default,
// when none is set.
std::string NumberLocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    // An unset or empty variable passes on to the next one, so an empty LC_ALL does not hide LANG.
    if (value == nullptr || *value == '\0') continue;
    std::string locale(value);
    // Cuts at the first '.' or '@': "de_DE.UTF-8" gives de_DE, and a value with neither stays
    // whole.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // C and POSIX name no language, so a fixed POSIX locale is used for them.
    if (locale == "C" || locale == "POSIX") return "en_US_POSIX";
    return locale;
  }
  return "";
}

// A whole number from 0 to 100, a "%" after it allowed.
bool ParsePercent(std::string text, int& percent) {
  // Only one trailing "%" is taken off: "50%%" leaves "50%", which then fails the digit check.
  if (!text.empty() && text.back() == '%') text.pop_back();
  // Three digits at most keeps v below 1000 before the range check, so "0100" is refused even
  // though its value is 100.
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 100) return false;
  // percent is written only on success, so a failed parse leaves the caller's value as it was.
  percent = v;
  return true;
}

// Six percentages separated by commas, the band grid's, exact first.
bool ParseGrid(const std::string& text, BandWeights& weights) {
  // The pieces go into a copy, so a bad grid leaves weights untouched.
  BandWeights parsed{};
  std::size_t band = 0, from = 0;
  for (;;) {
    // For the last piece comma is npos, and npos - from still reaches to the end of the text.
    const std::size_t comma = text.find(',', from);
    // A piece beyond kBands is refused before it is stored; an empty piece, as in "30,,70", fails
    // ParsePercent.
    if (band == kBands || !ParsePercent(text.substr(from, comma - from), parsed[band]))
      return false;
    ++band;
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // Too few pieces, such as "30,60", are refused here.
  if (band != kBands) return false;
  weights = parsed;
  return true;
}

bool IsSeparatorChar(char c) { return c == '/' || (kSeparator == '\\' && c == '\\'); }

// u8string gives char8_t bytes, which are copied one for one into the std::string the core takes
// as a UTF-8 path.
std::string Utf8Of(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The drawings as selections, in the order given. All of them go into one selection, so that
// the run logs one total: the deepest folder they share and their paths below it. Relative
// paths are made absolute when absolute ones are among them. Only drawings without a common
// folder at all (on different drives) are split into one selection per folder.
std::vector<FileSelection> SelectionsOf(std::vector<std::string> paths) {
  // Relative and absolute paths together cannot share a folder prefix as written, so the relative
  // ones are made absolute below; a path that fails to convert stays as given.
  bool any_absolute = false, all_absolute = true;
  for (const auto& p : paths) {
    const bool absolute = PathOf(p).is_absolute();
    any_absolute = any_absolute || absolute;
    all_absolute = all_absolute && absolute;
  }
  if (any_absolute && !all_absolute) {
    for (auto& p : paths) {
      std::error_code ec;
      auto absolute = std::filesystem::absolute(PathOf(p), ec);
      if (!ec) p = Utf8Of(absolute);
    }
  }
  // True when every path has a separator at k, the same first k characters as the first path, and
  // at least one character after k, so that each path keeps a name.
  auto shared_at = [&](std::size_t k) {
    for (const auto& p : paths) {
      if (p.size() <= k + 1 || !IsSeparatorChar(p[k]) || p.compare(0, k, paths[0], 0, k) != 0)
        return false;
    }
    return true;
  };
  // paths must not be empty, since the first path is read here; the caller passes them only when
  // there are drawings.
  const std::string& first = paths[0];
  // Walks the first path's separators from its end, so the deepest shared folder is found first:
  // /a/b/x.dxf and /a/c/y.dxf fail at k=4 and share /a at k=2, giving names b/x.dxf and c/y.dxf.
  for (std::size_t k = first.size(); k-- > 0;) {
    if (IsSeparatorChar(first[k]) && shared_at(k)) {
      FileSelection one{first.substr(0, k), {}};  // at the root: "" and the separator
      for (const auto& p : paths) one.names.push_back(p.substr(k + 1));
      return {one};
    }
  }
  // Relative paths with no folder in common, such as a.dxf and b.dxf, are taken as names in the
  // working folder.
  if (!any_absolute) return {FileSelection{".", paths}};
  // Absolute paths with no shared separator prefix fall back to one selection per run of
  // consecutive paths in one folder.
  return SelectionsByFolder(paths);
}

}  // namespace

int RunCountCommand(const std::vector<std::string>& args) {
  ConsoleHost host;
  // The defaults the usage tells of: paragraph, single-line and annotation texts on. kNumbers set
  // to true means words holding a digit are left out, as --ignore-numbers sets it.
  host.flags[Flag::kMText] = true;
  host.flags[Flag::kDText] = true;
  host.flags[Flag::kAnnotations] = true;
  host.flags[Flag::kNumbers] = true;
  host.SetJobs(DefaultJobs());
  std::optional<std::string> report_path;
  int weight = 30;
  std::vector<std::string> earlier_files;
  BandWeights band_weights = kDefaultBandWeights;
  std::vector<std::string> files;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument, a lone "-", anything not starting with '-', and everything after "--" is
    // a drawing.
    if (options_done || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kCountUsage;
      return 0;
    } else if (host.TakeObjectOption(a)) {
    } else if (a == "--ignore-numbers" || a == "--count-numbers") {
      host.flags[Flag::kNumbers] = a == "--ignore-numbers";
    } else if (a == "--report") {
      if (i + 1 >= args.size()) return Usage("--report needs a file name");
      // The next argument is taken as the name even if it starts with '-'. It is then checked for
      // a report ending, case aside, so ".HTM" is accepted.
      report_path = args[++i];
      if (!EndsWith(*report_path, ".csv") && !EndsWith(*report_path, ".json") &&
          !EndsWith(*report_path, ".html") && !EndsWith(*report_path, ".htm"))
        return Usage("the report's name must end in .csv, .json or .html");
    } else if (a == "--reuse") {
      const std::size_t first = i + 1;
      // Files are taken up to the next option or an argument ending in .dxf, which begins the
      // drawings; a repeated --reuse adds to the same list.
      while (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
             !EndsWith(args[i + 1], ".dxf"))
        earlier_files.push_back(args[++i]);
      // i still at the option means no file followed it.
      if (i + 1 == first) return Usage("--reuse needs the earlier translation files");
    } else if (a == "--band-weights") {
      if (i + 1 >= args.size() || !ParseGrid(args[i + 1], band_weights))
        return Usage(
            "--band-weights needs six whole percentages from 0 to 100, such as "
            "30,60,70,80,100,100");
    } else if (a == "--jobs") {
      const auto jobs = TakeJobs(args, i);
      if (!jobs) return Usage(kJobsUsage);
      host.SetJobs(*jobs);
    } else if (a == "--repetition-weight") {
      // ParsePercent writes weight only on success, and ++i then steps over the value.
      if (i + 1 >= args.size() || !ParsePercent(args[i + 1], weight))
        return Usage("--repetition-weight needs a whole percentage from 0 to 100");
      ++i;
    } else {
      return Usage("unknown option \"" + a + "\" for count");
    }
  }

  CountSettings settings;
  // An empty locale leaves number grouping to ICU's default.
  settings.locale = NumberLocaleFromEnvironment();
  settings.repetition_weight = weight;
  settings.band_weights = band_weights;
  // Owns the loaded memory for the whole run, since settings.earlier only points into it.
  std::unique_ptr<tm::TranslationMemory> earlier;
  // One report for all selections, so that repetitions are found across them.
  CountReport report;
  // Only with --report does CountWords get the report to fill.
  if (report_path) settings.report = &report;
  bool ok = true;
  try {
    // With no drawings the earlier files are not loaded at all.
    if (!earlier_files.empty() && !files.empty()) {
      earlier = tm::LoadEarlier(earlier_files, {}, host);
      settings.earlier = earlier.get();
    }
    if (files.empty()) {
      // With no drawings an empty selection is still passed to CountWords; the status is 1
      // whatever it returns, as the usage says.
      CountWords(host, FileSelection{}, settings);
      return 1;
    }
    // Every selection is counted even after one fails, all into the same report, so repetitions
    // are found across selections.
    for (const auto& selection : SelectionsOf(files)) {
      RunResult r = CountWords(host, selection, settings);
      ok = ok && r.ok();
    }
    // The report is written only when nothing threw before it.
    if (report_path) WriteCountReport(report, *report_path);
  } catch (const Error& e) {
    // An Error from loading, counting or writing is shown through the host on standard error and
    // makes the status 1.
    host.MessageBox(e.Describe(), "", Icon::kNone);
    ok = false;
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace verbadraft

// The report as a page a client opens in any browser and prints: no script, no file beside it.
#include <string>
#include <string_view>

#include "count/count.h"
#include "count/number_format.h"
#include "roundtrip/names.h"

namespace verbadraft {

// The fixed columns in the order ReportCells fills them. Consecutive entries with the same group
// share one group heading, so a new column must sit beside the others of its group and at the same
// index as its cell.
const std::vector<ReportColumn>& ReportColumns() {
  static const std::vector<ReportColumn> columns = {
      {"Segments", "All"},
      {"Segments", "New"},
      {"Segments", "Repeated"},
      {"Words", "All"},
      {"Words", "New"},
      {"Words", "Repeated"},
      {"Words", "Weighted"},
      {"Words", "With digits"},
      {"Characters", "No spaces"},
      {"Characters", "With spaces"},
      {"Characters", "CJK"},
  };
  return columns;
}

std::string WordsWithDigits(const CountOptions& options) {
  // Returns fixed HTML text, which CountReportHtml inserts without escaping.
  return options.ignore_numbers
             ? "not in the word total, shown apart under With digits (Room 101 is one word)"
             : "in the word total, and shown apart under With digits";
}

std::vector<std::string> ReportCells(const DrawingCount& d, int weight, const CountFormat& f) {
  // A drawing that was not counted gets no cells; the page then gives its row one cell spanning
  // all columns, with the reason.
  if (!d.not_counted.empty()) return {};
  return {f(d.segments),
          f(d.unique_segments),
          f(d.repeated_segments),
          f(d.words),
          f(d.unique_words),
          f(d.repeated_words),
          f.Hundredths(d.WeightedHundredths(weight)),
          f(d.number_words),
          f(d.characters),
          f(d.characters_with_spaces),
          f(d.cjk_characters)};
}

namespace {

std::string Escape(std::string_view text) {
  std::string s;
  // Escapes the characters that matter in HTML text and double-quoted attributes, after Shown has
  // put the text into its shown form.
  for (char c : Shown(std::string(text))) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      default:
        s += c;
    }
  }
  return s;
}

// The slash always separates; the backslash only where the platform separator is the backslash.
bool IsSeparator(char c) { return c == '/' || (kSeparator == '\\' && c == '\\'); }

// The folder all drawings share, up to its last separator; the rows then name what follows.
std::size_t SharedFolderLength(const std::vector<DrawingCount>& drawings) {
  // Shrinks length to the prefix all paths share, then backs off to just after its last separator.
  // "/a/b/x.dwg" and "/a/b/y.dwg" share "/a/b/" (5), while "/a/bc.dwg" and "/a/bd.dwg" share
  // "/a/b" and fall back to "/a/" (3). A single drawing gives its own folder.
  if (drawings.empty()) return 0;
  std::size_t length = drawings[0].path.size();
  for (const DrawingCount& d : drawings) {
    std::size_t i = 0;
    while (i < length && i < d.path.size() && d.path[i] == drawings[0].path[i]) ++i;
    length = i;
  }
  while (length > 0 && !IsSeparator(drawings[0].path[length - 1])) --length;
  return length;
}

std::string Objects(const CountOptions& o) {
  std::string s;
  auto add = [&](bool on, const char* what) {
    if (!on) return;
    if (!s.empty()) s += ", ";
    s += what;
  };
  add(o.mtext, "paragraph texts (MTEXT)");
  add(o.dtext, "single-line texts and attributes (DTEXT)");
  add(o.annotations, "multileaders, tables and dimensions");
  add(o.others, "all other objects");
  // With every kind of object off, the line reads "none" rather than staying blank.
  return s.empty() ? "none" : s;
}

constexpr const char* kStyle = R"(<style>
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10pt; margin: 2em; color: #111; }
h1 { font-size: 16pt; margin: 0 0 0.6em 0; }
h2 { font-size: 12pt; margin: 1.6em 0 0.4em 0; }
table { border-collapse: collapse; }
table.about td { padding: 0.15em 1.2em 0.15em 0; vertical-align: top; }
table.about td:first-child { color: #555; }
table.figures { margin-top: 1.2em; width: 100%; }
table.figures th, table.figures td { border: 1px solid #999; padding: 0.25em 0.5em; }
table.figures th { background: #e8e8e8; font-weight: bold; }
table.figures td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.figures td.cause { color: #a00; font-style: italic; }
table.figures tr.total td { font-weight: bold; border-top: 2px solid #333; background: #f4f4f4; }
th.strong, td.strong { background: #fff6d5; }
tr.total td.strong { background: #f5e8b0; }
p.note { color: #555; font-size: 9pt; }
@media print { body { margin: 0; } th { -webkit-print-color-adjust: exact; print-color-adjust: exact; } tr { break-inside: avoid; } }
</style>
)";

}  // namespace

std::string CountReportHtml(const CountReport& report) {
  const CountFormat format(report.locale);
  const int weight = report.repetition_weight;
  // Row names drop these leading characters, and the about table shows them once as the folder.
  const std::size_t shared = SharedFolderLength(report.drawings);
  std::vector<ReportColumn> columns = ReportColumns();
  // Band columns come after the fixed ones, matching the band cells appended after ReportCells in
  // each row.
  if (report.banded)
    columns.insert(columns.end(), BandReportColumns().begin(), BandReportColumns().end());
  auto strong = [](const ReportColumn& c) {
    // Only the Weighted column is highlighted, in its heading and in every row.
    return std::string_view(c.heading) == "Weighted" ? " strong" : "";
  };

  std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>Word count and repetition analysis</title>\n";
  h += kStyle;
  h += "</head>\n<body>\n<h1>Word count and repetition analysis</h1>\n<table class=\"about\">\n";
  auto about = [&](const char* name, const std::string& value) {
    h += "<tr><td>" + std::string(name) + "</td><td>" + value + "</td></tr>\n";
  };
  about("Date", Escape(report.date));
  // Left out when the paths share no folder, which gives a length of 0.
  if (shared > 0) about("Folder", Escape(report.drawings[0].path.substr(0, shared)));
  about("Drawings", Escape(report.CountedLabel()));
  about("Texts counted", Escape(Objects(report.options)));
  about("Words with digits", WordsWithDigits(report.options));
  // The value is built only from the weight and fixed text, so it needs no escaping; a weight of
  // 30 reads "weighted at 30 % ...".
  about("Repetitions", "weighted at " + std::to_string(weight) +
                           "&nbsp;%: weighted words = new words + " + std::to_string(weight) +
                           "&nbsp;% of repeated words");
  if (report.banded) about("Translation memory", Escape(BandGrid(report.band_weights)));
  h += "</table>\n";

  // Two heading rows: the groups, then each column's own heading under its group.
  h += "<table class=\"figures\">\n<thead>\n<tr><th rowspan=\"2\">Drawing</th>";
  // Counts runs of columns with the same group: the fixed columns give Segments over 3, Words over
  // 5 and Characters over 3, followed by the band groups.
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t span = 1;
    while (i + span < columns.size() &&
           std::string_view(columns[i + span].group) == columns[i].group)
      ++span;
    h += "<th colspan=\"" + std::to_string(span) + "\">" + columns[i].group + "</th>";
    i += span;
  }
  h += "</tr>\n<tr>";
  for (const ReportColumn& c : columns)
    h += "<th class=\"" + std::string(strong(c)) + "\">" + c.heading + "</th>";
  h += "</tr>\n</thead>\n<tbody>\n";
  auto row = [&](const DrawingCount& d, const std::string& name, const char* css) {
    h += "<tr" + std::string(css) + "><td>" + Escape(name) + "</td>";
    std::vector<std::string> cells = ReportCells(d, weight, format);
    // Band cells are added only to counted rows, so a not-counted row stays empty and takes the
    // spanning cause cell.
    if (report.banded && !cells.empty())
      for (std::string& cell : BandReportCells(d, format)) cells.push_back(std::move(cell));
    if (cells.empty()) {
      h += "<td class=\"cause\" colspan=\"" + std::to_string(columns.size()) +
           "\">Not counted: " + Escape(d.not_counted) + "</td>";
    }
    // cells[i] takes the class of columns[i], so the cells must come in column order.
    for (std::size_t i = 0; i < cells.size(); ++i)
      h += "<td class=\"n" + std::string(strong(columns[i])) + "\">" + Escape(cells[i]) + "</td>";
    h += "</tr>\n";
  };
  // Rows name each drawing by its path after the shared folder, e.g. "x.dwg" under "/a/b/".
  for (const DrawingCount& d : report.drawings) row(d, d.path.substr(shared), "");
  h += "</tbody>\n<tfoot>\n";
  // The total row goes in tfoot after all drawings, labelled with the counted label.
  row(report.total, "Total: " + report.CountedLabel(), " class=\"total\"");
  h += "</tfoot>\n</table>\n";
  h += "<p class=\"note\">Segments are the texts a CAT tool offers to translate, one for each "
       "text of a drawing; texts without a letter (numbers, symbols) are not offered and not "
       "counted. A segment is repeated when the same text (formatting removed, spacing "
       "ignored, capitals kept) came earlier in this set of drawings. Chinese and Japanese "
       "characters count one word each.</p>\n";

  std::string missing;
  // Lists every not-counted drawing again with its full path; the heading appears only when there
  // is at least one.
  for (const DrawingCount& d : report.drawings)
    if (!d.not_counted.empty())
      missing += "<li>" + Escape(d.path) + ": " + Escape(d.not_counted) + "</li>\n";
  if (!missing.empty()) h += "<h2>Drawings not counted</h2>\n<ul>\n" + missing + "</ul>\n";
  h += "</body>\n</html>\n";
  return h;
}

}  // namespace verbadraft

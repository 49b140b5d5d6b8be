/*
 * Fills and saves the quote analysis window. SetReport keeps a copy of the CountReport in report_,
 * writes its heading text into lblAbout, and builds the table: one row per drawing and a bold
 * total row, with the band columns added when the report is banded. cmdSave asks ask_path_ for a
 * file and passes any non-empty answer to SaveReport, which writes whatever report_ last received
 * and reports failures through tell_. QuoteFileFilters and WithReportEnding serve the save dialog,
 * so that the chosen filter supplies an ending the typed name lacks.
 */
#include "shell/quote_window.h"

#include <QDir>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

#include "codec/error.h"
#include "count/number_format.h"
#include "shell/twips.h"

namespace verbadraft::shell {

namespace {

// Passes the size explicitly, so the whole byte string is decoded as UTF-8 rather than stopping at
// the first NUL.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

// Every cell is enabled and selectable but not editable; figures are right-aligned and the total
// row is bold. The table takes ownership of each item once setItem receives it.
QTableWidgetItem* Cell(const QString& text, bool number, bool bold = false) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (bold) {
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
  }
  return item;
}

}  // namespace

QString QuoteFileFilters() {
  return QStringLiteral("Web page for the client (*.html);;CSV table (*.csv);;JSON (*.json)");
}

// A name that already ends in one of the four endings is kept as it is, in any letter case, so
// "Quote.CSV" stays unchanged. Otherwise the ending comes from the filter text: for "CSV table
// (*.csv)", mid(star + 2) gives ".csv)" and chopped(1) drops the ")", giving ".csv". A filter
// without "(*" falls back to ".html".
QString WithReportEnding(const QString& path, const QString& chosen_filter) {
  for (const char* ending : {".html", ".htm", ".csv", ".json"})
    if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return path;
  const qsizetype star = chosen_filter.indexOf(QStringLiteral("(*"));
  const QString ending =
      star < 0 ? QStringLiteral(".html") : chosen_filter.mid(star + 2).chopped(1);  // "(*.csv)"
  return path + ending;
}

frmQuote::frmQuote(QWidget* owner, std::function<QString()> ask_path,
                   std::function<void(const std::string&)> tell)
    : QWidget(owner, Qt::Window), ask_path_(std::move(ask_path)), tell_(std::move(tell)) {
  setObjectName(QStringLiteral("frmQuote"));
  setWindowTitle(QStringLiteral("Quote analysis"));
  setFont(Tahoma(9));
  resize(TwipSize(14400, 6600));

  lblAbout = new QLabel(this);
  lblAbout->setObjectName(QStringLiteral("lblAbout"));
  lblAbout->setWordWrap(true);
  grdQuote = new QTableWidget(this);
  grdQuote->setObjectName(QStringLiteral("grdQuote"));
  grdQuote->verticalHeader()->hide();
  grdQuote->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdQuote->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdQuote->setWordWrap(false);
  cmdSave = new QPushButton(QStringLiteral("Save report…"), this);
  cmdSave->setObjectName(QStringLiteral("cmdSave"));
  cmdClose = new QPushButton(QStringLiteral("Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdSave);
  buttons->addWidget(cmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblAbout);
  layout->addWidget(grdQuote, 1);
  layout->addLayout(buttons);

  connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
  // An empty path means the dialog was cancelled, and nothing is written.
  connect(cmdSave, &QPushButton::clicked, this, [this] {
    const QString path = ask_path_();
    if (!path.isEmpty()) SaveReport(path);
  });
}

// The copy in report_ is what SaveReport writes later. The table has one column more than the
// report columns, for the drawing name, and one row more than the drawings, for the total.
void frmQuote::SetReport(const CountReport& report) {
  report_ = report;
  const CountFormat format(report.locale);
  std::vector<ReportColumn> columns = ReportColumns();
  if (report.banded)
    columns.insert(columns.end(), BandReportColumns().begin(), BandReportColumns().end());
  const int weight = report.repetition_weight;

  QString about = Text(report.CountedLabel());
  if (!report.date.empty()) about = Text(report.date) + QStringLiteral("    ") + about;
  about += QStringLiteral("    Weighted words = new words + %1 % of repeated words").arg(weight);
  about += QStringLiteral("    Words with digits: ") +
           QString::fromStdString(WordsWithDigits(report.options));
  if (report.banded) about += QStringLiteral("\n") + Text(BandGrid(report.band_weights));
  lblAbout->setText(about);

  // clear() alone would leave the spans of an earlier report's "Not counted" rows in place, so
  // clearSpans follows it.
  grdQuote->clear();
  grdQuote->clearSpans();
  grdQuote->setColumnCount(static_cast<int>(columns.size()) + 1);
  QStringList headings{QStringLiteral("Drawing")};
  for (const ReportColumn& c : columns)
    headings << QString::fromLatin1(c.group) + "\n" + QString::fromLatin1(c.heading);
  grdQuote->setHorizontalHeaderLabels(headings);
  grdQuote->setRowCount(static_cast<int>(report.drawings.size()) + 1);

  // Band cells are added only when ReportCells gave figures. No figures means the drawing was not
  // counted, so a single red cell with the cause spans every figure column instead.
  auto fill = [&](int row, const DrawingCount& d, const QString& name, bool total) {
    auto* first = Cell(name, false, total);
    first->setToolTip(QDir::toNativeSeparators(Text(d.path)));
    grdQuote->setItem(row, 0, first);
    std::vector<std::string> cells = ReportCells(d, weight, format);
    if (!cells.empty())
      for (std::string& cell : BandReportCells(d, format)) cells.push_back(std::move(cell));
    if (cells.empty()) {
      auto* cause = Cell(QStringLiteral("Not counted: ") + Text(d.not_counted), false);
      cause->setForeground(QColor(0xA0, 0, 0));
      grdQuote->setItem(row, 1, cause);
      grdQuote->setSpan(row, 1, 1, static_cast<int>(columns.size()));
      return;
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
      grdQuote->setItem(row, static_cast<int>(i) + 1, Cell(Text(cells[i]), true, total));
  };
  int row = 0;
  for (const DrawingCount& d : report.drawings)
    fill(row++, d, QDir::toNativeSeparators(Text(d.path)).section(QDir::separator(), -1), false);
  fill(row, report.total, QStringLiteral("Total: ") + Text(report.CountedLabel()), true);
  grdQuote->resizeColumnsToContents();
  grdQuote->resizeRowsToContents();
  // The names take the room the figures leave; the window fits its rows, up to a screenful.
  grdQuote->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Sums the header, both frame edges and every row. Activating the layout first makes height()
  // and the table's height current, so chrome is the room the label, the buttons and the margins
  // take. For example, 400 for the rows plus 120 of chrome gives 520, which is then clamped
  // between Px(3000) and Px(9000).
  int rows = grdQuote->horizontalHeader()->sizeHint().height() + 2 * grdQuote->frameWidth();
  for (int r = 0; r < grdQuote->rowCount(); ++r) rows += grdQuote->rowHeight(r);
  layout()->activate();
  const int chrome = height() - grdQuote->height();
  resize(width(), std::clamp(rows + chrome, Px(3000), Px(9000)));
  cmdClose->setFocus();
}

// The codec's Error is described with its own Describe(), and any other std::exception with
// what(). Exceptions of any other type are not caught here.
bool frmQuote::SaveReport(const QString& path) {
  try {
    WriteCountReport(report_, path.toStdString());
    return true;
  } catch (const Error& e) {
    tell_("The report could not be saved:\r\n" + e.Describe());
  } catch (const std::exception& e) {
    tell_(std::string("The report could not be saved:\r\n") + e.what());
  }
  return false;
}

}  // namespace verbadraft::shell

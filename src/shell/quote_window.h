// frmQuote: the quote analysis of a Count Words run, opened from the Status window: a row per
// drawing and the total, drawings that could not be counted with their cause, and "Save
// report..." for the client's copy (CSV, JSON or an HTML page).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>

#include "count/count.h"

namespace verbadraft::shell {

class frmQuote : public QWidget {
  Q_OBJECT
 public:
  // ask_path asks where to save the report (an empty answer saves nothing); tell shows a box.
  frmQuote(QWidget* owner, std::function<QString()> ask_path,
           std::function<void(const std::string&)> tell);

  QLabel* lblAbout;
  QTableWidget* grdQuote;
  QPushButton* cmdSave;   // "Save report…"
  QPushButton* cmdClose;  // "Close"

  void SetReport(const CountReport& report);
  const CountReport& report() const { return report_; }
  // Writes the report to path in the form its ending names (.csv, .json, .html); a failure is
  // told in a box. True when written.
  bool SaveReport(const QString& path);

 private:
  std::function<QString()> ask_path_;
  std::function<void(const std::string&)> tell_;
  CountReport report_;
};

// The file dialog's filters, and the name with the ending of the chosen one when it has none
// of the three.
QString QuoteFileFilters();
QString WithReportEnding(const QString& path, const QString& chosen_filter);

}  // namespace verbadraft::shell

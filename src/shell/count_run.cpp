#include "shell/count_run.h"

#include <QLocale>

#include "count/count.h"

namespace verbadraft::shell {

RunResult CountWordsRun(Host& host, const FileSelection& selection, CountReport* report,
                        int repetition_weight) {
  // The program's locale: the user's number settings as the system keeps them (LC_ALL,
  // LC_NUMERIC or LANG here, the regional settings on Windows), named for ICU.
  const QString name = QLocale().name();
  CountSettings settings;
  settings.locale = name == QLatin1String("C") ? "en_US_POSIX" : name.toStdString();
  settings.report = report;
  settings.repetition_weight = repetition_weight;
  return CountWords(host, selection, settings);
}

}  // namespace verbadraft::shell

#include "shell/count_run.h"

#include <QLocale>

#include "codec/error.h"
#include "count/count.h"
#include "roundtrip/earlier.h"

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
  // The Options' earlier translations: the quote is then by match bands.
  std::unique_ptr<EarlierTranslations> earlier;
  const std::vector<std::string> files = host.EarlierFiles();
  if (const MemoryFormat* memory = host.Memory(); memory != nullptr && !files.empty()) {
    try {
      earlier = memory->Load(files, {}, host);
    } catch (const Error& e) {
      host.MessageBox("The earlier translations cannot be read:\r\n" + e.Describe(), "",
                      Icon::kExclamation);
      RunResult failed;
      failed.selected = !selection.names.empty();
      failed.failed = true;
      return failed;
    }
    settings.earlier = earlier.get();
  }
  return CountWords(host, selection, settings);
}

}  // namespace verbadraft::shell

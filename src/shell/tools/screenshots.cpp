// verbadraft-screenshots: pictures of the windows for the README and the manual. It starts the
// main window, grown larger than designed, on a folder of drawings, extracts two as a user would,
// extracts them again (the Status window with its progress bar is taken at the overwrite question,
// which is answered Yes), counts the words of all three for the quote analysis, and saves each
// window as a PNG. Given a title block drawing, it also translates its words into German, rebuilds
// it and pictures the preview window with the findings marked. Run it under a display (Xvfb).
//
//   verbadraft-screenshots SAMPLE.dxf OUTPUT_FOLDER [TITLE_BLOCK.dxf]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "drawing/drawing.h"
#include "shell/main_window.h"
#include "shell/preview_window.h"
#include "shell/quote_window.h"

namespace {

using verbadraft::shell::BoxRequest;

// Answers every box as the user would in the pictured session, and notes it.
class ScriptedDesktop : public verbadraft::shell::Desktop {
 public:
  bool Box(QWidget*, const BoxRequest& box) override {
    std::fprintf(stderr, "box: %s | %s\n", qPrintable(box.title), qPrintable(box.text));
    if (box.question && on_question) std::exchange(on_question, nullptr)();
    return true;
  }
  std::function<void()> on_question;
  void Open(const QUrl& target, OpenFailed) override {
    std::fprintf(stderr, "open: %s\n", qPrintable(target.toString()));
  }
};

bool Save(QWidget* window, const QString& path) {
  QApplication::processEvents();
  QTest::qWait(200);
  bool ok = window->grab().save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

// German words for the Russian ones of LibreCAD's A4 title block sheet.
const std::map<QString, QString> kGerman = {{"Подп.", "Unterschr."},
                                            {"и", "und"},
                                            {"дата", "Datum"},
                                            {"Масштаб", "Maßstab"},
                                            {"Масса", "Masse"},
                                            {"Листов", "Blattanzahl"},
                                            {"Лист", "Blatt"},
                                            {"Инв.", "Inventar"},
                                            {"Дата", "Datum"},
                                            {"скруглить", "abrunden"},
                                            {"размеров", "Maße"},
                                            {"примен.", "Verwendung"},
                                            {"предельные", "Grenzabweichungen"},
                                            {"подл.", "Original"},
                                            {"отклонения", "der"},
                                            {"отверстий", "Bohrungen"},
                                            {"остальных", "übrige"},
                                            {"кромки", "Kanten"},
                                            {"инв.N", "Inventarnr."},
                                            {"дубл.", "Duplikat"},
                                            {"докум.", "Dokument"},
                                            {"валов", "Wellen"},
                                            {"Формат", "Format"},
                                            {"Утв.", "Freigegeben"},
                                            {"Т.контр.", "Techn.Prüfung"},
                                            {"Справ.", "Referenz"},
                                            {"Разраб.", "Bearbeitet"},
                                            {"Пров.", "Geprüft"},
                                            {"Перв.", "Erstverwendung"},
                                            {"Острые", "Scharfe"},
                                            {"Неуказанные", "Nicht angegebene"},
                                            {"Н.контр.", "Normprüfung"},
                                            {"Литер.", "Kennzeichen"},
                                            {"Лист.", "Blatt"},
                                            {"Копировал", "Kopiert von"},
                                            {"Изм.", "Änderung"},
                                            {"ГОСТ", "GOST"},
                                            {"Взам.", "Ersatz für"},
                                            {"А4", "A4"},
                                            {"Н14,", "H14,"}};

// Translates the text lines of a trans1 file (UTF-16 with a byte-order mark) word by word.
bool TranslateTrans1(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QString text = QStringDecoder(QStringDecoder::Utf16)(file.readAll());
  file.close();
  QStringList lines = text.split(QStringLiteral("\r\n"));
  for (QString& line : lines) {
    auto it = kGerman.find(line);
    if (it != kGerman.end()) line = it->second;
  }
  if (!file.open(QIODevice::WriteOnly)) return false;
  QStringEncoder encode(QStringEncoder::Utf16LE, QStringConverter::Flag::WriteBom);
  file.write(encode(lines.join(QStringLiteral("\r\n"))));
  return true;
}

// A check report of the rebuilt title block for its picture: texts drawn more than a tenth
// wider than their source, and texts left as they were. Quoted for CSV.
void WriteCheckReport(const std::string& source, const std::string& translation,
                      const QString& report) {
  auto widths = [](const std::string& path) {
    std::map<std::string, std::pair<double, std::string>> by_handle;
    for (const auto& layer : verbadraft::drawing::ReadDrawing(path).layers)
      for (const auto& t : layer.texts) {
        auto& [width, text] = by_handle[t.handle];
        width += t.width;
        text += t.text;
      }
    return by_handle;
  };
  const auto before = widths(source), after = widths(translation);
  auto quoted = [](const std::string& s) {
    QString q = QString::fromStdString(s);
    return "\"" + q.replace("\"", "\"\"") + "\"";
  };
  QString csv = QStringLiteral("unit,handle,object,layer,problem,detail,source,translation\r\n");
  int unit = 0;
  for (const auto& [handle, was] : before) {
    auto now = after.find(handle);
    if (now == after.end() || handle.empty()) continue;
    ++unit;
    const double grew = now->second.first / was.first;
    QString problem, detail;
    if (grew > 1.1) {
      problem = QStringLiteral("too-wide");
      detail = QStringLiteral("%1% wider than its source").arg(qRound((grew - 1) * 100));
    } else if (was.second == now->second.second &&
               QString::fromStdString(was.second).contains(QRegularExpression("[A-Za-z]{2}"))) {
      problem = QStringLiteral("untranslated");
    } else {
      continue;
    }
    csv += QStringLiteral("%1,%2,TEXT,0,%3,%4,%5,%6\r\n")
               .arg(unit)
               .arg(QString::fromStdString(handle), problem, detail, quoted(was.second),
                    quoted(now->second.second));
  }
  QFile out(report);
  if (out.open(QIODevice::WriteOnly)) out.write("\xEF\xBB\xBF" + csv.toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: verbadraft-screenshots SAMPLE.dxf OUTPUT_FOLDER [TITLE_BLOCK.dxf]\n");
    return 2;
  }
  const QString sample = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(output);

  // A fixed folder, so that the pictures show the same paths each time they are made.
  QDir base(QDir::tempPath() + QStringLiteral("/verbadraft-demo"));
  base.removeRecursively();
  base.mkpath(QStringLiteral("."));
  base.mkpath(QStringLiteral("program"));
  base.mkpath(QStringLiteral("Projects/Kyiv office"));
  base.mkpath(QStringLiteral("Projects/东京 showroom"));
  const QString plans = base.filePath(QStringLiteral("Projects/Kyiv office"));
  // A job's folder as translators keep one, for the folder tree of the grown window.
  for (const char* job : {"archive", "client markups", "issued 2026-03", "issued 2026-05",
                          "references", "revisions", "terminology"})
    QDir(plans).mkpath(QString::fromUtf8(job));
  QFile::copy(sample, plans + QStringLiteral("/floor.dxf"));
  QFile::copy(sample, plans + QStringLiteral("/фасад-north.dxf"));
  QFile::copy(sample, plans + QStringLiteral("/平面図-2F.dxf"));

  ScriptedDesktop desktop;
  verbadraft::shell::ShellPaths paths{base.filePath(QStringLiteral("program")),
                                      base.filePath(QStringLiteral("config")), base.path()};
  verbadraft::shell::Main main(paths, desktop);
  main.Dir1->setFolder(plans);
  main.Dir2->setFolder(plans);
  // Larger than designed: the folder tree and the file lists take the added room.
  main.resize(1200, 860);
  main.move(40, 40);
  main.show();
  QTest::qWait(300);

  main.File1->item(0)->setSelected(true);
  main.File1->item(2)->setSelected(true);
  QTest::mouseClick(main.Command1, Qt::LeftButton);
  bool ok = true;
  desktop.on_question = [&] {
    main.status()->SetProgress(1, 2, 0.0);
    ok = Save(main.status(), output + QStringLiteral("/progress.png")) && ok;
  };
  QTest::mouseClick(main.Command1, Qt::LeftButton);
  main.File2->item(0)->setSelected(true);
  main.chkFont->setChecked(true);
  main.txtFont->setText(QStringLiteral("SimSun"));

  ok = Save(&main, output + QStringLiteral("/main.png")) && ok;
  ok = Save(main.status(), output + QStringLiteral("/status.png")) && ok;
  for (int i = 0; i < main.File1->count(); ++i) main.File1->item(i)->setSelected(true);
  main.CountWords();
  if (main.status()->quote() != nullptr)
    ok = Save(main.status()->quote(), output + QStringLiteral("/quote.png")) && ok;
  main.status()->hide();
  main.ShowOptions();
  ok = Save(main.setup(), output + QStringLiteral("/options.png")) && ok;
  main.setup()->Cancel();
  main.ShowAbout();
  ok = Save(main.existingAbout(), output + QStringLiteral("/about.png")) && ok;
  main.existingAbout()->close();

  if (argc == 4) {
    // The title block extracted, translated, rebuilt and previewed beside its source.
    const QString sheet = plans + QStringLiteral("/title-block.dxf");
    QFile::copy(QString::fromLocal8Bit(argv[3]), sheet);
    main.Dir1->setFolder(plans);
    main.RefreshLeft();
    main.File1->clearSelection();
    for (int i = 0; i < main.File1->count(); ++i)
      main.File1->item(i)->setSelected(main.File1->item(i)->text() == "title-block.dxf");
    QTest::mouseClick(main.Command1, Qt::LeftButton);
    ok = TranslateTrans1(plans + QStringLiteral("/title-block-trans1.txt")) && ok;
    main.RefreshRight();
    main.File2->clearSelection();
    for (int i = 0; i < main.File2->count(); ++i)
      main.File2->item(i)->setSelected(main.File2->item(i)->text() == "title-block-trans1.txt");
    QTest::mouseClick(main.Command2, Qt::LeftButton);
    WriteCheckReport(sheet.toStdString(), (plans + "/title-block-trans.dxf").toStdString(),
                     plans + QStringLiteral("/title-block-trans-check.csv"));
    auto* preview = new verbadraft::PreviewWindow(
        verbadraft::PreviewFilesFor((plans + "/title-block-trans1.txt").toStdString()));
    preview->resize(1260, 640);
    preview->move(20, 20);
    preview->show();
    QTest::qWait(300);
    preview->Fit();
    // The notes and the title block, where the findings are.
    preview->view(0)->fitInView(QRectF(20, -100, 190, 100), Qt::KeepAspectRatio);
    ok = Save(preview, output + QStringLiteral("/preview.png")) && ok;
    preview->close();
  }
  base.removeRecursively();
  return ok ? 0 : 1;
}

// The preview window: which drawings a selected file shows, the two halves kept in step, a
// finding chosen in the list zooming both to its text, zooming without rendering on the
// window's thread, and the picture saved.
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include "codec/error.h"
#include "shell/picture_item.h"
#include "shell/preview_window.h"
#include "support/files.h"

namespace verbadraft {

using testing::TempDir;
using testing::WriteBytes;

namespace {

std::string Drawing(const std::string& word) {
  return testing::Lines({"0", "SECTION", "2",  "ENTITIES", "0",      "LINE", "8",  "0",  "10",
                         "0", "20",      "0",  "11",       "100",    "21",   "50", "0",  "TEXT",
                         "5", "2A",      "8",  "0",        "10",     "10",   "20", "10", "40",
                         "2", "1",       word, "0",        "ENDSEC", "0",    "EOF"});
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void SelectedFilesGiveTheirDrawings() {
    TempDir dir;
    WriteBytes(dir / "plan.dxf", Drawing("Door"));
    WriteBytes(dir / "plan-trans.dxf", Drawing("Tuer"));
    WriteBytes(dir / "plan-trans-check.csv", "unit,handle,problem\n1,2A,too-wide\n");
    WriteBytes(dir / "alone.dxf", Drawing("Door"));
    struct Row {
      const char* selected;
      std::string source, translation, report;
    } rows[] = {
        {"plan.dxf", dir / "plan.dxf", dir / "plan-trans.dxf", dir / "plan-trans-check.csv"},
        {"plan-trans.dxf", dir / "plan.dxf", dir / "plan-trans.dxf", dir / "plan-trans-check.csv"},
        {"plan-trans1.txt", dir / "plan.dxf", dir / "plan-trans.dxf", dir / "plan-trans-check.csv"},
        {"plan-trans1.xlf", dir / "plan.dxf", dir / "plan-trans.dxf", dir / "plan-trans-check.csv"},
        {"alone.dxf", dir / "alone.dxf", "", ""},
    };
    for (const Row& r : rows) {
      const PreviewFiles f = PreviewFilesFor(dir / r.selected);
      QCOMPARE(f.source, r.source);
      QCOMPARE(f.translation, r.translation);
      QCOMPARE(f.report, r.report);
    }
  }

  void HalvesMoveInStepAndAFindingZoomsToItsText() {
    TempDir dir;
    WriteBytes(dir / "plan.dxf", Drawing("Door"));
    WriteBytes(dir / "plan-trans.dxf", Drawing("Tuer"));
    WriteBytes(dir / "plan-trans-check.csv", "unit,handle,problem\n1,2A,too-wide\n");
    PreviewWindow window(PreviewFilesFor(dir / "plan-trans1.txt"));
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read off the window's thread, and fitted to the window when drawn (the drawing is 100
    // units wide, the view some 400 pixels).
    QTRY_VERIFY(window.is_ready());
    QTRY_VERIFY(window.view(0)->transform().m11() > 2);
    QVERIFY(window.view(1) != nullptr);
    const double fitted = window.view(0)->transform().m11();
    QCOMPARE(window.view(1)->transform().m11(), fitted);

    // The wheel over the translation zooms the source alike.
    QWheelEvent wheel(QPointF(100, 100), window.view(1)->viewport()->mapToGlobal(QPointF(100, 100)),
                      QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(window.view(1)->viewport(), &wheel);
    QVERIFY(window.view(1)->transform().m11() > fitted * 1.5);
    QCOMPARE(window.view(0)->transform().m11(), window.view(1)->transform().m11());

    window.Fit();
    QCOMPARE(window.findings_list()->topLevelItemCount(), 1);
    window.findings_list()->setCurrentItem(window.findings_list()->topLevelItem(0));
    // The text (at 10,10, 2 high) fills a good part of both halves, centred.
    QVERIFY(window.view(0)->transform().m11() > fitted * 3);
    const QPointF centre = window.view(0)->mapToScene(window.view(0)->viewport()->rect().center());
    QVERIFY(std::abs(centre.y() - (-11)) < 3);
    QCOMPARE(window.view(1)->transform().m11(), window.view(0)->transform().m11());

    window.SavePicture(dir / "out.png");
    QImage png(QString::fromStdString(dir / "out.png"));
    QVERIFY(!png.isNull());
    QCOMPARE(png.pixelColor(png.width() - 1, png.height() - 1), QColor(Qt::white));
    window.SavePicture(dir / "out.svg");
    QVERIFY(testing::ReadBytes(dir / "out.svg").find("too-wide") != std::string::npos);
  }

  // A wheel step scales the images held, rendering nothing on the window's thread; once the
  // wheel rests the part shown is rendered sharp at the new zoom, in its place.
  void ZoomScalesTheImagesHeldAndSharpensAtRest() {
    TempDir dir;
    WriteBytes(dir / "plan.dxf", Drawing("Door"));
    PreviewWindow window(PreviewFilesFor(dir / "plan.dxf"));
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.is_ready());
    PictureView* view = window.view(0);
    PictureItem* picture = window.picture(0);
    QVERIFY(picture != nullptr);
    // The line from (0, 0) to (100, 50) is drawn where the scene puts it, y down.
    const auto ink_at = [&](QPointF drawing_point) {
      const QImage shot = view->viewport()->grab().toImage();
      const QPoint at = view->mapFromScene(drawing_point.x(), -drawing_point.y());
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (qGray(shot.pixel(at + QPoint(dx, dy))) < 160) return true;
      return false;
    };
    // Fitted, and sharp at that zoom (the overview may be sharp enough already).
    QTest::qWait(300);
    QTRY_VERIFY(!picture->busy());
    QVERIFY(ink_at({50, 25}));
    QVERIFY(!ink_at({50, 5}));

    const int renders = picture->renders();
    const double before = view->transform().m11();
    const QPointF over = view->mapFromScene(60, -30);
    for (int step = 0; step < 3; ++step) {
      QWheelEvent wheel(over, view->viewport()->mapToGlobal(over), QPoint(), QPoint(0, 360),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &wheel);
      view->viewport()->repaint();
    }
    const double zoomed = view->transform().m11();
    QVERIFY(zoomed > before * 4);
    QCOMPARE(picture->renders(), renders);
    QSignalSpy sharpened(picture, &PictureItem::sharpened);
    QVERIFY(sharpened.wait(5000));
    QCOMPARE(picture->renders(), renders + 1);
    QVERIFY(std::abs(picture->sharp_scale() / (zoomed * view->devicePixelRatioF()) - 1) < 0.05);
    QVERIFY(ink_at({60, 30}));
    QVERIFY(!ink_at({60, 27}));
    // At rest again nothing more is rendered.
    QTest::qWait(300);
    QCOMPARE(picture->renders(), renders + 1);
  }

  void CancelStopsTheReadingAndClosesTheWindow() {
    // Block arrays of arrays of a text: a drawing that keeps the reading busy for a while.
    TempDir dir;
    std::vector<std::string> lines = {"0", "SECTION", "2", "BLOCKS"};
    const std::vector<std::vector<std::string>> blocks = {
        {"A", "0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", "x"},
        {"B", "0", "INSERT", "8", "0", "2", "A", "70", "1000"},
        {"C", "0", "INSERT", "8", "0", "2", "B", "71", "1000"}};
    for (const auto& b : blocks) {
      lines.insert(lines.end(), {"0", "BLOCK", "2", b[0], "10", "0", "20", "0"});
      lines.insert(lines.end(), b.begin() + 1, b.end());
      lines.insert(lines.end(), {"0", "ENDBLK"});
    }
    lines.insert(lines.end(), {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8",
                               "0", "2", "C", "70", "1000", "0", "ENDSEC", "0", "EOF"});
    std::string drawing;
    for (const std::string& line : lines) drawing += line + "\r\n";
    WriteBytes(dir / "arrays.dxf", drawing);
    QPointer<PreviewWindow> window = new PreviewWindow(PreviewFilesFor(dir / "arrays.dxf"));
    window->show();
    QVERIFY(!window->is_ready());
    window->cancel_button()->click();
    QTRY_VERIFY(window.isNull());
  }

  // The findings list opens wide enough for its four columns and keeps its width when the
  // window grows; Escape and Ctrl+W close the window.
  void FindingsListKeepsItsWidthAndKeysCloseTheWindow() {
    TempDir dir;
    WriteBytes(dir / "plan.dxf", Drawing("Door"));
    WriteBytes(dir / "plan-trans.dxf", Drawing("Tuer"));
    WriteBytes(dir / "plan-trans-check.csv",
               "unit,handle,problem,source,translation,detail\n1,2A,narrowed,Door,Tuer,narrowed "
               "to 66 % of its width\n");
    for (const QKeySequence keys : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
      QPointer<PreviewWindow> window = new PreviewWindow(PreviewFilesFor(dir / "plan.dxf"));
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QTRY_VERIFY(window->is_ready());
      QTreeWidget* list = window->findings_list();
      int columns = 0;
      for (int c = 0; c < list->columnCount(); ++c) {
        QVERIFY(!list->isColumnHidden(c));
        columns += list->columnWidth(c);
      }
      QVERIFY2(list->viewport()->width() >= columns,
               qPrintable(QString("%1 < %2").arg(list->viewport()->width()).arg(columns)));
      const int width = list->width();
      window->resize(window->width() + 300, window->height());
      QTRY_COMPARE(window->view(0)->width() > 0, true);
      QTest::qWait(50);
      QCOMPARE(list->width(), width);
      QTest::keySequence(window, keys);
      QTRY_VERIFY(window.isNull());  // closed, and so deleted
    }
  }

  void AFileThatIsNoDrawingIsRefused() {
    TempDir dir;
    WriteBytes(dir / "notes.dxf", "hello\nworld\n");
    QVERIFY_THROWS_EXCEPTION(Error, PreviewWindow(PreviewFilesFor(dir / "notes.dxf")));
  }
};

}  // namespace verbadraft

QTEST_MAIN(verbadraft::PreviewTest)
#include "preview_test.moc"

// make_manual: turns the manual's HTML source into "Verbadraft.pdf" with Qt alone, so that the
// build needs no other tool. Pictures are taken from beside the source.
//
//   make_manual MANUAL.html OUTPUT.pdf [PREVIEW_FOLDER]
//
// With a preview folder it also draws each page as a PNG there, to look at the layout.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>
#include <cstdio>

namespace {

// Qt draws a paragraph that a page begins within from the line before the page: clipped away,
// but still in the PDF's text layer, where a reader or a search finds that line twice. So a
// paragraph of the body that would be split between pages starts on the next page instead
// (as a printed paragraph may), and so does a table row, one at a time, laying the document out
// again after each.
void KeepParagraphsWhole(QTextDocument& document, double page_height) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  // The layout goes on in steps after a change; asking for the pages lays out the whole.
  layout->pageCount();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* lines = block.layout();
    if (lines == nullptr || lines->lineCount() < 1) continue;
    const double top = layout->blockBoundingRect(block).top();
    const QTextLine first = lines->lineAt(0), last = lines->lineAt(lines->lineCount() - 1);
    double text_top = top + first.y();
    const double text_bottom = top + last.y() + last.height();
    QTextTable* table = QTextCursor(block).currentTable();
    int row = -1;
    if (table != nullptr) {
      // A table row is kept whole the same way: the first text of the row's cell that would
      // be split says where the row begins, and every cell of the row starts on the next page.
      row = table->cellAt(block.position()).row();
      const QTextBlock row_first = table->cellAt(row, 0).firstCursorPosition().block();
      if (const QTextLayout* l = row_first.layout(); l != nullptr && l->lineCount() > 0)
        text_top = layout->blockBoundingRect(row_first).top() + l->lineAt(0).y();
    } else if (lines->lineCount() < 2) {
      continue;
    }
    const double next_page = (std::floor(text_top / page_height) + 1) * page_height;
    // A paragraph or row longer than half a page is split all the same.
    if (text_bottom <= next_page || text_bottom - text_top > page_height / 2) continue;
    if (table != nullptr) {
      for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row, column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setTopPadding(format.topPadding() + (next_page - text_top));
        cell.setFormat(format);
      }
    } else {
      QTextBlockFormat format = block.blockFormat();
      format.setTopMargin(format.topMargin() + (next_page - text_top));
      QTextCursor(block).setBlockFormat(format);
    }
    layout->pageCount();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A build machine may have no display; the document needs fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_manual MANUAL.html OUTPUT.pdf [PREVIEW_FOLDER]\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  QFile html(source);
  if (!html.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_manual: cannot read %s: %s\n", argv[1],
                 qPrintable(html.errorString()));
    return 1;
  }

  QTextDocument document;
  document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(source).absolutePath() + QStringLiteral("/")));
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPointSizeF(10);
  document.setDefaultFont(body);
  document.setHtml(QString::fromUtf8(html.readAll()));

  QPdfWriter pdf(output);
  pdf.setTitle(QStringLiteral("Verbadraft user manual"));
  pdf.setCreator(QStringLiteral("Verbadraft make_manual"));
  pdf.setResolution(300);
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
  // The document is laid out in pixels of a 96 DPI screen, the unit its pictures' widths are
  // given in, and each page is drawn scaled to the writer's resolution.
  const QSizeF page = pdf.pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0);
  document.setPageSize(page);
  KeepParagraphsWhole(document, page.height());
  // A picture that cannot be loaded leaves the layout without pages, and the PDF empty.
  if (document.pageCount() < 1) {
    std::fprintf(stderr, "make_manual: %s lays out to no page (is a picture missing?)\n", argv[1]);
    return 1;
  }
  const double scale = pdf.resolution() / 96.0;
  auto draw_page = [&](QPainter& painter, int n) {
    painter.save();
    painter.translate(0, -n * page.height());
    document.drawContents(&painter, QRectF(QPointF(0, n * page.height()), page));
    painter.restore();
  };
  {
    QPainter painter(&pdf);
    painter.scale(scale, scale);
    for (int n = 0; n < document.pageCount(); ++n) {
      if (n > 0) pdf.newPage();
      draw_page(painter, n);
    }
  }
  if (!QFileInfo(output).isFile() || QFileInfo(output).size() == 0) {
    std::fprintf(stderr, "make_manual: could not write %s\n", argv[2]);
    return 1;
  }

  if (argc == 4) {
    const QString preview = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(preview);
    for (int n = 0; n < document.pageCount(); ++n) {
      QImage image(page.toSize(), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      draw_page(painter, n);
      painter.end();
      image.save(QStringLiteral("%1/page-%2.png").arg(preview).arg(n + 1));
    }
  }
  return 0;
}

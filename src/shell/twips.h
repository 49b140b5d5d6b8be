// The windows keep their designed places in twips (1/1440 inch). A pixel is 15 twips at
// 96 DPI; on a screen with another logical DPI the places scale with it, so that the controls
// keep their proportions to the text they hold.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <cmath>

namespace verbadraft::shell {

inline double PixelsPerTwip() {
  double dpi = 96.0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
  return dpi / 96.0 / 15.0;
}

inline int Px(int twips) { return static_cast<int>(std::lround(twips * PixelsPerTwip())); }

inline QSize TwipSize(int width, int height) { return {Px(width), Px(height)}; }

// Puts a control at its designed place (left, top, width, height in twips of its parent's
// client area).
inline void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// The windows' designed face, Tahoma. Where it is missing the system's sans face stands in,
// condensed, so that captions keep to the widths their controls were drawn for.
inline QFont Tahoma(double points, bool bold = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSizeF(points);
  font.setBold(bold);
  static const bool have_tahoma = QFontDatabase::families().contains(QStringLiteral("Tahoma"));
  if (!have_tahoma) font.setStretch(QFont::Condensed);
  return font;
}

}  // namespace verbadraft::shell

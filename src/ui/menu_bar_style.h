#pragma once
// Fusion draws the menu bar's bottom line in pieces, one under each item and
// one for the rest of the bar, each a one-pixel pen centred on its piece's
// last row. At scale 1 that fills the row exactly; at any other scale the pen
// straddles two device rows above the bar's last one and ends half a pixel
// before its piece does, so the line comes out lifted and broken at every
// join. This style lays the line again on whole device pixels at the bar's
// foot, out to the edges of each piece.

#include <QProxyStyle>

namespace zuno::ui {

class MenuBarStyle : public QProxyStyle {
  Q_OBJECT
 public:
  using QProxyStyle::QProxyStyle;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};

}  // namespace zuno::ui

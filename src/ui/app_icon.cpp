#include "ui/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace zuno::ui {
namespace {

// A round face in the dial's colours showing ten past ten, drawn on a
// 100-unit square so every size is the same picture.
QPixmap Face(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 100.0, size / 100.0);
  p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 6));
  p.setBrush(QColor(0xFF, 0x80, 0x80));
  p.drawEllipse(QRectF(5, 5, 90, 90));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xC0, 0xFF));
  for (int i = 0; i < 12; i += 3) {
    const double a = i * M_PI / 6;
    p.drawEllipse(QPointF(50 + 34 * std::sin(a), 50 - 34 * std::cos(a)), 5, 5);
  }
  auto hand = [&p](double turns, double length, double width, const QColor& c) {
    const double a = turns * 2 * M_PI;
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(50, 50), QPointF(50 + length * std::sin(a), 50 - length * std::cos(a)));
  };
  hand(10.17 / 12, 22, 9, QColor(0xC0, 0xFF, 0xC0));
  hand(10.0 / 60, 34, 6, QColor(0xC0, 0xFF, 0xC0));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x40, 0x40, 0x40));
  p.drawEllipse(QPointF(50, 50), 6, 6);
  return pm;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Face(size));
  return icon;
}

}  // namespace zuno::ui

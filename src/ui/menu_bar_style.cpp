#include "ui/menu_bar_style.h"

#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <cmath>

namespace zuno::ui {
namespace {

bool HasBottomLine(QStyle::ControlElement element, const QStyleOption& option) {
  if (element == QStyle::CE_MenuBarEmptyArea) return true;
  // The open item's highlight box stands where the line would be.
  return element == QStyle::CE_MenuBarItem &&
         !((option.state & QStyle::State_Selected) && (option.state & QStyle::State_Sunken));
}

// The line's colour is whatever the base style paints at scale 1, where its
// line is right.
QColor LineColour(const QStyle& base, const QStyleOption& option, const QWidget* widget) {
  QStyleOptionMenuItem area;
  area.palette = option.palette;
  area.direction = option.direction;
  area.menuItemType = QStyleOptionMenuItem::EmptyArea;
  area.rect = QRect(0, 0, 3, 2);
  QImage pixels(area.rect.size(), QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  base.drawControl(QStyle::CE_MenuBarEmptyArea, &area, &painter, widget);
  painter.end();
  return pixels.pixelColor(1, area.rect.bottom());
}

}  // namespace

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (!option || !painter || !HasBottomLine(element, *option)) return;
  if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
  const QTransform toDevice = painter->deviceTransform();
  if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) return;

  // In device pixels. The foot rounds as Qt rounds the widget's own extent;
  // the piece widens to the pixels it shares with its neighbours, which the
  // clip leaves to whichever piece owns them.
  const QRectF piece = toDevice.mapRect(QRectF(option->rect));
  const qreal scale = toDevice.m22();
  const int foot = qRound(piece.bottom());
  const int thickness = qMax(1, qRound(scale));
  const int penTop = static_cast<int>(std::floor(piece.bottom() - 1.5 * scale));  // Fusion's pen reached this high
  const qreal left = std::floor(piece.left());
  const qreal width = std::ceil(piece.right()) - left;
  const QTransform toLogical = toDevice.inverted();
  if (foot - thickness > penTop)
    painter->fillRect(toLogical.mapRect(QRectF(left, penTop, width, foot - thickness - penTop)),
                      option->palette.window());
  painter->fillRect(toLogical.mapRect(QRectF(left, foot - thickness, width, thickness)),
                    LineColour(*baseStyle(), *option, widget));
}

}  // namespace zuno::ui

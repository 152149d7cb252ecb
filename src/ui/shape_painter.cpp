#include "ui/shape_painter.h"

#include <QPen>
#include <algorithm>
#include <cmath>
#include <variant>

#include "ui/qt_text.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

QPen BorderPen(const QColor& color, int widthPx) {
  QPen pen(color, std::max(1, widthPx) * kTwipsPerPixel);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// A line of odd pixel width runs through pixel centres, one of even width
// along pixel edges: so a 1-px hand covers one row, not half of two.
double OnPixelGrid(int twips, int widthPx) {
  const double px = twips / kTwipsPerPixel;
  const double snapped = widthPx % 2 ? std::floor(px) + 0.5 : std::round(px);
  return snapped * kTwipsPerPixel;
}

QColor Resolve(Color c, const QPalette& palette, QPalette::ColorRole fallback) {
  QColor q = ToQColor(c, palette);
  return q.isValid() ? q : palette.color(fallback);
}

}  // namespace

void Paint(QPainter& p, const Shape& s, const QPalette& palette) {
  if (!s.Visible()) return;
  // The border lies inside the shape's box: a wider pen never grows the shape.
  const double pen = std::max(1, s.BorderWidth()) * kTwipsPerPixel;
  QRectF box(s.Left(), s.Top(), s.Width(), s.Height());
  if (s.Kind() == ShapeKind::Circle) {
    const double d = std::min(box.width(), box.height());
    box = QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
  }
  box.adjust(pen / 2, pen / 2, -pen / 2, -pen / 2);
  p.setPen(BorderPen(Resolve(s.BorderColor(), palette, QPalette::WindowText), s.BorderWidth()));
  p.setBrush(s.Solid() ? QBrush(Resolve(s.FillColor(), palette, QPalette::Window)) : Qt::NoBrush);
  if (s.Kind() == ShapeKind::Circle)
    p.drawEllipse(box);
  else
    p.drawRect(box);
}

void Paint(QPainter& p, const Line& l, const QPalette& palette) {
  if (!l.Visible()) return;
  p.setPen(BorderPen(Resolve(l.BorderColor(), palette, QPalette::WindowText), l.BorderWidth()));
  const int w = std::max(1, l.BorderWidth());
  p.drawLine(QPointF(OnPixelGrid(l.X1(), w), OnPixelGrid(l.Y1(), w)),
             QPointF(OnPixelGrid(l.X2(), w), OnPixelGrid(l.Y2(), w)));
}

void PaintAll(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette) {
  // Every kind of graphic has its Paint, or this does not compile.
  for (const Graphic& g : drawing) std::visit([&](const auto* item) { Paint(p, *item, palette); }, g);
}

}  // namespace zuno::ui

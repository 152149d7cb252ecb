#include "ui/shape_painter.h"

#include <QPen>
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "ui/contrast.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

QPen BorderPen(const QColor& color, int widthPx) {
  QPen pen(color, std::max(1, widthPx) * TwipsPerPixel());
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// A line of odd pixel width runs through pixel centres, one of even width
// along pixel edges: so a 1-px hand covers one row, not half of two.
double OnPixelGrid(double twips, int widthPx) {
  const double px = twips / TwipsPerPixel();
  const double snapped = widthPx % 2 ? std::floor(px) + 0.5 : std::round(px);
  return snapped * TwipsPerPixel();
}

QColor Resolve(Color c, const QPalette& palette, QPalette::ColorRole fallback) {
  QColor q = ToQColor(c, palette);
  if (!q.isValid()) return palette.color(fallback);
  // The design's black rules and frames were drawn for a light window; on
  // a dark one they take the theme's text colour, as its own lines do.
  const QColor back = palette.color(QPalette::Window);
  if (c == 0x000000 && Contrast(q, back) < kLineContrast) {
    const QColor text = palette.color(QPalette::WindowText);
    return Contrast(text, back) >= kLineContrast ? text : PartnerFor(back);
  }
  return q;
}

QRectF BoxOf(const Shape& s, const TwipsMap* map) {
  const QRectF r(s.Left(), s.Top(), s.Width(), s.Height());
  if (!map) return r;
  return QRectF(QPointF(map->x(r.left()), map->y(r.top())), QPointF(map->x(r.right()), map->y(r.bottom())));
}

}  // namespace

void Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map) {
  if (!s.Visible()) return;
  // The border lies inside the shape's box: a wider pen never grows the shape.
  const double pen = std::max(1, s.BorderWidth()) * TwipsPerPixel();
  QRectF box = BoxOf(s, map);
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

void Paint(QPainter& p, const Line& l, const QPalette& palette, const TwipsMap* map) {
  if (!l.Visible()) return;
  p.setPen(BorderPen(Resolve(l.BorderColor(), palette, QPalette::WindowText), l.BorderWidth()));
  const int w = std::max(1, l.BorderWidth());
  auto x = [map](int t) { return map ? map->x(t) : t; };
  auto y = [map](int t) { return map ? map->y(t) : t; };
  p.drawLine(QPointF(OnPixelGrid(x(l.X1()), w), OnPixelGrid(y(l.Y1()), w)),
             QPointF(OnPixelGrid(x(l.X2()), w), OnPixelGrid(y(l.Y2()), w)));
}

void ShapeImages::Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map) {
  if (!s.Visible()) return;
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QTransform world = p.worldTransform();
  // Only a plain scale and shift keeps pixels where an image can put them back.
  if (world.type() > QTransform::TxScale) return zuno::ui::Paint(p, s, palette, map);
  const QRectF shapeBox = BoxOf(s, map);
  const Look look{static_cast<int>(s.Kind()), shapeBox, s.BorderWidth(), s.Solid(),
                  Resolve(s.BorderColor(), palette, QPalette::WindowText).rgba(),
                  Resolve(s.FillColor(), palette, QPalette::Window).rgba(), world * QTransform::fromScale(dpr, dpr)};
  Kept& k = kept_[&s];
  if (k.image.isNull() || !(k.look == look)) {
    k.look = look;
    // The shape's device pixels, a pixel of antialiasing round them, from a
    // whole device pixel so every edge falls on the pixel grid as before.
    const QRectF box = look.toDevice.mapRect(shapeBox);
    const QPoint origin(static_cast<int>(std::floor(box.left())) - 1, static_cast<int>(std::floor(box.top())) - 1);
    const QSize size(static_cast<int>(std::ceil(box.right())) + 1 - origin.x(),
                     static_cast<int>(std::ceil(box.bottom())) + 1 - origin.y());
    k.image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    k.image.fill(Qt::transparent);
    k.image.setDevicePixelRatio(dpr);
    QPainter ip(&k.image);
    ip.setRenderHints(p.renderHints());
    // The image's painter works in its logical pixels (device / dpr).
    ip.setWorldTransform(look.toDevice * QTransform::fromTranslate(-origin.x(), -origin.y()) *
                         QTransform::fromScale(1 / dpr, 1 / dpr));
    zuno::ui::Paint(ip, s, palette, map);
    k.at = QPointF(origin.x() / dpr, origin.y() / dpr);
  }
  p.save();
  p.setWorldTransform(QTransform());
  p.drawImage(k.at, k.image);
  p.restore();
}

void PaintAll(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette, ShapeImages* images,
              const TwipsMap* map) {
  // Every kind of graphic has its Paint, or this does not compile.
  for (const Graphic& g : drawing)
    std::visit(
        [&](const auto* item) {
          if constexpr (std::is_same_v<std::decay_t<decltype(*item)>, Shape>)
            if (images) return images->Paint(p, *item, palette, map);
          Paint(p, *item, palette, map);
        },
        g);
}

}  // namespace zuno::ui

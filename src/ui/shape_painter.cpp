#include "ui/shape_painter.h"

#include <QPaintEngine>
#include <QPen>
#include <algorithm>
#include <array>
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

// The ends of a line where Paint draws them, in twips.
QLineF EndsOf(const Line& l, const TwipsMap* map) {
  const int w = std::max(1, l.BorderWidth());
  auto x = [map](int t) { return map ? map->x(t) : t; };
  auto y = [map](int t) { return map ? map->y(t) : t; };
  return QLineF(QPointF(OnPixelGrid(x(l.X1()), w), OnPixelGrid(y(l.Y1()), w)),
                QPointF(OnPixelGrid(x(l.X2()), w), OnPixelGrid(y(l.Y2()), w)));
}

double PenTwips(int borderWidth) { return std::max(1, borderWidth) * TwipsPerPixel(); }

// The most t stretches any length.
double LargestStretch(const QTransform& t) {
  if (t.type() <= QTransform::TxScale) return std::max(std::abs(t.m11()), std::abs(t.m22()));
  return std::sqrt(t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22());
}

double RatioOf(const QPainter& p) {
  // The engine's device is what the pixels land in: a widget rendered into
  // an image of another ratio than its screen's paints at the image's.
  if (const QPaintEngine* e = p.paintEngine(); e && e->paintDevice()) return e->paintDevice()->devicePixelRatio();
  return p.device() ? p.device()->devicePixelRatio() : 1.0;
}

// The device's own part of p's transform: ratio and the place of the
// widget in what it is drawn into.
QTransform DeviceMatrix(const QPainter& p) { return p.worldTransform().inverted() * p.deviceTransform(); }

// The logical pixels that share some part of given device pixels, whichever
// way the device rounds its logical pixels to its own.
class LogicalCover {
 public:
  explicit LogicalCover(const DeviceGrid& grid) : grid_(grid) {}
  // Device pixels [left, right) of device rows [firstRow, endRow).
  void Add(int firstRow, int endRow, int left, int right) {
    if (left >= right || firstRow >= endRow) return;
    const double r = grid_.ratio;
    const int top = static_cast<int>(std::floor((firstRow - grid_.offset.y()) / r));
    const int bottom = static_cast<int>(std::ceil((endRow - grid_.offset.y()) / r));
    const int x0 = static_cast<int>(std::floor((left - grid_.offset.x()) / r));
    const int x1 = static_cast<int>(std::ceil((right - grid_.offset.x()) / r));
    for (int y = top; y < bottom; ++y) spans_.push_back({y, x0, x1});
  }
  // One span to a row, as the device rows of a convex shape meet; a run of
  // rows with the same span is one rectangle.
  QRegion Region() {
    std::sort(spans_.begin(), spans_.end());
    std::vector<std::array<int, 3>> rows;
    for (const auto& s : spans_)
      if (!rows.empty() && rows.back()[0] == s[0])
        rows.back() = {s[0], std::min(rows.back()[1], s[1]), std::max(rows.back()[2], s[2])};
      else
        rows.push_back(s);
    std::vector<QRect> rects;
    for (size_t i = 0; i < rows.size();) {
      size_t j = i + 1;
      while (j < rows.size() && rows[j][0] == rows[j - 1][0] + 1 && rows[j][1] == rows[i][1] &&
             rows[j][2] == rows[i][2])
        ++j;
      rects.emplace_back(rows[i][1], rows[i][0], rows[i][2] - rows[i][1], static_cast<int>(j - i));
      i = j;
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
  }

 private:
  DeviceGrid grid_;
  std::vector<std::array<int, 3>> spans_;  // logical row, [left, right)
};

// The least and most x of a convex polygon's part within top <= y <= bottom.
bool SpanWithin(const std::array<QPointF, 4>& poly, double top, double bottom, double& xmin, double& xmax) {
  bool any = false;
  auto take = [&](double x) {
    xmin = any ? std::min(xmin, x) : x;
    xmax = any ? std::max(xmax, x) : x;
    any = true;
  };
  for (size_t i = 0; i < poly.size(); ++i) {
    const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
    if (a.y() == b.y()) {
      if (a.y() >= top && a.y() <= bottom) {
        take(a.x());
        take(b.x());
      }
      continue;
    }
    const double ta = (top - a.y()) / (b.y() - a.y()), tb = (bottom - a.y()) / (b.y() - a.y());
    const double from = std::max(0.0, std::min(ta, tb)), to = std::min(1.0, std::max(ta, tb));
    if (from > to) continue;
    take(a.x() + from * (b.x() - a.x()));
    take(a.x() + to * (b.x() - a.x()));
  }
  return any;
}

constexpr int kCoverStripRows = 4;

QRegion CoversLine(const Line& l, const QTransform& toLogical, const DeviceGrid& grid, const TwipsMap* map) {
  if (!l.Visible()) return {};
  const QTransform toDevice =
      toLogical * QTransform(grid.ratio, 0, 0, grid.ratio, grid.offset.x(), grid.offset.y());
  const QLineF ends = EndsOf(l, map);
  const QPointF a = toDevice.map(ends.p1()), b = toDevice.map(ends.p2());
  // A pen under a device pixel wide is drawn a pixel wide; the stroke's
  // antialiasing reaches at most a pixel past its edge.
  const double half = std::max(0.5, PenTwips(l.BorderWidth()) * LargestStretch(toDevice) / 2) + 1.0;
  QPointF along = b - a;
  const double length = std::hypot(along.x(), along.y());
  along = length > 0 ? along / length : QPointF(1, 0);
  const QPointF u = along * half, n(-u.y(), u.x());
  // The round caps lie within a square end as far out as they reach.
  const std::array<QPointF, 4> band{a - u - n, b + u - n, b + u + n, a - u + n};
  double top = band[0].y(), bottom = top;
  for (const QPointF& c : band) {
    top = std::min(top, c.y());
    bottom = std::max(bottom, c.y());
  }
  // In strips of a few rows: a region of a rectangle per row costs more to
  // clip to than the few pixels it spares.
  LogicalCover cover(grid);
  const int first = static_cast<int>(std::floor(top)), end = static_cast<int>(std::ceil(bottom));
  for (int strip = first; strip < end; strip += kCoverStripRows) {
    const int stripEnd = std::min(end, strip + kCoverStripRows);
    double xmin = 0, xmax = 0;
    if (SpanWithin(band, strip, stripEnd, xmin, xmax))
      cover.Add(strip, stripEnd, static_cast<int>(std::floor(xmin)), static_cast<int>(std::ceil(xmax)));
  }
  return cover.Region();
}

// The device pixels a shape may change: its box and a pixel round it, from
// whole pixels, as its kept image covers them.
QRect DeviceBoxOf(const QRectF& box) {
  const QPoint origin(static_cast<int>(std::floor(box.left())) - 1, static_cast<int>(std::floor(box.top())) - 1);
  const QSize size(static_cast<int>(std::ceil(box.right())) + 1 - origin.x(),
                   static_cast<int>(std::ceil(box.bottom())) + 1 - origin.y());
  return QRect(origin, size.expandedTo(QSize(1, 1)));
}

QRegion CoversShape(const Shape& s, const QTransform& toLogical, const DeviceGrid& grid, const TwipsMap* map) {
  if (!s.Visible()) return {};
  QRectF box = BoxOf(s, map);
  // A border wider than the shape strokes past the box it is drawn inside.
  const double over = std::max(0.0, PenTwips(s.BorderWidth()) - std::min(box.width(), box.height()));
  box.adjust(-over, -over, over, over);
  const QRect device = DeviceBoxOf((toLogical * QTransform::fromScale(grid.ratio, grid.ratio)).mapRect(box));
  // The image lies at the logical place of those pixels, wherever the
  // device's grid falls.
  const double r = grid.ratio;
  const int x0 = static_cast<int>(std::floor(device.left() / r)), y0 = static_cast<int>(std::floor(device.top() / r));
  const int x1 = static_cast<int>(std::ceil((device.right() + 1) / r)),
            y1 = static_cast<int>(std::ceil((device.bottom() + 1) / r));
  return QRegion(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

void Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map) {
  if (!s.Visible()) return;
  // The border lies inside the shape's box: a wider pen never grows the shape.
  const double pen = PenTwips(s.BorderWidth());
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
  p.drawLine(EndsOf(l, map));
}

void Paint(QPainter& p, const Graphic& g, const QPalette& palette, const TwipsMap* map) {
  std::visit([&](const auto* item) { Paint(p, *item, palette, map); }, g);
}

DeviceGrid GridOf(const QPainter& p) {
  const QTransform device = DeviceMatrix(p);
  auto within = [](double at) {
    const double f = at - std::floor(at);
    return f > 1 - 1e-9 ? 0.0 : f;
  };
  return {RatioOf(p), QPointF(within(device.dx()), within(device.dy()))};
}

QRegion Covers(const Graphic& g, const QTransform& toLogical, const DeviceGrid& grid, const TwipsMap* map) {
  return std::visit(
      [&](const auto* item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(*item)>, Shape>)
          return CoversShape(*item, toLogical, grid, map);
        else
          return CoversLine(*item, toLogical, grid, map);
      },
      g);
}

ShapeImages::Look ShapeImages::LookOf(const QPainter& p, const Shape& s, const QPalette& palette,
                                      const TwipsMap* map) {
  const double dpr = RatioOf(p);
  return {static_cast<int>(s.Kind()),
          BoxOf(s, map),
          s.BorderWidth(),
          s.Solid(),
          Resolve(s.BorderColor(), palette, QPalette::WindowText).rgba(),
          Resolve(s.FillColor(), palette, QPalette::Window).rgba(),
          p.worldTransform() * QTransform::fromScale(dpr, dpr)};
}

void ShapeImages::Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map) {
  if (!s.Visible()) return;
  // Only a plain scale and shift keeps pixels where an image can put them back.
  if (p.worldTransform().type() > QTransform::TxScale) return zuno::ui::Paint(p, s, palette, map);
  const Look look = LookOf(p, s, palette, map);
  Kept& k = kept_[&s];
  if (k.image.isNull() || !(k.look == look)) {
    k.look = look;
    const double dpr = RatioOf(p);
    // The shape's device pixels, a pixel of antialiasing round them, from a
    // whole device pixel so every edge falls on the pixel grid as before.
    const QRect device = DeviceBoxOf(look.toDevice.mapRect(look.box));
    const QPoint origin = device.topLeft();
    k.image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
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

bool ShapeImages::CopiesExactly(const QPainter& p) {
  // Blending onto one 32-bit image and copying it gives the very pixels
  // blending onto another; the same images land on the same pixels only
  // where both origins lie on the device's grid.
  const QPaintEngine* engine = p.paintEngine();
  const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  const QImage::Format format = static_cast<const QImage*>(device)->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
  return DeviceMatrix(p).type() <= QTransform::TxScale && p.worldTransform().type() <= QTransform::TxScale &&
         GridOf(p).offset.isNull();
}

ShapeImages::Frame ShapeImages::FrameOf(const QPainter& p, const QRect& fill, const QColor& back) {
  return {fill, back.rgba(), GridOf(p).ratio, p.worldTransform(), static_cast<int>(p.renderHints())};
}

void ShapeImages::PaintImage(QImage& image, const QPainter& p, const Frame& frame, const QRegion* changed,
                             const std::function<void(QPainter&)>& paint) {
  if (!changed) {
    const QRect area = QTransform::fromScale(frame.ratio, frame.ratio).mapRect(QRectF(frame.fill)).toAlignedRect();
    image = QImage(QSize(area.right() + 1, area.bottom() + 1).expandedTo(QSize(1, 1)),
                   QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(frame.ratio);
    // What the fill leaves stays clear, and so leaves the device's pixel be.
    image.fill(Qt::transparent);
  }
  QPainter ip(&image);
  if (changed) {
    ip.setClipRegion(*changed);
    ip.setCompositionMode(QPainter::CompositionMode_Source);
    ip.fillRect(changed->boundingRect(), Qt::transparent);
    ip.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  ip.fillRect(frame.fill, QColor::fromRgba(frame.back));
  ip.setRenderHints(p.renderHints());
  ip.setWorldTransform(p.worldTransform());
  paint(ip);
}

const QImage* ShapeImages::Under(QPainter& p, const std::vector<Graphic>& drawing, size_t count,
                                 const QPalette& palette, const QRect& fill, const QColor& back,
                                 const TwipsMap* map, const QRegion* changed) {
  if (!CopiesExactly(p)) return nullptr;
  UnderLook look{{}, count, FrameOf(p, fill, back)};
  for (size_t i = 0; i < count && i < drawing.size(); ++i) {
    if (const auto* const* s = std::get_if<Shape*>(&drawing[i])) {
      if ((*s)->Visible()) look.graphics.emplace_back(LookOf(p, **s, palette, map));
    } else if (const Line* l = std::get<Line*>(drawing[i]); l->Visible()) {
      look.graphics.emplace_back(LineLook{EndsOf(*l, map),
                                          Resolve(l->BorderColor(), palette, QPalette::WindowText).rgba(),
                                          l->BorderWidth()});
    }
  }
  if (!under_.isNull() && look == underLook_) return &under_;
  // A clipped paint gives the very pixels a whole one gives inside the clip.
  const bool patch = changed && !under_.isNull() && look.count == underLook_.count && look.frame == underLook_.frame;
  underLook_ = look;
  PaintImage(under_, p, look.frame, patch ? changed : nullptr, [&](QPainter& ip) {
    for (size_t i = 0; i < count && i < drawing.size(); ++i) Paint(ip, drawing[i], palette, map);
  });
  return &under_;
}

const QImage* ShapeImages::Flat(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette,
                                const QRect& fill, const QColor& back, const TwipsMap* map) {
  if (!CopiesExactly(p)) return nullptr;
  FlatLook look{{}, FrameOf(p, fill, back)};
  for (const Graphic& g : drawing)
    if (const auto* const* s = std::get_if<Shape*>(&g); s && (*s)->Visible())
      look.shapes.emplace_back(*s, LookOf(p, **s, palette, map));
  if (!flat_.isNull() && look == flatLook_) return &flat_;
  flatLook_ = look;
  PaintImage(flat_, p, look.frame, nullptr, [&](QPainter& ip) {
    for (const auto& [s, shapeLook] : look.shapes) Paint(ip, *s, palette, map);
  });
  return &flat_;
}

void ShapeImages::Paint(QPainter& p, const Graphic& g, const QPalette& palette, const TwipsMap* map) {
  // Every kind of graphic has its Paint, or this does not compile.
  std::visit(
      [&](const auto* item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(*item)>, Shape>)
          Paint(p, *item, palette, map);
        else
          zuno::ui::Paint(p, *item, palette, map);
      },
      g);
}

void PaintAll(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette, ShapeImages* images,
              const TwipsMap* map) {
  for (const Graphic& g : drawing) images ? images->Paint(p, g, palette, map) : Paint(p, g, palette, map);
}

}  // namespace zuno::ui

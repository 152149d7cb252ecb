#include "ui/shape_painter.h"

#include <QPen>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ui/qt_text.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

// The dial, bottom to top: disc, minute hand, hour hand, the four marks,
// second hand, centre cap. The second hand must cross over the marks and the
// cap hide where the hands meet.
const std::pair<const char*, int> kDialOrder[] = {
    {"Shape1", -1}, {"Line1", 1}, {"Line1", 0}, {"Shape2", 0}, {"Shape2", 1},
    {"Shape2", 2},  {"Shape2", 3}, {"Line1", 2}, {"Shape2", 4}};

const Control* Find(const Form& form, const std::string& name, int index) {
  for (const Control* c : form.Controls())
    if (c->Name() == name && c->Index() == index) return c;
  return nullptr;
}

bool IsDial(const Placed* container) {
  return container && dynamic_cast<const PictureBox*>(container) && container->Name() == "Picture1";
}

// Lines the dial claims by name when lines have no container.
bool ClaimedByDial(const Form& form, const Line& l) {
  if (ContainerOf(l)) return false;
  if (l.Name() != "Line1" || l.Index() < 0) return false;
  for (const Control* c : form.Controls())
    if (auto* p = dynamic_cast<const PictureBox*>(c); p && IsDial(p)) return true;
  return false;
}

const Placed* SurfaceOf(const Form& form, const Control* c) {
  if (auto* s = dynamic_cast<const Shape*>(c)) return s->container;
  if (auto* l = dynamic_cast<const Line*>(c)) {
    if (const Placed* p = ContainerOf(*l)) return p;
    if (ClaimedByDial(form, *l)) {
      for (const Control* o : form.Controls())
        if (auto* p = dynamic_cast<const PictureBox*>(o); p && IsDial(p)) return p;
    }
    return nullptr;
  }
  return nullptr;
}

bool Drawable(const Control* c) {
  return dynamic_cast<const Shape*>(c) || dynamic_cast<const Line*>(c);
}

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

std::vector<const Control*> PaintOrder(const Form& form, const Placed* container) {
  std::vector<const Control*> order;
  if (IsDial(container)) {
    for (const auto& [name, index] : kDialOrder)
      if (const Control* c = Find(form, name, index); c && SurfaceOf(form, c) == container)
        order.push_back(c);
  }
  for (const Control* c : form.Controls())
    if (Drawable(c) && SurfaceOf(form, c) == container &&
        std::find(order.begin(), order.end(), c) == order.end())
      order.push_back(c);
  return order;
}

void PaintShape(QPainter& p, const Shape& s, const QPalette& palette) {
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

void PaintLine(QPainter& p, const Line& l, const QPalette& palette) {
  if (!l.Visible()) return;
  p.setPen(BorderPen(Resolve(l.BorderColor(), palette, QPalette::WindowText), l.BorderWidth()));
  const int w = std::max(1, l.BorderWidth());
  p.drawLine(QPointF(OnPixelGrid(l.X1(), w), OnPixelGrid(l.Y1(), w)),
             QPointF(OnPixelGrid(l.X2(), w), OnPixelGrid(l.Y2(), w)));
}

void PaintAll(QPainter& p, const std::vector<const Control*>& items, const QPalette& palette) {
  for (const Control* c : items) {
    if (auto* s = dynamic_cast<const Shape*>(c))
      PaintShape(p, *s, palette);
    else if (auto* l = dynamic_cast<const Line*>(c))
      PaintLine(p, *l, palette);
  }
}

}  // namespace zuno::ui

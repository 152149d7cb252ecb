#include "ui/control_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/shape_painter.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

bool IsClick(QWidget* w, QMouseEvent* e) {
  return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

}  // namespace

QSize ClickLabel::sizeHint() const {
  QSize s = QLabel::sizeHint();
  if (wordWrap() || text().isEmpty() || textFormat() == Qt::RichText) return s;
  const QFontMetrics fm(font());
  const QRect ink = fm.boundingRect(text());
  const int inkWidth = std::max(ink.right() + 1, fm.horizontalAdvance(text())) - std::min(0, ink.left());
  s.setWidth(std::max(s.width(), inkWidth + 2 * (frameWidth() + margin())));
  return s;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (onClick && IsClick(this, e)) onClick();
}

ShapeSurface::ShapeSurface(QWidget* parent) : QWidget(parent) {}

void ShapeSurface::SetBackColor(const QColor& c) {
  back_ = c;
  update();
}

void ShapeSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), back_.isValid() ? back_ : palette().color(QPalette::Window));
  p.setRenderHint(QPainter::Antialiasing);
  // Twips throughout, so lines stay crisp at any device pixel ratio.
  p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
  if (model_) PaintAll(p, model_->Drawing(), palette(), &shapes_);
}

void ShapeSurface::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  if (onClick && IsClick(this, e)) onClick();
}

}  // namespace zuno::ui

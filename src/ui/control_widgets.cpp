#include "ui/control_widgets.h"

#include <QGlyphRun>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "ui/shape_painter.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

bool IsClick(QWidget* w, QMouseEvent* e) {
  return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

// Left-to-right text with no marks, controls or surrogates: each character
// has a place of its own on the line.
bool SimpleText(const QString& text) {
  for (QChar c : text) {
    if (c.isSurrogate() || c.isMark()) return false;
    switch (c.direction()) {
      case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET:
      case QChar::DirCS: case QChar::DirWS: case QChar::DirON: break;
      default: return false;
    }
  }
  return true;
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Whether, in this face, every character of set stands where the advances
// before it end: no kerning or ligature among any two of them. Probed once
// per face and set, as the line shaper lays them out.
bool StandsByAdvances(const QFont& font, const QString& set, QPaintDevice* device) {
  static QHash<QString, bool> known;
  const QString key = font.key() + u'\n' + set + u'\n' + QString::number(device->logicalDpiX());
  if (auto it = known.constFind(key); it != known.constEnd()) return *it;
  QString probe;
  for (QChar a : set)
    for (QChar b : set) {
      probe += a;
      probe += b;
    }
  QTextLayout layout(probe, font, device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setNumColumns(probe.size());
  layout.endLayout();
  std::vector<qreal> at;
  for (const QGlyphRun& run : line.glyphRuns())
    for (const QPointF& p : run.positions()) at.push_back(p.x());
  std::sort(at.begin(), at.end());
  bool alone = at.size() == size_t(probe.size());
  const QFontMetricsF fm(font, device);
  qreal x = at.empty() ? 0 : at.front();
  for (size_t i = 0; alone && i < at.size(); ++i) {
    alone = std::abs(at[i] - x) < 1.0 / 64;
    x += fm.horizontalAdvance(probe[qsizetype(i)]);
  }
  if (known.size() > 64) known.clear();
  known.insert(key, alone);
  return alone;
}

}  // namespace

void ClickLabel::ShowText(const QString& text) {
  if (text == this->text()) return;
  const std::optional<QRect> changed = ChangedInk(text);
  if (!changed || testAttribute(Qt::WA_UpdatesDisabled)) return setText(text);
  // QLabel asks for its whole box to be drawn again on any new text; held
  // back here, so the backing store redraws only the digits that changed.
  setAttribute(Qt::WA_UpdatesDisabled, true);
  setText(text);
  setAttribute(Qt::WA_UpdatesDisabled, false);
  update(*changed);
}

bool ClickLabel::DrawsPlain(const QString& text) const {
  return indent() == 0 && pixmap().isNull() && textFormat() != Qt::RichText && textFormat() != Qt::MarkdownText &&
         (textFormat() != Qt::AutoText || !Qt::mightBeRichText(text));
}

std::optional<QRect> ClickLabel::ChangedInk(const QString& text) {
  const QString old = this->text();
  if (!isVisible() || old.size() != text.size() || !DrawsPlain(text) || !SimpleText(text)) return std::nullopt;
  // What the face's digits measure, once per font; where the shown text's
  // characters stand, once per text that is not a change of digits.
  if (shown_.font != font()) {
    const QFontMetricsF fm(font(), this);
    shown_ = {};
    shown_.font = font();
    for (int d = 0; d < 10; ++d) {
      shown_.digitAdvance[size_t(d)] = fm.horizontalAdvance(QChar(u'0' + d));
      shown_.digitInk[size_t(d)] = fm.boundingRect(QChar(u'0' + d));
    }
    shown_.overhang = -std::min(0.0, fm.minRightBearing());
    shown_.slack = 2 + static_cast<int>(std::ceil(QFontInfo(font()).pixelSize() / 24.0));
  }
  if (shown_.text != old) {
    shown_.text.clear();
    shown_.alone = false;
    if (!DrawsPlain(old) || !SimpleText(old)) return std::nullopt;
    const QFontMetricsF fm(font(), this);
    QString set = QStringLiteral("0123456789");
    shown_.x.clear();
    qreal x = 0;
    for (QChar c : old) {
      if (!set.contains(c)) set += c;
      shown_.x.push_back(x);
      x += fm.horizontalAdvance(c);
    }
    shown_.x.push_back(x);
    shown_.text = old;
    shown_.alone = StandsByAdvances(font(), set, this);
  }
  if (!shown_.alone) return std::nullopt;
  // Only digits change, each to one of the same advance: what stays stands
  // where it stood, as the face moves none of these for its neighbour.
  qreal left = 0, right = 0;
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (old[i] == text[i]) continue;
    if (!IsDigit(old[i]) || !IsDigit(text[i])) return std::nullopt;
    const size_t was = size_t(old[i].unicode() - u'0'), is = size_t(text[i].unicode() - u'0');
    if (shown_.digitAdvance[was] != shown_.digitAdvance[is]) return std::nullopt;
    const QRectF ink = (shown_.digitInk[was] | shown_.digitInk[is]).translated(shown_.x[size_t(i)], 0);
    left = any ? std::min(left, ink.left()) : ink.left();
    right = any ? std::max(right, ink.right()) : ink.right();
    any = true;
  }
  // On one line, as drawText lays it out: the last glyph's overhang counts
  // against the width, the line is aligned by its advance.
  const qreal width = shown_.x.back();
  const QRect inside = contentsRect();
  const QRect rect = inside.adjusted(margin(), margin(), -margin(), -margin());
  if (width + shown_.overhang + 1 > rect.width()) return std::nullopt;
  const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
  const qreal start = rect.left() + (h & Qt::AlignRight    ? rect.width() - width
                                     : h & Qt::AlignHCenter ? (rect.width() - width) / 2
                                                            : 0);
  // The new text has the same advances.
  shown_.text = text;
  const int x0 = static_cast<int>(std::floor(start + left)) - shown_.slack;
  const int x1 = static_cast<int>(std::ceil(start + right)) + shown_.slack;
  return QRect(x0, rect.top(), x1 - x0 + 1, rect.height()) & inside;
}

void ClickLabel::paintEvent(QPaintEvent* e) {
  // Changed digits lie inside the border: draw the text alone, as QLabel
  // draws plain text, and leave the border where it is.
  if (frameWidth() == 0 || !contentsRect().contains(e->rect()) || !DrawsPlain(text())) return QLabel::paintEvent(e);
  QPainter p(this);
  QStyleOption opt;
  opt.initFrom(this);
  const QString& shown = text();
  const int flags = int(QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment())) |
                    (wordWrap() ? Qt::TextWordWrap : 0) |
                    (shown.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
  style()->drawItemText(&p, contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags, opt.palette,
                        isEnabled(), shown, foregroundRole());
}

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

// Every paint fills what it repaints: nothing beneath need be drawn first.
ShapeSurface::ShapeSurface(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ShapeSurface::SetBackColor(const QColor& c) {
  // Synced with every change of its control, its name each second among them.
  if (c == back_) return;
  back_ = c;
  update();
}

void ShapeSurface::SetMapping(const TwipsMap& map) {
  map_ = map;
  coversStale_ = true;
  update();
}

DeviceGrid ShapeSurface::OwnGrid() const {
  // A child paints into its window's backing store, from where it lies in it.
  const double ratio = devicePixelRatio();
  const QPointF at = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
  return {ratio, QPointF(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()))};
}

QRegion ShapeSurface::CoversOn(const Graphic& g, const DeviceGrid& a, const DeviceGrid& b) const {
  const QTransform toLogical = QTransform::fromScale(1 / TwipsPerPixel(), 1 / TwipsPerPixel());
  const TwipsMap* map = map_ ? &*map_ : nullptr;
  const QRegion on = Covers(g, toLogical, a, map);
  return a == b ? on : on | Covers(g, toLogical, b, map);
}

void ShapeSurface::Changed(const Graphic& g) {
  if (!model_) return;
  // Hidden (the dial while the digital face shows): it is drawn whole as it
  // shows again.
  if (!isVisible()) {
    coversStale_ = true;
    return;
  }
  const DeviceGrid own = OwnGrid();
  const QRegion now = CoversOn(g, paintedOn_.value_or(own), own);
  QRegion dirty = now;
  if (const auto was = shown_.find(&ControlOf(g)); was != shown_.end()) dirty |= was->second;
  changed_[&ControlOf(g)] = now;
  if (dirty.isEmpty()) return;
  update(dirty);
  if (std::holds_alternative<Line*>(g)) linesMove_ = true;
}

void ShapeSurface::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QColor back = back_.isValid() ? back_ : palette().color(QPalette::Window);
  const DeviceGrid grid = GridOf(p);
  const std::optional<DeviceGrid> before = std::exchange(paintedOn_, grid);
  if (!model_) return p.fillRect(rect(), back);
  // What each graphic covers as drawn now: where it lies once this is shown.
  const std::vector<Graphic>& drawing = model_->Drawing();
  const DeviceGrid own = OwnGrid();
  // Those unchanged since the last paint on the same grids cover what they
  // did; those changed, what was found as they changed.
  const bool keep = !coversStale_ && before == grid && ownAtPaint_ == own;
  std::vector<QRegion> covers;
  covers.reserve(drawing.size());
  QRegion lines;
  for (const Graphic& g : drawing) {
    const Control* c = &ControlOf(g);
    const auto known = keep ? shown_.find(c) : shown_.end();
    const auto fresh = keep ? changed_.find(c) : changed_.end();
    covers.push_back(fresh != changed_.end() ? fresh->second
                     : known != shown_.end() ? known->second
                                             : CoversOn(g, grid, own));
    if (std::holds_alternative<Line*>(g)) lines |= covers.back();
    shown_[c] = covers.back();
  }
  changed_.clear();
  coversStale_ = false;
  ownAtPaint_ = own;
  const QRegion& dirty = e->region();
  // What the shapes lie on, for those drawn in the design's black.
  QPalette surface = palette();
  surface.setColor(QPalette::Window, back);
  const TwipsMap* map = map_ ? &*map_ : nullptr;
  // Twips throughout, so lines stay crisp at any device pixel ratio.
  const double perPixel = TwipsPerPixel();

  // A moving hand's old place shows the shapes alone: copied from one image
  // of them, and only where a line lies is everything drawn again.
  const QImage* flat = nullptr;
  if (linesMove_ && !(QRegion(rect()) - dirty).isEmpty()) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(1 / perPixel, 1 / perPixel);
    flat = shapes_.Flat(p, drawing, surface, rect(), back, map);
    p.restore();
  }
  if (flat) {
    p.setClipRegion(QRegion(rect()) - lines);
    p.drawImage(QPointF(0, 0), *flat);
    if (!lines.intersects(dirty)) return;
    p.setClipRegion(lines);
  }
  p.fillRect(rect(), back);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(1 / perPixel, 1 / perPixel);
  for (size_t i = 0; i < drawing.size(); ++i) {
    // The painter is clipped to what is drawn again; what lies outside it
    // is not drawn at all.
    if (!covers[i].intersects(dirty) || (flat && !covers[i].intersects(lines))) continue;
    shapes_.Paint(p, drawing[i], surface, map);
  }
}

void ShapeSurface::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  if (onClick && IsClick(this, e)) onClick();
}

}  // namespace zuno::ui

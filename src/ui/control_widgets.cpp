#include "ui/control_widgets.h"

#include <QGlyphRun>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEngine>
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

#include "ui/bold_style.h"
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

// How the line shaper lays out any two characters of set in this face.
struct PairLayout {
  // Each stands where the advances before it end: no kerning or ligature.
  bool alone = false;
  // Each is its own glyph from the face's character map, all in one face:
  // no contextual form, no fallback.
  bool mapped = false;
};

// Probed once per face and set, as the line shaper lays them out.
PairLayout LayOutPairs(const QFont& font, const QString& set, QPaintDevice* device) {
  static QHash<QString, PairLayout> known;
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
  const QList<QGlyphRun> runs = line.glyphRuns();
  for (const QGlyphRun& run : runs)
    for (const QPointF& p : run.positions()) at.push_back(p.x());
  std::sort(at.begin(), at.end());
  PairLayout found;
  found.alone = at.size() == size_t(probe.size());
  const QFontMetricsF fm(font, device);
  qreal x = at.empty() ? 0 : at.front();
  for (size_t i = 0; found.alone && i < at.size(); ++i) {
    found.alone = std::abs(at[i] - x) < 1.0 / 64;
    x += fm.horizontalAdvance(probe[qsizetype(i)]);
  }
  found.mapped = found.alone && runs.size() == 1 &&
                 runs[0].glyphIndexes() == runs[0].rawFont().glyphIndexesForString(probe);
  if (known.size() > 64) known.clear();
  known.insert(key, found);
  return found;
}

// Glyphs Qt's raster engine draws from its cache rather than as outlines.
bool DrawnFromGlyphCache(const QFont& font, const QPaintDevice* device) {
  return (QFontInfo(font).pixelSize() + 1) * device->devicePixelRatioF() < kOutlineGlyphPixels;
}

}  // namespace

void ClickLabel::ShowText(const QString& text) {
  if (text == this->text()) return;
  const std::optional<QRect> changed = ChangedInk(text);
  if (!changed || testAttribute(Qt::WA_UpdatesDisabled)) return setText(text);
  // QLabel asks for its whole box to be drawn again on any new text; held
  // back here, so the backing store redraws only the digits that changed.
  const QString old = this->text();
  setAttribute(Qt::WA_UpdatesDisabled, true);
  setText(text);
  setAttribute(Qt::WA_UpdatesDisabled, false);
  update(*changed);
  // Only digits of one advance changed, each its own glyph: the line laid
  // out for the old text holds the new one with those glyphs swapped.
  if (!shown_.mapped || glyphs_.text != old) {
    glyphs_.text.clear();
    return;
  }
  QList<quint32> ids = glyphs_.run.glyphIndexes();
  const QList<QPointF> at = glyphs_.run.positions();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (old[i] == text[i]) continue;
    const size_t d = size_t(text[i].unicode() - u'0');
    ids[i] = glyphs_.digit[d];
    glyphs_.ink[size_t(i)] = glyphs_.digitInk[d].translated(glyphs_.origin + at[i]);
  }
  glyphs_.run.setGlyphIndexes(ids);
  glyphs_.text = text;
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
    const PairLayout pairs = LayOutPairs(font(), set, this);
    shown_.alone = pairs.alone;
    shown_.mapped = pairs.mapped;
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
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  if (!PaintGlyphs(p, r, flags, opt.palette, e->region()))
    style()->drawItemText(&p, r, flags, opt.palette, isEnabled(), shown, foregroundRole());
}

bool ClickLabel::PaintGlyphs(QPainter& p, const QRect& r, int flags, const QPalette& pal, const QRegion& region) {
  const QRect dirty = region.boundingRect();
  const bool whole = region.rectCount() == 1;
  const QString& shown = text();
  const auto* style = qobject_cast<const BoldTextStyle*>(this->style());
  const qreal scale = devicePixelRatioF();
  // The one case drawText is followed here: a wrapped line at the top of
  // its box, left to right, from cached glyphs, in the style's plain pen.
  const int known = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap |
                    Qt::TextForceLeftToRight;
  if (!style || !isEnabled() || (flags & ~known) != 0 || !(flags & Qt::TextWordWrap) || shown.isEmpty() ||
      shown.front().isSpace() || shown.back().isSpace() || !SimpleText(shown) || !DrawnFromGlyphCache(font(), this) ||
      !style->DrawsPlainText(font(), scale))
    return false;
  if (glyphs_.text != shown || glyphs_.font != font() || glyphs_.rect != r || glyphs_.flags != flags ||
      glyphs_.scale != scale) {
    // Glyph numbers are the font's own.
    if (glyphs_.font != font() || glyphs_.scale != scale) inked_.clear();
    glyphs_ = {};
    // As drawText lays out a line: the box's width, aligned left within it,
    // then placed by its advance; the origin on the 1/64 pixel grid, cut
    // towards zero as its fixed-point numbers are.
    QTextLayout layout(shown, font(), this);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::max(0, r.width()));
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (!oneLine || runs.size() != 1 || runs[0].glyphIndexes().size() != shown.size() ||
        runs[0].glyphIndexes() != runs[0].rawFont().glyphIndexesForString(shown))
      return false;
    const qreal advance = line.horizontalAdvance();
    const qreal xoff = flags & Qt::AlignRight     ? r.width() - advance
                       : flags & Qt::AlignHCenter ? (r.width() - advance) / 2
                                                  : 0;
    glyphs_.font = font();
    glyphs_.rect = r;
    glyphs_.flags = flags;
    glyphs_.scale = scale;
    glyphs_.origin = QPointF(std::trunc((r.x() + xoff) * 64) / 64, r.y());
    glyphs_.bounds = QRectF(r.x() + (flags & Qt::AlignRight     ? r.width() - line.naturalTextWidth()
                                     : flags & Qt::AlignHCenter ? (r.width() - line.naturalTextWidth()) / 2
                                                                : 0),
                            r.y(), line.naturalTextWidth(), line.height());
    glyphs_.run = runs[0];
    const QRawFont raw = glyphs_.run.rawFont();
    const QList<quint32> digits = raw.glyphIndexesForString(QStringLiteral("0123456789"));
    for (size_t d = 0; d < 10; ++d) glyphs_.digit[d] = digits.value(qsizetype(d));
    const QList<quint32> ids = glyphs_.run.glyphIndexes();
    const QList<QPointF> at = glyphs_.run.positions();
    // Antialiasing reaches a pixel past the outline; two, as the grid rounds.
    const qreal room = 2 / scale;
    for (qsizetype i = 0; i < ids.size(); ++i)
      glyphs_.ink.push_back(raw.boundingRect(ids[i]).translated(glyphs_.origin + at[i]).adjusted(-room, -room, room, room));
    for (size_t d = 0; d < 10; ++d) glyphs_.digitInk[d] = raw.boundingRect(glyphs_.digit[d]).adjusted(-room, -room, room, room);
    glyphs_.text = shown;
  }
  // Only the glyphs that may touch what is drawn again: the others would
  // change no pixel.
  const QList<quint32> ids = glyphs_.run.glyphIndexes();
  const QList<QPointF> at = glyphs_.run.positions();
  const QPen pen(pal.brush(foregroundRole()), p.pen().widthF());
  QList<quint32> drawIds;
  QList<QPointF> drawAt;
  for (qsizetype i = 0; i < ids.size(); ++i)
    if (glyphs_.ink[size_t(i)].intersects(QRectF(dirty))) {
      drawIds.push_back(ids[i]);
      drawAt.push_back(at[i]);
    }
  if (drawIds.isEmpty()) return true;
  QGlyphRun some = glyphs_.run;
  some.setGlyphIndexes(drawIds);
  some.setPositions(drawAt);
  // Over the label's own plain background, in whole device pixels, what
  // the part drawn again shows depends only on the glyphs that reach it:
  // kept as pixels, it is copied the next time (each second of a minute
  // is one such picture), at a tenth of the cost of blending the glyphs.
  const QTransform device = p.deviceTransform();
  QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
  const QBrush back = palette().brush(backgroundRole());
  if (target && target->devType() == QInternal::Image && device.type() <= QTransform::TxTranslate &&
      device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy()) && autoFillBackground() &&
      pen.brush().style() == Qt::SolidPattern && back.style() == Qt::SolidPattern && back.color().alpha() == 255) {
    const QPoint shift(int(device.dx()), int(device.dy()));
    Inked key;
    key.box = dirty.translated(shift);
    key.fore = pen.color().rgba();
    key.back = back.color().rgba();
    key.format = static_cast<const QImage*>(target)->format();
    for (qsizetype i = 0; i < drawIds.size(); ++i) {
      const QPointF place = (glyphs_.origin + drawAt[i]) * 64;
      key.glyphs.push_back({drawIds[i], QPoint(int(std::floor(place.x())), int(std::floor(place.y())))});
    }
    auto found = std::find_if(inked_.begin(), inked_.end(), [&](const Inked& k) { return k.Same(key); });
    if (found != inked_.end()) {
      found->used = ++inkedUses_;
      p.drawImage(dirty.topLeft(), found->image);
      return true;
    }
    // Drawn as ever, then kept from the window's own pixels, where all of
    // the part was drawn just now.
    p.setPen(pen);
    if (!QRectF(r).contains(glyphs_.bounds)) p.setClipRect(r, Qt::IntersectClip);
    p.drawGlyphRun(glyphs_.origin, some);
    const auto* drawn = static_cast<const QImage*>(target);
    if (whole && drawn->rect().contains(key.box)) {
      if (inked_.size() >= kInkedKept)
        inked_.erase(std::min_element(inked_.begin(), inked_.end(),
                                      [](const Inked& a, const Inked& b) { return a.used < b.used; }));
      key.image = drawn->copy(key.box);
      key.used = ++inkedUses_;
      inked_.push_back(std::move(key));
    }
    return true;
  }
  p.setPen(pen);
  if (!QRectF(r).contains(glyphs_.bounds)) p.setClipRect(r, Qt::IntersectClip);
  p.drawGlyphRun(glyphs_.origin, some);
  return true;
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
  // The lowest graphic changed since the last paint: all under it is as
  // it was, and can come from one kept image.
  size_t lowest = keep ? drawing.size() : 0;
  // Where each changed graphic lay and lies: what of that image it changes.
  struct Moved {
    size_t index;
    QRegion now, was;
  };
  std::vector<Moved> moved;
  for (const Graphic& g : drawing) {
    const Control* c = &ControlOf(g);
    const auto known = keep ? shown_.find(c) : shown_.end();
    const auto fresh = keep ? changed_.find(c) : changed_.end();
    if (fresh != changed_.end()) {
      lowest = std::min(lowest, covers.size());
      moved.push_back({covers.size(), fresh->second, known != shown_.end() ? known->second : QRegion(rect())});
    }
    covers.push_back(fresh != changed_.end() ? fresh->second
                     : known != shown_.end() ? known->second
                                             : CoversOn(g, grid, own));
    shown_[c] = covers.back();
  }
  changed_.clear();
  coversStale_ = false;
  ownAtPaint_ = own;
  const QRegion& dirty = e->region();
  // What the shapes lie on, for those drawn in the design's black.
  // Made again only when the palette or the colour changes: every second.
  if (surfacePalette_.first != palette().cacheKey() ||
      surfacePalette_.second.currentColorGroup() != palette().currentColorGroup() ||
      surfacePalette_.second.color(QPalette::Window) != back) {
    QPalette made = palette();
    made.setColor(QPalette::Window, back);
    made.setCurrentColorGroup(palette().currentColorGroup());
    surfacePalette_ = {palette().cacheKey(), made};
  }
  const QPalette& surface = surfacePalette_.second;
  const TwipsMap* map = map_ ? &*map_ : nullptr;
  // Twips throughout, so lines stay crisp at any device pixel ratio.
  const double perPixel = TwipsPerPixel();

  // The image under the moved graphics holds while nothing has changed;
  // a paint that does not use it leaves it unknown after any change, and
  // one on other grids does not know it at all.
  std::optional<UnderAt> underBefore = std::exchange(underAt_, std::nullopt);
  if (!keep) underBefore.reset();
  if (lowest == drawing.size()) underAt_ = underBefore;
  // A hand moved: what lies under it is copied, it and what lies over it
  // are drawn again where they reach.
  // Made for the same graphics at the last paint, on the same grids (or
  // none would be known unchanged) and in the same colours: as it was if
  // none of them changed since, and made again only where those that did
  // lay and lie (the minute hand under the second hand, once a minute).
  UnderAt at{lowest, surfacePalette_.first, int(surface.currentColorGroup()), back.rgba(), rect()};
  QRegion patch;
  if (underBefore && underBefore->count > lowest && lowest < drawing.size()) {
    at.count = underBefore->count;
    if (underBefore == at)
      for (const Moved& m : moved)
        if (m.index < at.count) patch |= m.now | m.was;
  }
  if (at.count > 0 && lowest < drawing.size()) {
    const QImage* under = underBefore == at && patch.isEmpty() ? shapes_.KeptUnder(at.count) : nullptr;
    if (!under) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(1 / perPixel, 1 / perPixel);
      under = shapes_.Under(p, drawing, at.count, surface, rect(), back, map, underBefore == at ? &patch : nullptr);
      p.restore();
    }
    underAt_ = under ? std::optional(at) : std::nullopt;
    if (under) {
      p.drawImage(QPointF(0, 0), *under);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(1 / perPixel, 1 / perPixel);
      for (size_t i = at.count; i < drawing.size(); ++i)
        if (covers[i].intersects(dirty)) shapes_.Paint(p, drawing[i], surface, map);
      return;
    }
  }
  // A moving hand's old place shows the shapes alone: copied from one image
  // of them, and only where a line lies is everything drawn again.
  QRegion lines;
  for (size_t i = 0; i < drawing.size(); ++i)
    if (std::holds_alternative<Line*>(drawing[i])) lines |= covers[i];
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

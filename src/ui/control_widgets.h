#pragma once
// The few widgets Qt lacks: a label and a painted surface that report a click.

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/form/controls.h"
#include "ui/shape_painter.h"

namespace zuno::ui {

// A click is press and release over the same widget; a press dragged off it is none.
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;
  // Wide enough for the ink of a line too: italics reach past their advance.
  QSize sizeHint() const override;
  // setText, but where only some characters of a one-line text change (a
  // clock's reading, each second) only their ink is drawn again.
  void ShowText(const QString& text);
  // The model's colours last given to the palette, kept by the sync.
  std::optional<quint64> shownColours;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // Whether this text is drawn as plain text in the box: no indent, picture
  // or markup.
  bool DrawsPlain(const QString& text) const;
  // The part of the box whose ink differs between the text shown and this
  // one; none when more than that must be drawn again.
  std::optional<QRect> ChangedInk(const QString& text);
  // Draws the shown text in r as the style's drawItemText would, from the
  // glyphs kept from the last layout, only those whose ink may reach
  // region; false where that would not be the same picture.
  bool PaintGlyphs(QPainter& p, const QRect& r, int flags, const QPalette& pal, const QRegion& region);
  // The text shown, laid out by its advances, kept from second to second,
  // and what its font's digits measure.
  struct Advances {
    QFont font;
    std::array<qreal, 10> digitAdvance{};
    std::array<QRectF, 10> digitInk{};
    qreal overhang = 0;    // the most a glyph's ink reaches past its advance
    int slack = 0;         // room for antialiasing, rounding, a synthetic bold
    QString text;
    std::vector<qreal> x;  // where each character starts, then the end
    bool alone = false;    // no kerning or ligature among its characters
    bool mapped = false;   // each its own glyph of one face
  };
  Advances shown_;
  // The shown text laid out once, its glyphs kept: a change of digits
  // swaps glyphs in place instead of shaping the line again.
  struct Glyphs {
    QFont font;
    QRect rect;
    int flags = 0;
    qreal scale = 0;
    QString text;          // what run holds; empty: lay out anew
    QPointF origin;        // where drawText puts the line
    QRectF bounds;         // the line's box, as drawText measures it
    QGlyphRun run;
    std::array<quint32, 10> digit{};
    std::array<QRectF, 10> digitInk{};  // at the origin, with room
    std::vector<QRectF> ink;            // each glyph's, at its place, with room
  };
  Glyphs glyphs_;
  // A part drawn again over the background, as the pixels it made: these
  // glyphs at these device places (1/64 pixel), in these colours.
  struct Inked {
    QRect box;  // device pixels
    std::vector<std::pair<quint32, QPoint>> glyphs;
    QRgb fore = 0, back = 0;
    QImage::Format format = QImage::Format_Invalid;
    QImage image;
    quint64 used = 0;
    bool Same(const Inked& o) const {
      return box == o.box && glyphs == o.glyphs && fore == o.fore && back == o.back && format == o.format;
    }
  };
  // A minute's seconds and a few more: the one least used goes first.
  static constexpr size_t kInkedKept = 72;
  std::vector<Inked> inked_;
  quint64 inkedUses_ = 0;
};

// Draws a list of the model's shapes and lines over its background: the
// dial's picture box, or a window's client area.
class ShapeSurface : public QWidget {
  Q_OBJECT
 public:
  explicit ShapeSurface(QWidget* parent = nullptr);
  // From now on it draws what the model's surface holds.
  void Draw(const Surface& model) { model_ = &model; }
  // Invalid: the palette's window colour.
  void SetBackColor(const QColor& c);
  // Draws the shapes where a stretched layout puts them.
  void SetMapping(const TwipsMap& map);
  // g, one of what it draws, has changed: only where it lay when last
  // painted and where it lies now are drawn again.
  void Changed(const Graphic& g);
  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // What g may touch painted on either grid: the widget's own on its
  // window and, when it was last rendered elsewhere, that one's.
  QRegion CoversOn(const Graphic& g, const DeviceGrid& a, const DeviceGrid& b) const;
  DeviceGrid OwnGrid() const;

  const Surface* model_ = nullptr;
  QColor back_;
  // The widget's palette (by its key) with the surface's colour as window.
  std::pair<qint64, QPalette> surfacePalette_{-1, {}};
  // What the image under the moved graphics was last used for.
  struct UnderAt {
    size_t count = 0;
    qint64 palette = 0;
    int group = 0;
    QRgb back = 0;
    QRect rect;
    bool operator==(const UnderAt&) const = default;
  };
  std::optional<UnderAt> underAt_;
  ShapeImages shapes_;
  std::optional<TwipsMap> map_;
  // What each graphic covered when last painted, in logical pixels.
  std::unordered_map<const Control*, QRegion> shown_;
  // What a graphic changed since then covers now, found as it changed.
  std::unordered_map<const Control*, QRegion> changed_;
  std::optional<DeviceGrid> paintedOn_;
  DeviceGrid ownAtPaint_{};  // the window's grid the covers were found for
  // The covers kept are no longer known to be right: find them all anew.
  bool coversStale_ = true;
  // A line has moved on its own: the shapes beneath and over it are worth
  // keeping as one image for the parts it leaves.
  bool linesMove_ = false;
};

}  // namespace zuno::ui

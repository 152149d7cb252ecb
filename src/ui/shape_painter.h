#pragma once
// Draws the model's shapes and lines, in twips, onto a painter already scaled
// from twips to pixels.

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/form/controls.h"
#include "ui/stretch_layout.h"

namespace zuno::ui {

// Where a stretched layout puts the design's twips (null: where they are).
struct TwipsMap {
  AxisMap x, y;
};

void Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map = nullptr);
void Paint(QPainter& p, const Line& l, const QPalette& palette, const TwipsMap* map = nullptr);
void Paint(QPainter& p, const Graphic& g, const QPalette& palette, const TwipsMap* map = nullptr);

// How a painter's logical pixels lie on the pixels of what it paints: so many
// device pixels to one, the logical origin this far into a device pixel.
struct DeviceGrid {
  double ratio = 1;
  QPointF offset;  // each in [0, 1)
  bool operator==(const DeviceGrid&) const = default;
};
// The grid of the device p paints on (a widget's may be its window's
// backing store or the image it is rendered into), from p's world origin.
DeviceGrid GridOf(const QPainter& p);

// The logical pixels that painting g may change, for a painter that maps
// twips to logical pixels by toLogical on this grid: none while g is hidden.
// A line's is a band round it, as wide as its pen and round caps with a
// pixel of antialiasing each side; a shape's is its box and that pixel.
QRegion Covers(const Graphic& g, const QTransform& toLogical, const DeviceGrid& grid, const TwipsMap* map = nullptr);

// Shapes drawn once and kept as images. Antialiased circles cost the raster
// engine far more than copying their pixels, and the dial repaints its disc,
// marks and cap every second for a moving hand.
class ShapeImages {
 public:
  // Draws s as Paint would, from its kept image while nothing that shapes
  // its pixels has changed.
  void Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map = nullptr);
  // A shape from its kept image, a line as Paint draws it.
  void Paint(QPainter& p, const Graphic& g, const QPalette& palette, const TwipsMap* map = nullptr);

  // All of drawing but its lines, painted over fill in back as p would
  // paint them (fill in p's untransformed coordinates, p set up for the
  // shapes): one image of p's device pixels, kept while none of that
  // changes. Where no line reaches, the drawing's pixels are exactly its
  // own. Null where its pixels would not fall where p's do: a device of
  // another kind than a 32-bit image, or an origin between device pixels.
  const QImage* Flat(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette, const QRect& fill,
                     const QColor& back, const TwipsMap* map = nullptr);
  // The first count graphics of drawing, lines too, painted over fill in
  // back as p would paint them: what lies under the others, kept while none
  // of them changes. Null where Flat's would be. changed: where alone the
  // kept one, made on the same grid and in the same colours, may differ
  // (p's logical pixels); painted again only there.
  const QImage* Under(QPainter& p, const std::vector<Graphic>& drawing, size_t count, const QPalette& palette,
                      const QRect& fill, const QColor& back, const TwipsMap* map = nullptr,
                      const QRegion* changed = nullptr);
  // The image Under last made of count graphics, for a caller that knows
  // none of what made it has changed since.
  const QImage* KeptUnder(size_t count) const {
    return under_.isNull() || underLook_.count != count ? nullptr : &under_;
  }

 private:
  struct Look {
    int kind = 0;
    QRectF box;
    int borderWidth = 0;
    bool solid = false;
    QRgb border = 0, fill = 0;
    QTransform toDevice;
    bool operator==(const Look&) const = default;
  };
  struct Kept {
    Look look;
    QImage image;
    QPointF at;  // where the image goes, in the painter's untransformed coordinates
  };
  static Look LookOf(const QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map);
  std::unordered_map<const Shape*, Kept> kept_;

  // What a kept image of the device's pixels depends on besides what it
  // shows: the fill beneath and how p paints.
  struct Frame {
    QRect fill;
    QRgb back = 0;
    double ratio = 0;
    QTransform world;
    int hints = 0;
    bool operator==(const Frame&) const = default;
  };
  static Frame FrameOf(const QPainter& p, const QRect& fill, const QColor& back);
  // Onto image, made afresh as one of p's device pixels (or, given changed,
  // only there, the rest kept): the fill in its colour, then what paint
  // draws with a painter set up as p.
  static void PaintImage(QImage& image, const QPainter& p, const Frame& frame, const QRegion* changed,
                         const std::function<void(QPainter&)>& paint);

  struct FlatLook {
    std::vector<std::pair<const Shape*, Look>> shapes;  // the shown ones, bottom to top
    Frame frame;
    bool operator==(const FlatLook&) const = default;
  };
  FlatLook flatLook_;
  QImage flat_;

  struct LineLook {
    QLineF ends;
    QRgb color = 0;
    int width = 0;
    bool operator==(const LineLook&) const = default;
  };
  struct UnderLook {
    std::vector<std::variant<Look, LineLook>> graphics;  // the shown ones, bottom to top
    size_t count = 0;
    Frame frame;
    bool operator==(const UnderLook&) const = default;
  };
  // Where an image of p's device pixels lands on them: the device's grid.
  static bool CopiesExactly(const QPainter& p);
  UnderLook underLook_;
  QImage under_;
};

// A surface's drawing, bottom to top; shapes through images when given.
void PaintAll(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette,
              ShapeImages* images = nullptr, const TwipsMap* map = nullptr);

}  // namespace zuno::ui

#pragma once
// Draws the model's shapes and lines, in twips, onto a painter already scaled
// from twips to pixels.

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTransform>
#include <unordered_map>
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

// Shapes drawn once and kept as images. Antialiased circles cost the raster
// engine far more than copying their pixels, and the dial repaints its disc,
// marks and cap every second for a moving hand.
class ShapeImages {
 public:
  // Draws s as Paint would, from its kept image while nothing that shapes
  // its pixels has changed.
  void Paint(QPainter& p, const Shape& s, const QPalette& palette, const TwipsMap* map = nullptr);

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
  std::unordered_map<const Shape*, Kept> kept_;
};

// A surface's drawing, bottom to top; shapes through images when given.
void PaintAll(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette,
              ShapeImages* images = nullptr, const TwipsMap* map = nullptr);

}  // namespace zuno::ui

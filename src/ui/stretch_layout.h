#pragma once
// A dialog's design boxes were drawn for one font: with another, or where the
// design lets a box run under its neighbour, its text is cut. The layout is
// stretched instead, axis by axis, where content needs more room: every place
// maps through a monotone function of the design's twips, so rows, columns
// and order stay as designed and only the gaps between them grow.

#include <QRectF>
#include <utility>
#include <vector>

namespace zuno::ui {

// At least `length` view twips from `from` to `to` (design stops, from < to).
struct Need {
  double from, to, length;
};

// Design twips to view twips, piecewise linear through its stops; the
// identity before the first and after the last (shifted by the growth).
class AxisMap {
 public:
  double operator()(double twips) const;
  bool Identity() const { return points_.empty(); }

 private:
  friend AxisMap Stretch(std::vector<double>, const std::vector<Need>&);
  std::vector<std::pair<double, double>> points_;  // design stop, view place
};

// The map that keeps each design gap at least as long as it was and meets
// every need by lengthening the gap just before its `to` stop.
AxisMap Stretch(std::vector<double> stops, const std::vector<Need>& needs);

// What one box asks of the layout, all in twips. The box runs from its
// design edge to `end`, which is its design right (or bottom) or, where a
// neighbour in its row (column) starts before that, the neighbour's edge,
// less `gap` so the two do not touch.
struct LayoutBox {
  QRectF design;
  double right = 0, bottom = 0;  // where the box ends, clipped
  double gapRight = 0, gapBottom = 0;
  double width = 0, height = 0;  // what its content needs, 0: any
};

// Where a box lies in the view, in view twips.
QRectF Place(const LayoutBox& b, const AxisMap& x, const AxisMap& y);

// Ends each box where its neighbours in the same row or column begin (less
// the gap), and where a rule crosses it; rules: vertical lines as (x, top,
// bottom), horizontal as (y, left, right).
struct Rule {
  double at, from, to;
};
void ClipToNeighbours(std::vector<LayoutBox>& boxes, const std::vector<Rule>& vertical,
                      const std::vector<Rule>& horizontal, double gapX, double gapY);

// Both maps for these boxes.
std::pair<AxisMap, AxisMap> StretchFor(const std::vector<LayoutBox>& boxes, const std::vector<Rule>& vertical,
                                       const std::vector<Rule>& horizontal);

}  // namespace zuno::ui

/*
 * Works out, one axis at a time, how far a dialog's design places must move apart for its content
 * to fit, then places boxes by the result. ClipToNeighbours has to run first: it sets the ends and
 * gaps that StretchFor turns into stops and needs for Stretch. Place then reads the same clipped
 * boxes through the two finished maps.
 */
#include "ui/stretch_layout.h"

#include <algorithm>
#include <limits>

namespace zuno::ui {

double AxisMap::operator()(double t) const {
  if (points_.empty()) return t;
  if (t <= points_.front().first) return t - points_.front().first + points_.front().second;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const auto [a, va] = points_[i - 1];
    const auto [b, vb] = points_[i];
    // The stops are distinct and sorted, so b - a is above zero. With stops 0, 100, 200 placed at
    // 0, 130, 230, a t of 50 gives 65, and 250, past the end, gives 280.
    if (t <= b) return va + (t - a) * (vb - va) / (b - a);
  }
  return t - points_.back().first + points_.back().second;
}

AxisMap Stretch(std::vector<double> stops, const std::vector<Need>& needs) {
  AxisMap m;
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  if (stops.empty()) return m;
  std::vector<double> at(stops.size());
  auto index = [&](double s) {
    return static_cast<std::size_t>(std::lower_bound(stops.begin(), stops.end(), s) - stops.begin());
  };
  at[0] = stops[0];
  bool grown = false;
  // Going left to right, every place before j is final when a need ending at j is measured. Growth
  // lands in the last gap only: stops 0, 40, 100 with a need of 130 from 0 to 100 become 0, 40,
  // 130.
  for (std::size_t j = 1; j < stops.size(); ++j) {
    at[j] = at[j - 1] + (stops[j] - stops[j - 1]);
    for (const Need& n : needs) {
      if (n.to != stops[j]) continue;
      const std::size_t i = index(n.from);
      if (i >= j) continue;
      if (at[i] + n.length > at[j]) {
        at[j] = at[i] + n.length;
        grown = true;
      }
    }
  }
  // Without growth the map stays empty, which is what Identity tests.
  if (!grown) return m;
  for (std::size_t j = 0; j < stops.size(); ++j) m.points_.emplace_back(stops[j], at[j]);
  return m;
}

QRectF Place(const LayoutBox& b, const AxisMap& x, const AxisMap& y) {
  const double left = x(b.design.left()), top = y(b.design.top());
  // A box its neighbour ends fills the room up to it; one that ends freely
  // keeps its own size, as large as its content needs.
  const double right = b.gapRight > 0 ? x(b.right) - b.gapRight : left + std::max(b.design.width(), b.width);
  // A gap of 0 marks an end that nothing clipped.
  const double bottom = b.gapBottom > 0 ? y(b.bottom) - b.gapBottom : top + std::max(b.design.height(), b.height);
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

namespace {

// Strict on both sides, so boxes that merely touch do not overlap.
bool Overlap(double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; }

}  // namespace

void ClipToNeighbours(std::vector<LayoutBox>& boxes, const std::vector<Rule>& vertical,
                      const std::vector<Rule>& horizontal, double gapX, double gapY) {
  for (LayoutBox& b : boxes) {
    const QRectF d = b.design;
    b.right = d.right();
    b.bottom = d.bottom();
    b.gapRight = b.gapBottom = 0;
    // Keeps the nearest edge in whatever order they come: 80 then 60 in a box from 0 to 100 ends
    // it at 60.
    auto clipRight = [&](double edge) {
      if (edge > d.left() && edge < b.right) {
        b.right = edge;
        b.gapRight = gapX;
      }
    };
    auto clipBottom = [&](double edge) {
      if (edge > d.top() && edge < b.bottom) {
        b.bottom = edge;
        b.gapBottom = gapY;
      }
    };
    for (const LayoutBox& o : boxes) {
      if (&o == &b) continue;
      const QRectF e = o.design;
      // A neighbour in the same row that starts inside this box ends it;
      // one that starts at the same place lies over or under it, as designed.
      if (Overlap(d.top(), d.bottom(), e.top(), e.bottom()) && e.left() > d.left()) clipRight(e.left());
      if (Overlap(d.left(), d.right(), e.left(), e.right()) && e.top() > d.top()) clipBottom(e.top());
    }
    for (const Rule& r : vertical)
      if (Overlap(d.top(), d.bottom(), r.from, r.to)) clipRight(r.at);
    for (const Rule& r : horizontal)
      if (Overlap(d.left(), d.right(), r.from, r.to)) clipBottom(r.at);
  }
}

std::pair<AxisMap, AxisMap> StretchFor(const std::vector<LayoutBox>& boxes, const std::vector<Rule>& vertical,
                                       const std::vector<Rule>& horizontal) {
  std::vector<double> xs, ys;
  std::vector<Need> xNeeds, yNeeds;
  for (const LayoutBox& b : boxes) {
    xs.insert(xs.end(), {b.design.left(), b.right});
    ys.insert(ys.end(), {b.design.top(), b.bottom});
    // The gap is part of the need because Place takes it off again: width 120 with gap 10 asks for
    // 130.
    if (b.width > 0 && b.right > b.design.left()) xNeeds.push_back({b.design.left(), b.right, b.width + b.gapRight});
    if (b.height > 0 && b.bottom > b.design.top()) yNeeds.push_back({b.design.top(), b.bottom, b.height + b.gapBottom});
  }
  for (const Rule& r : vertical) {
    xs.push_back(r.at);
    ys.insert(ys.end(), {r.from, r.to});
  }
  for (const Rule& r : horizontal) {
    ys.push_back(r.at);
    xs.insert(xs.end(), {r.from, r.to});
  }
  return {Stretch(xs, xNeeds), Stretch(ys, yNeeds)};
}

}  // namespace zuno::ui

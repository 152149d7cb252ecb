#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace zuno::ui {
namespace {

double Linear(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

QColor Mix(const QColor& from, const QColor& to, double t) {
  auto at = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()));
}

}  // namespace

double Luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor PartnerFor(const QColor& c) {
  return Contrast(c, Qt::black) >= Contrast(c, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor ReadableOn(const QColor& c, const QColor& back, double min) {
  if (Contrast(c, back) >= min) return c;
  const QColor pole = PartnerFor(back);
  // Contrast grows as c nears the pole: the least step that reaches min, to
  // a 256th, keeps as much of the colour as can be kept.
  int lo = 0, hi = 256;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (Contrast(Mix(c, pole, mid / 256.0), back) >= min)
      hi = mid;
    else
      lo = mid + 1;
  }
  return Mix(c, pole, lo / 256.0);
}

}  // namespace zuno::ui

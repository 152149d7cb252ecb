#include "ui/caption_fit.h"

#include <QFontMetricsF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace zuno::ui {
namespace {

constexpr double kMinimumPoints = 6;

}  // namespace

bool TextFits(const QFont& font, const QString& text, QSize box, int flags) {
  if (text.isEmpty()) return true;
  const QFontMetricsF fm(font);
  const QRectF laid = fm.boundingRect(QRectF(0, 0, box.width(), box.height()), flags, text);
  if (laid.width() > box.width()) return false;
  const bool oneLine = laid.height() <= fm.lineSpacing() * 1.5;
  if (!oneLine) return laid.height() <= box.height();
  // One line: what must fit is the ink, which reaches past the advance in
  // italics and may need less than the face's full line height.
  const QRectF ink = fm.tightBoundingRect(text);
  if (std::max(ink.right(), fm.horizontalAdvance(text)) - std::min(0.0, ink.left()) > box.width()) return false;
  const double top = (flags & Qt::AlignVCenter) ? (box.height() - fm.height()) / 2 : 0;
  const double baseline = top + fm.ascent();
  return baseline + ink.top() >= 0 && std::ceil(baseline + ink.bottom()) <= box.height();
}

QFont FitText(const QFont& font, const QString& text, QSize box, int flags) {
  if (font.pointSizeF() <= kMinimumPoints || TextFits(font, text, box, flags)) return font;
  QFont f = font;
  auto at = [&](int halfPoints) {
    f.setPointSizeF(kMinimumPoints + halfPoints / 2.0);
    return f;
  };
  // A box that holds no legible size of it (a check box drawn without room
  // for its caption) shows the design's cut, as the old toolkit did.
  if (!TextFits(at(0), text, box, flags)) return font;
  // Half points between the minimum and the design size.
  int low = 0, high = static_cast<int>((font.pointSizeF() - kMinimumPoints) * 2) - 1;
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (TextFits(at(mid), text, box, flags))
      low = mid;
    else
      high = mid - 1;
  }
  return at(low);
}

}  // namespace zuno::ui

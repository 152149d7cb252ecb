#include "ui/caption_fit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace zuno::ui {
namespace {

constexpr double kMinimumPoints = 6;

QFont Fit(const QFont& font, const QString& text, QSize box, int flags) {
  if (font.pointSizeF() <= kMinimumPoints || TextFits(font, text, box, flags)) return font;
  // At each size the design's face first, then its condensed cut.
  auto fitsAt = [&](int halfPoints, QFont* out) {
    QFont f = font;
    f.setPointSizeF(kMinimumPoints + halfPoints / 2.0);
    for (int stretch : {int(font.stretch()), int(QFont::Condensed)}) {
      f.setStretch(stretch);
      if (TextFits(f, text, box, flags)) {
        *out = f;
        return true;
      }
    }
    return false;
  };
  const int design = static_cast<int>((font.pointSizeF() - kMinimumPoints) * 2);
  QFont best;
  // Condensed at the design size, if that suffices.
  if (fitsAt(design, &best)) return best;
  // A box that holds no legible size of it (a check box drawn without room
  // for its caption) shows the caption at its design size, cut at the box.
  if (!fitsAt(0, &best)) return font;
  int low = 0, high = design - 1;
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    QFont f;
    if (fitsAt(mid, &f))
      low = mid;
    else
      high = mid - 1;
  }
  fitsAt(low, &best);
  return best;
}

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
  // The same captions are fitted again on every change of their controls.
  static QHash<QString, QFont> known;
  const QString key = font.key() + QChar(0) + text + QChar(0) + QString::number(box.width()) + 'x' +
                      QString::number(box.height()) + '/' + QString::number(flags);
  if (auto it = known.constFind(key); it != known.constEnd()) return *it;
  if (known.size() > 512) known.clear();
  return *known.insert(key, Fit(font, text, box, flags));
}

}  // namespace zuno::ui

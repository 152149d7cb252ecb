#include "ui/caption_fit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace zuno::ui {
namespace {

constexpr double kMinimumPoints = 6;

QFont Fit(const QFont& font, const QString& text, QSize box, int flags) {
  if (font.pointSizeF() <= kMinimumPoints || TextFits(font, text, box, flags)) return font;
  // Nothing shows in a box with no room (a label all under other controls).
  if (box.width() <= 0 || box.height() <= 0) return font;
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
  // The largest size that fits, by halving between one that fits (low; -1:
  // none known) and one that does not (high). Every size probed loads a font
  // from fontconfig, so the first probes go where the text's width says the
  // answer lies: a one-line caption's width grows with its size.
  int low = -1, high = design;
  QFont condensed = font;
  condensed.setStretch(QFont::Condensed);
  const double wide = QFontMetricsF(condensed).horizontalAdvance(text);
  int guess = wide > 0 ? static_cast<int>(std::floor((font.pointSizeF() * box.width() / wide - kMinimumPoints) * 2))
                       : design - 1;
  guess = std::clamp(guess, 0, design - 1);
  auto probe = [&](int halfPoints) {
    QFont f;
    if (fitsAt(halfPoints, &f)) {
      low = halfPoints;
      best = f;
    } else {
      high = halfPoints;
    }
  };
  probe(guess);
  const int next = low == guess ? guess + 1 : guess - 1;
  if (next > low && next < high) probe(next);
  while (high - low > 1) probe((low + high) / 2);
  // A box that holds no legible size of it (a check box drawn without room
  // for its caption) shows the caption at its design size, cut at the box.
  return low < 0 ? font : best;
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

namespace {

// Every digit advances alike in this face (tabular figures): then a text's
// digits only choose which ink stands at each place, never where it stands.
bool TabularDigits(const QFont& font) {
  const QFontMetricsF fm(font);
  const double zero = fm.horizontalAdvance(QChar('0'));
  for (char d = '1'; d <= '9'; ++d)
    if (fm.horizontalAdvance(QChar(d)) != zero) return false;
  return true;
}

QString WithDigits(const QString& text, QChar digit) {
  QString s = text;
  for (QChar& c : s)
    if (c >= '0' && c <= '9') c = digit;
  return s;
}

// Smaller means less room taken: a lower size, or the condensed cut of it.
bool Smaller(const QFont& a, const QFont& b, int designStretch) {
  if (a.pointSizeF() != b.pointSizeF()) return a.pointSizeF() < b.pointSizeF();
  return a.stretch() != designStretch && b.stretch() == designStretch;
}

// One font for every text with digits in these places: the largest that
// holds each digit at every place. A clock's time then keeps its size from
// second to second, and it is fitted once, not each second. Empty when no
// one font fits them all.
std::optional<QFont> FitEveryDigit(const QFont& font, const QString& text, QSize box, int flags) {
  if (!TabularDigits(font)) return std::nullopt;
  std::array<QFont, 10> own;
  QFont best = font;
  for (int d = 0; d < 10; ++d) {
    own[d] = Fit(font, WithDigits(text, QChar('0' + d)), box, flags);
    if (Smaller(own[d], best, font.stretch())) best = own[d];
  }
  // A digit whose own fit is the one chosen is known to fit in it.
  for (int d = 0; d < 10; ++d)
    if (own[d] != best && !TextFits(best, WithDigits(text, QChar('0' + d)), box, flags)) return std::nullopt;
  return best;
}

// A reading made of digits, such as a time or a date, which changes all the
// time; a caption with words in it is fitted as it stands.
bool IsReading(const QString& text) {
  bool digit = false;
  for (QChar c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c.isLetter())
      return false;
  }
  return digit;
}

}  // namespace

QFont FitText(const QFont& font, const QString& text, QSize box, int flags) {
  // The same captions are fitted again on every change of their controls,
  // and the time changes every second: readings differing only in their
  // digits share one entry where one font holds them all, and the last few
  // such answers are found without building a key.
  struct Recent {
    QFont font;
    QString pattern;
    QSize box;
    int flags = 0;
    QFont fitted;
  };
  static std::array<Recent, 4> recent;
  static std::size_t nextRecent = 0;
  const bool reading = IsReading(text);
  const QString pattern = reading ? WithDigits(text, QChar('0')) : QString();
  if (reading)
    for (const Recent& r : recent)
      if (r.flags == flags && r.box == box && r.pattern == pattern && r.font == font) return r.fitted;
  static QHash<QString, QFont> known;
  static QHash<QString, std::optional<QFont>> patterns;  // empty: no one font fits them all
  const QString where = font.key() + QChar(0) + QString::number(box.width()) + 'x' +
                        QString::number(box.height()) + '/' + QString::number(flags) + QChar(0);
  if (known.size() > 512) known.clear();
  if (patterns.size() > 512) patterns.clear();
  if (reading) {
    auto it = patterns.constFind(where + pattern);
    if (it == patterns.constEnd()) it = patterns.insert(where + pattern, FitEveryDigit(font, text, box, flags));
    if (*it) {
      recent[nextRecent++ % recent.size()] = Recent{font, pattern, box, flags, **it};
      return **it;
    }
  }
  const QString key = where + text;
  if (auto it = known.constFind(key); it != known.constEnd()) return *it;
  return *known.insert(key, Fit(font, text, box, flags));
}

}  // namespace zuno::ui

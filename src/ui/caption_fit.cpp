#include "ui/caption_fit.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "ui/caption_cache.h"

namespace zuno::ui {
namespace {

constexpr double kMinimumPoints = 6;

long probes = 0;

QFont At(const QFont& font, int halfPoints, int stretch) {
  QFont f = font;
  f.setPointSizeF(kMinimumPoints + halfPoints / 2.0);
  f.setStretch(stretch);
  return f;
}

QFont Fit(const QFont& font, const QString& text, QSize box, int flags) {
  if (font.pointSizeF() <= kMinimumPoints) return font;
  // Nothing shows in a box with no room (a label all under other controls):
  // fitting or not, it keeps its font, and nothing need be measured.
  if (box.width() <= 0 || box.height() <= 0) return font;
  if (TextFits(font, text, box, flags)) return font;
  const int design = static_cast<int>((font.pointSizeF() - kMinimumPoints) * 2);
  // At each size the answer is the design's face, else its condensed cut.
  // The search below asks only whether either fits there, and the narrower
  // cut is the likelier: it is measured first, and the face only where the
  // cut does not fit or at the size chosen. Each size and cut measured loads
  // a font from fontconfig, and none is measured twice.
  const int faceStretch = font.stretch();
  std::vector<signed char> cutFits(design + 1, -1), ownFits(design + 1, -1);
  std::vector<signed char>& faceFits = faceStretch == QFont::Condensed ? cutFits : ownFits;
  // The face at the design's half-point size is the font itself, just measured.
  if (kMinimumPoints + design / 2.0 == font.pointSizeF()) faceFits[design] = 0;
  auto measured = [&](std::vector<signed char>& known, int halfPoints, int stretch) {
    if (known[halfPoints] < 0) known[halfPoints] = TextFits(At(font, halfPoints, stretch), text, box, flags);
    return known[halfPoints] == 1;
  };
  auto face = [&](int halfPoints) { return measured(faceFits, halfPoints, faceStretch); };
  auto fitsAt = [&](int halfPoints) { return measured(cutFits, halfPoints, QFont::Condensed) || face(halfPoints); };
  auto fontAt = [&](int halfPoints) {
    return At(font, halfPoints, face(halfPoints) ? faceStretch : int(QFont::Condensed));
  };
  // The design's own half-point size (or its cut), if that suffices.
  if (fitsAt(design)) return fontAt(design);
  if (design < 1) return font;
  // The largest size that fits, by halving between one that fits (low; -1:
  // none known) and one that does not (high). The first probes go where the
  // text's width says the answer lies: a one-line caption's width grows
  // with its size.
  int low = -1, high = design;
  QFont condensed = font;
  condensed.setStretch(QFont::Condensed);
  const double wide = QFontMetricsF(condensed).horizontalAdvance(text);
  int guess = wide > 0 ? static_cast<int>(std::floor((font.pointSizeF() * box.width() / wide - kMinimumPoints) * 2))
                       : design - 1;
  guess = std::clamp(guess, 0, design - 1);
  auto probe = [&](int halfPoints) { (fitsAt(halfPoints) ? low : high) = halfPoints; };
  probe(guess);
  const int next = low == guess ? guess + 1 : guess - 1;
  if (next > low && next < high) probe(next);
  while (high - low > 1) probe((low + high) / 2);
  // A box that holds no legible size of it (a check box drawn without room
  // for its caption) shows the caption at its design size, cut at the box.
  return low < 0 ? font : fontAt(low);
}

}  // namespace

bool TextFits(const QFont& font, const QString& text, QSize box, int flags) {
  if (text.isEmpty()) return true;
  ++probes;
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

// The fits of one run of the program, and the file that keeps them across
// runs.
class Fitter {
 public:
  explicit Fitter(QString file) : kept_(std::move(file)) {}

  QFont FitText(const QFont& font, const QString& text, QSize box, int flags);

  void Save() {
    saving_ = false;
    if (kept_.Changed()) kept_.Save();
  }

 private:
  // The answer kept from an earlier run, else the one made now, then kept.
  template <typename Make>
  CaptionCache::Answer Remembered(FitKind kind, const QFont& font, const QString& text, QSize box, int flags,
                                  Make make);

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
  std::array<Recent, 4> recent_;
  std::size_t nextRecent_ = 0;
  QHash<QString, QFont> known_;
  QHash<QString, std::optional<QFont>> patterns_;  // empty: no one font fits them all
  CaptionCache kept_;
  bool saving_ = false;
};

std::unique_ptr<Fitter> fitter;

Fitter& TheFitter() {
  if (!fitter) fitter = std::make_unique<Fitter>(DefaultCaptionCacheFile());
  return *fitter;
}

// A kept answer is used only where fitting could have given it: the font
// itself, or a half-point size from the minimum up to the design's in the
// face's stretch or the condensed one. The file is checked as it is read,
// but it is only a file.
bool Possible(FitKind kind, const QFont& font, const CaptionCache::Answer& kept) {
  if (!kept) return kind == FitKind::Reading;
  if (kept->isCopyOf(font)) return true;
  const double steps = (kept->pointSizeF() - kMinimumPoints) * 2;
  return steps >= 0 && steps == std::floor(steps) && kept->pointSizeF() <= font.pointSizeF() &&
         (kept->stretch() == font.stretch() || kept->stretch() == QFont::Condensed);
}

template <typename Make>
CaptionCache::Answer Fitter::Remembered(FitKind kind, const QFont& font, const QString& text, QSize box, int flags,
                                        Make make) {
  if (kept_.path().isEmpty()) return make();
  if (std::optional<CaptionCache::Answer> kept = kept_.Find(kind, font, text, box, flags);
      kept && Possible(kind, font, *kept))
    return *kept;
  CaptionCache::Answer made = make();
  kept_.Keep(kind, font, text, box, flags, made);
  // Written once the fits of the moment are made: a start's captions are
  // all fitted before its event loop first turns.
  if (kept_.Changed() && !saving_ && QCoreApplication::instance()) {
    saving_ = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { SaveCaptionFits(); });
    static const bool atExit = (qAddPostRoutine([] { SaveCaptionFits(); }), true);
    Q_UNUSED(atExit);
  }
  return made;
}

QFont Fitter::FitText(const QFont& font, const QString& text, QSize box, int flags) {
  const bool reading = IsReading(text);
  const QString pattern = reading ? WithDigits(text, QChar('0')) : QString();
  if (reading)
    for (const Recent& r : recent_)
      if (r.flags == flags && r.box == box && r.pattern == pattern && r.font == font) return r.fitted;
  const QString where = LayoutKey(font) + QChar(0) + QString::number(box.width()) + 'x' +
                        QString::number(box.height()) + '/' + QString::number(flags) + QChar(0);
  if (known_.size() > 512) known_.clear();
  if (patterns_.size() > 512) patterns_.clear();
  if (reading) {
    auto it = patterns_.constFind(where + pattern);
    if (it == patterns_.constEnd())
      it = patterns_.insert(where + pattern, Remembered(FitKind::Reading, font, pattern, box, flags,
                                                        [&] { return FitEveryDigit(font, text, box, flags); }));
    if (*it) {
      recent_[nextRecent_++ % recent_.size()] = Recent{font, pattern, box, flags, **it};
      return **it;
    }
  }
  const QString key = where + text;
  if (auto it = known_.constFind(key); it != known_.constEnd()) return *it;
  // A reading no one font holds is fitted anew as it changes: not worth
  // keeping from run to run.
  const QFont fitted = reading ? Fit(font, text, box, flags)
                               : *Remembered(FitKind::Caption, font, text, box, flags, [&] {
                                   return CaptionCache::Answer(Fit(font, text, box, flags));
                                 });
  return *known_.insert(key, fitted);
}

}  // namespace

QFont FitText(const QFont& font, const QString& text, QSize box, int flags) {
  return TheFitter().FitText(font, text, box, flags);
}

long CaptionProbes() { return probes; }

void UseCaptionFitFile(const QString& path) { fitter = std::make_unique<Fitter>(path); }

void SaveCaptionFits() {
  if (fitter) fitter->Save();
}

}  // namespace zuno::ui

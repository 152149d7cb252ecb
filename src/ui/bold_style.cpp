#include "ui/bold_style.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace zuno::ui {
namespace {

bool HasRealBold(const QString& family) {
  static QHash<QString, bool> known;
  auto it = known.constFind(family);
  if (it != known.constEnd()) return *it;
  bool bold = false;
  for (const QString& style : QFontDatabase::styles(family))
    if (QFontDatabase::weight(family, style) >= QFont::DemiBold) bold = true;
  return *known.insert(family, bold);
}

double DeviceScale(const QPainter* p) {
  const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
  return dpr * std::sqrt(std::abs(p->worldTransform().determinant()));
}

}  // namespace

bool LosesSyntheticBold(const QFont& font, double deviceScale) {
  if (font.weight() < QFont::DemiBold) return false;
  const QFontInfo info(font);
  if (info.pixelSize() * deviceScale < kOutlineGlyphPixels) return false;
  return !HasRealBold(info.family());
}

bool BoldTextStyle::DrawsPlainText(const QFont& font, double deviceScale) const {
  if (LosesSyntheticBold(font, deviceScale)) return false;
  // Fusion and the Windows look draw an enabled item's text so; others may
  // etch, shadow or tint it.
  const QString base = baseStyle()->name();
  return base == QLatin1String("fusion") || base == QLatin1String("windows");
}

void BoldTextStyle::drawItemText(QPainter* p, const QRect& rect, int flags, const QPalette& pal,
                                 bool enabled, const QString& text, QPalette::ColorRole role) const {
  const double scale = DeviceScale(p);
  if (text.isEmpty() || !LosesSyntheticBold(p->font(), scale))
    return QProxyStyle::drawItemText(p, rect, flags, pal, enabled, text, role);
  // FreeType widens a glyph by a 24th of its em; strike the outline over
  // that width in steps of half a device pixel, as a bitmap emboldening would.
  const double widen = QFontInfo(p->font()).pixelSize() / 24.0;
  const int steps = std::max(1, static_cast<int>(std::ceil(widen * scale * 2)));
  p->save();
  p->translate(-widen / 2, 0);
  for (int i = 0; i <= steps; ++i) {
    QProxyStyle::drawItemText(p, rect, flags, pal, enabled, text, role);
    p->translate(widen / steps, 0);
  }
  p->restore();
}

}  // namespace zuno::ui

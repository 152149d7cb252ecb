#pragma once
// The Japanese stand-in faces have no bold; FreeType emboldens their glyphs,
// but Qt draws glyphs of 64 device pixels and more as outlines, which lose
// the emboldening: the 48-point Stop button, and every large caption at a
// scale of 2, came out regular. This style draws such text bold itself.

#include <QProxyStyle>

namespace zuno::ui {

// Qt's raster engine caches (and so emboldens) glyphs below this device size.
inline constexpr double kOutlineGlyphPixels = 64;

// Whether text in font drawn at this device scale would lose a synthetic bold.
bool LosesSyntheticBold(const QFont& font, double deviceScale);

class BoldTextStyle : public QProxyStyle {
  Q_OBJECT
 public:
  using QProxyStyle::QProxyStyle;
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
  // Whether drawItemText of enabled text in font is the base style's plain
  // drawText in the palette's colour, with no strikes of this style's own.
  bool DrawsPlainText(const QFont& font, double deviceScale) const;
};

}  // namespace zuno::ui

#pragma once
// Text must stay readable whatever the desktop's theme: where the design
// fixes one colour of a pair, the other is chosen to go with it, not taken
// from a theme that may be dark where the design assumed light.

#include <QColor>

namespace zuno::ui {

// The least contrast of text over its background (as the usual accessibility
// guidelines ask of body text), and of a line or frame over what it lies on.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLineContrast = 3.0;

// Relative luminance, 0 (black) to 1 (white), of sRGB colour c.
double Luminance(const QColor& c);
// Contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b);
// Black or white, whichever stands out more against c.
QColor PartnerFor(const QColor& c);
// c itself if it has at least min contrast against back; else c moved toward
// black or white (whichever back needs) just far enough.
QColor ReadableOn(const QColor& c, const QColor& back, double min = kTextContrast);

}  // namespace zuno::ui

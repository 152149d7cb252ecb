#pragma once
// The design measures in twips; the screen at 15 twips to a (logical) pixel
// for the design's 9-point font. A larger desktop font scales the whole
// design evenly, so every box keeps its proportions around the bigger text.

#include <QRect>
#include <cmath>

class QFont;

namespace zuno::ui {

inline constexpr double kTwipsPerPixel = 15.0;
// The desktop font size the design's boxes were drawn around.
inline constexpr double kDesignPoints = 9.0;

// Logical pixels per design pixel: 1, or more under a larger desktop font.
double DesignScale();
// Sets it for the desktop's font (never below 1: a smaller font keeps the
// design's size); the views call it as they are built.
void SetDesignScaleFor(const QFont& desktopFont);
void SetDesignScale(double scale);

inline double TwipsPerPixel() { return kTwipsPerPixel / DesignScale(); }

inline int Px(int twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel())); }

inline QRect PxRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// A window's design size is its outer size: a 60-twip border on each side
// and a 330-twip caption are not client area.
inline constexpr int kBorderTwips = 60;
inline constexpr int kCaptionTwips = 330;

}  // namespace zuno::ui

#pragma once
// The design measures in twips; the screen at 15 twips to a (logical) pixel.

#include <QRect>
#include <cmath>

namespace zuno::ui {

inline constexpr double kTwipsPerPixel = 15.0;

inline int Px(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

inline QRect PxRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// A window's design size is its outer size: a 60-twip border on each side
// and a 330-twip caption are not client area.
inline constexpr int kBorderTwips = 60;
inline constexpr int kCaptionTwips = 330;

}  // namespace zuno::ui

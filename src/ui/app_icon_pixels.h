#pragma once
#include <cstdint>
#include <span>

namespace zuno::ui {

// The window icon at one size: size x size premultiplied ARGB32 pixels, row
// by row, rendered from data/zuno.svg when the clock is built.
struct IconPixels {
  int size;
  const std::uint32_t* argb;
};

// Smallest first; defined in the source zuno_icon_tool makes.
std::span<const IconPixels> AppIconPixels();

}  // namespace zuno::ui

#pragma once
// The two Japanese faces of the design, by the names both windows give
// them: a Mincho (serif) and a Gothic face. The view finds stand-ins.

namespace zuno {

inline constexpr char kMincho[] = "ＭＳ Ｐ明朝";
inline constexpr char kGothic[] = "ＭＳ Ｐゴシック";

}  // namespace zuno

#pragma once
// The core keeps text as UTF-8 bytes and colours as 0xRRGGBB with two
// sentinels; these turn them into Qt's types.

#include <QColor>
#include <QPalette>
#include <QString>
#include <string>

#include "core/form/controls.h"

namespace zuno::ui {

// Several times a second for the clock's captions: the stateless decoder.
inline QString ToQt(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string FromQt(const QString& s) { return s.toUtf8().toStdString(); }

// An invalid QColor for kDefaultColor: the caller leaves its palette alone.
inline QColor ToQColor(Color c, const QPalette& palette) {
  if (c == kDefaultColor) return {};
  if (c == kButtonFace) return palette.color(QPalette::Button);
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

}  // namespace zuno::ui

#include "ui/twips.h"

#include <QFont>
#include <QFontInfo>
#include <algorithm>

namespace zuno::ui {
namespace {
double scale = 1.0;
}

double DesignScale() { return scale; }

void SetDesignScale(double s) { scale = std::max(1.0, s); }

void SetDesignScaleFor(const QFont& desktopFont) {
  // QFontInfo: a font given in pixels has its point size only once matched.
  SetDesignScale(QFontInfo(desktopFont).pointSizeF() / kDesignPoints);
}

}  // namespace zuno::ui

#pragma once
#include <QIcon>
#include <QList>

namespace zuno::ui {

// The sizes a window icon is drawn at: the title bar's to the task switcher's
// (ZUNO_ICON_SIZES in src/ui/CMakeLists.txt).
QList<int> AppIconSizes();

// The clock's window icon: data/zuno.svg (the installed icon's source) at
// each of those sizes, rendered when the clock is built.
QIcon AppIcon();

}  // namespace zuno::ui

#pragma once
#include <QIcon>

namespace zuno::ui {

// The clock's window icon: data/zuno.svg (the installed icon's source) at
// the sizes a window icon is drawn at, the title bar's to the task
// switcher's (ZUNO_ICON_SIZES in src/ui/CMakeLists.txt), rendered when the
// clock is built.
QIcon AppIcon();

}  // namespace zuno::ui

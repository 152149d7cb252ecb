#pragma once
#include <QIcon>
#include <QList>

namespace zuno::ui {

// The sizes a window icon is drawn at: the title bar's to the task switcher's.
// Larger ones would only add to what every start sends the display server.
QList<int> AppIconSizes();

// The clock's window icon, drawn from data/zuno.svg (the installed icon's
// source) at each of those sizes.
QIcon AppIcon();

}  // namespace zuno::ui

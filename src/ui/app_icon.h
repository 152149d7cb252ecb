#pragma once
#include <QIcon>

namespace zuno::ui {

// The clock's window icon, drawn at the sizes window managers ask for.
QIcon AppIcon();

}  // namespace zuno::ui

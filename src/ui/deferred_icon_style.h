#pragma once
// Every menu bar makes the icon of its overflow button as it is built, and
// the common style reads that icon from PNG files: the first image read of a
// process loads every image-format plugin (libjpeg with them), some
// milliseconds and a few hundred kB at each start for a button the clock's
// short menu bar never shows. This style hands out the overflow icons
// unread; each is read when first drawn or asked about. It is also the
// style that mends the menu bar's bottom line (menu_bar_style.h).

#include "ui/menu_bar_style.h"

namespace zuno::ui {

class DeferredIconStyle : public MenuBarStyle {
  Q_OBJECT
 public:
  using MenuBarStyle::MenuBarStyle;
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace zuno::ui

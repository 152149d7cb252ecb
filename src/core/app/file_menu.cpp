/*
 * Connects the menu's information and end items and the window's close box to handlers that hold z
 * by reference, so z must outlive the form's use.
 */
#include "core/app/file_menu.h"

#include "core/form/zuno.h"

namespace zuno {

void ShowInfo(Zuno& z) {
  MessageBox box;
  box.title = "ZUNO ver " ZUNO_RELEASE;
  box.text =
      "ZUNO, the talking desk clock\r"
      "Linux edition by the ZUNO developers\r"
      "Voices recorded by you";
  box.icon = BoxIcon::Information;
  box.buttons = BoxButtons::Ok;
  z.platform.boxes.Show(box);
}

void ConnectFileMenu(Zuno& z) {
  z.frm.mnuInfo.click = [&z] { ShowInfo(z); };
  z.frm.mnuEnd.click = [&z] { z.End(); };
  z.frm.window.close = [&z] { z.End(); };
}

}  // namespace zuno

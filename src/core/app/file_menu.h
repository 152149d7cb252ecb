#pragma once

namespace zuno {

class Zuno;

// "Info.", "End", "End(Save Setting)" and the window's close box.
void ConnectFileMenu(Zuno& z);
void ShowInfo(Zuno& z);

}  // namespace zuno

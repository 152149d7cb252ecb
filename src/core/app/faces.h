#pragma once
// The digital and analog faces, the display tick and the date caption.

namespace zuno {

class Zuno;

void ConnectFaces(Zuno& z);
void DisplayTick(Zuno& z);  // Timer1
void ShowDigital(Zuno& z);
void ShowAnalog(Zuno& z);
void ShowDateCaption(Zuno& z);
void LayoutDial(Zuno& z);

}  // namespace zuno

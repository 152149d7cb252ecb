#pragma once
// The digital and analog faces, the display tick and the date caption.

namespace zuno {

class Zuno;

// The display tick falls this many ms after each wall-clock second turns,
// ahead of the second tick, so whatever speaks reads the new second.
inline constexpr int kDisplayTickPhaseMs = 1;

void ConnectFaces(Zuno& z);
void DisplayTick(Zuno& z);  // Timer1
void ShowDigital(Zuno& z);
void ShowAnalog(Zuno& z);
void ShowDateCaption(Zuno& z);
void LayoutDial(Zuno& z);

}  // namespace zuno

#pragma once
// The clock's own volume: a share of what its clips hold, for everything
// it plays, on its own audio only (the system's volume stays the user's).

namespace zuno {

class Zuno;

void ConnectVolume(Zuno& z);
// Sets the volume in % (clamped to 0-100); the Volume menu checks its step.
void SetVolumeAll(Zuno& z, int percent);
// Hands the player the gain for what plays next: the volume, times the
// share a rising alarm's ring gets.
void ApplyVolume(Zuno& z);

}  // namespace zuno

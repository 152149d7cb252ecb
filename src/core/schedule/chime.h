#pragma once
// Ahead of each automatic announcement: the sound output woken about a
// second before its first sound, so a device that sleeps when idle does not
// swallow it, and the chime, a clip of the user's, started so that it ends
// on the minute, where the time is spoken. Time presses, the alarm and the
// voice tests have neither.

#include <cstdint>
#include <string>

namespace zuno {

class Zuno;
struct LocalTime;

// The output is woken this long before the first sound.
inline constexpr int kWakeAheadMs = 1000;
// ... and kept awake for at most this long after the minute, in case the
// announcement never comes.
inline constexpr int kWakeHoldAfterMs = 1000;
// The chime is started this long ahead of its first sound: the player puts
// silence in front of it, so a call that comes late on a busy machine still
// ends it on the minute.
inline constexpr int kChimeCallAheadMs = 500;
// The longest chime: the minute before has room for it, and an announcement
// is no place for a song.
inline constexpr int kMaxChimeMs = 10000;

void ConnectChime(Zuno& z);
// The chime's clip as the settings hold it; "" for none.
void SetChimeClip(Zuno& z, const std::string& clip);
// The second tick, after its own work: makes the next minute's
// announcement ready if there is one, and wakes the output on time.
void ReadyNextAnnouncement(Zuno& z, const LocalTime& now);
void ChimeTick(Zuno& z);  // tmrChime

// A path chosen in a dialog, as the settings keep it: relative to `folder`
// (the clock's) when absolute, with "/" between its parts.
std::string RelativeClipPath(const std::string& chosen, const std::string& folder);

}  // namespace zuno

#pragma once
// What a signal that ends or stops the program must still put right: the
// terminal's mode, and temporary files not yet renamed or removed. The
// handlers do only async-signal-safe calls, then let the signal take its
// course (the program ends with it, or stops and later goes on).

#include <string>

struct termios;

namespace zuno::voice {

// While set, a signal that ends the program puts `saved` back on `fd`, one
// that stops it (Ctrl-Z) does so until it goes on, then `raw` again.
// fd -1 clears.
void RestoreTerminalOnSignal(int fd, const termios* saved, const termios* raw);
// Where no shell can stop the program (its process group is orphaned, as
// under setsid), Ctrl-Z is dropped after the terminal was put back: this
// sets the single-key mode again. Called before each key is read.
void KeepRawAfterIgnoredStop();

inline constexpr int kCleanupSlots = 2;
// A file a signal that ends the program removes; "" clears. One per slot.
void RemoveOnSignal(int slot, const std::string& path);

}  // namespace zuno::voice

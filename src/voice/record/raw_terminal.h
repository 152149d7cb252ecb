#pragma once
// The terminal in single-key mode: each key counts as it is pressed, with
// no line editing and no echo; the session prints what a key did. Output is
// left as it is, so prompts stay plain lines a screen reader can follow.
// Ctrl-C still interrupts. The old mode is back on every way out: return,
// exception, or a signal (see signal_cleanup.h).

#include <termios.h>

#include "voice/record/record_io.h"

namespace zuno::voice {

class RawTerminal : public KeyReader {
 public:
  // Throws VoiceError when `fd` is not a terminal.
  explicit RawTerminal(int fd);
  ~RawTerminal() override;
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  int Next(int timeoutMs) override;
  void Discard() override;

 private:
  // What is left of a key of several bytes (an arrow's escape sequence, a
  // letter beyond ASCII): one key, not several.
  void DropRestOfKey();

  int fd_;
  termios saved_{};
};

}  // namespace zuno::voice

#pragma once
// The media device that plays the clips: a command-driven control in front
// of a ClipPlayer.

#include <string>

#include "core/form/controls.h"
#include "core/platform/clip_player.h"

namespace zuno {

inline constexpr int kModeNotOpen = 524;
inline constexpr int kModeStopped = 525;
inline constexpr int kModePlaying = 526;

class MediaDevice : public Placed {
 public:
  using Placed::Placed;

  void AttachPlayer(ClipPlayer* p) { player_ = p; }

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& s) { fileName_ = s; }
  const std::string& LastCommand() const { return command_; }
  // "OPEN", "PLAY", "STOP", "CLOSE"; anything else is ignored. "PLAY"
  // returns when the clip has been heard to its end: the player's blocking
  // play is the completion signal.
  void SetCommand(const std::string& command);
  int Mode() const { return mode_; }

  // Device events that ordinary speaking never raises (the device's own
  // buttons, which stay hidden). Each gets a cancel flag it may ignore.
  std::function<void(int& cancel)> prevClick, nextClick, ejectClick;

 private:
  ClipPlayer* player_ = nullptr;
  std::string fileName_, command_;
  int mode_ = kModeNotOpen;
  bool open_ = false;
};

}  // namespace zuno

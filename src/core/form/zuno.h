#pragma once
// The whole clock: both window models, the outside world they use, start-up
// and ending. Every feature takes it; app/ builds it and connects each
// subsystem's handlers (zuno.cpp, startup.cpp).

#include <functional>
#include <string>

#include "core/form/frm_zuno.h"
#include "core/form/frm_lan_set.h"
#include "core/platform/clip_player.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/message_boxes.h"
#include "core/platform/random.h"
#include "core/settings/settings_file_name.h"

namespace zuno {

// The outside world the clock uses, each seam injected by whoever starts it.
struct Platform {
  Clock& clock;
  ClipPlayer& player;
  MessageBoxes& boxes;
  FileDialog& fileDialog;
  Random& random;
};

class Zuno {
 public:
  explicit Zuno(const Platform& platform);
  Zuno(const Zuno&) = delete;
  Zuno& operator=(const Zuno&) = delete;

  frmZUNO frm;
  frmLanSet lanSet;
  Platform platform;
  // The settings file, in the directory the clock was started from.
  std::string settingsFile = kSettingsFileName;

  // The window's load handler: runs once, before the window is first shown.
  void Load();

  // Ends the program at once: timers stop, windows close, nothing is saved.
  void End();
  bool Ended() const { return ended_; }
  std::function<void()> onEnd;  // the toolkit quits its event loop here

 private:
  bool ended_ = false;
};

}  // namespace zuno

#pragma once
// Stand-ins for running the core with nobody at the screen (the voice tool,
// the fuzz target, benchmarks): every box takes its default answer, every
// file dialog is cancelled; where nothing is to be heard or timed, no clip
// opens and the clock stands still.

#include <string>
#include <utility>

#include "core/platform/clip_player.h"
#include "core/platform/clock.h"
#include "core/platform/file_dialog.h"
#include "core/platform/message_boxes.h"

namespace zuno {

class DefaultAnswerBoxes : public MessageBoxes {
 public:
  int Show(const MessageBox& box) override { return box.defaultAnswer; }
};

class CancelledFileDialog : public FileDialog {
 public:
  std::string ShowOpen(const std::string&, int) override { return ""; }
};

class SilentPlayer : public ClipPlayer {
 public:
  bool Open(const std::string&) override { return false; }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
};

class StoppedClock : public Clock {
 public:
  explicit StoppedClock(LocalTime at = {}, std::string month = "January") : at_(at), month_(std::move(month)) {}
  LocalTime Now() override { return at_; }
  std::string MonthName(int) override { return month_; }

 private:
  LocalTime at_;
  std::string month_;
};

}  // namespace zuno

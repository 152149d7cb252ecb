/*
 * Maps command words to ClipPlayer calls and keeps the mode and the open flag in step with them.
 * Without an attached player a command is only remembered.
 */
#include "core/form/media_device.h"

namespace zuno {

void MediaDevice::SetCommand(const std::string& command) {
  command_ = command;
  if (!player_) return;
  if (command == "OPEN") {
    // Releases the earlier clip first, so OPEN can be repeated to change files.
    if (open_) player_->Close();
    open_ = player_->Open(fileName_);
    mode_ = open_ ? kModeStopped : kModeNotOpen;
  } else if (command == "PLAY") {
    if (!open_) return;
    mode_ = kModePlaying;
    player_->Play();
    mode_ = kModeStopped;
  } else if (command == "STOP") {
    if (open_) player_->Stop();
    if (open_) mode_ = kModeStopped;
  } else if (command == "CLOSE") {
    if (open_) player_->Close();
    open_ = false;
    mode_ = kModeNotOpen;
  }
}

}  // namespace zuno

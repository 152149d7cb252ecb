#pragma once
// Stand-ins for running the core with nobody at the screen (the voice tool,
// the fuzz target): every box takes its default answer, every file dialog
// is cancelled.

#include <string>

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

}  // namespace zuno

#pragma once
#include <QString>

#include "core/platform/message_boxes.h"

namespace zuno::ui {

// The model separates lines with "\r".
QString BoxText(const std::string& text);

// Modal QMessageBoxes over the active window.
class QtMessageBoxes : public MessageBoxes {
 public:
  int Show(const MessageBox& box) override;
};

}  // namespace zuno::ui

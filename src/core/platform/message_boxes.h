#pragma once
#include <string>

namespace zuno {

enum class BoxButtons { Ok, YesNoCancel };
enum class BoxIcon { None, Information, Warning };

// The answer codes the handlers keep in their state fields and compare.
enum BoxAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

struct MessageBox {
  std::string text;
  std::string title;
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
  int defaultAnswer = kAnswerOk;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Modal: returns when the user has closed the box. Escape or the close
  // button answer Cancel where the box has one.
  virtual int Show(const MessageBox& box) = 0;
};

}  // namespace zuno

#pragma once
// Message boxes answered from a script. A box nobody expected fails the test.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/message_boxes.h"

namespace zuno::test {

class ScriptedBoxes : public MessageBoxes {
 public:
  struct Answer {
    int answer = kAnswerOk;
    std::function<void()> whileOpen;  // runs while the box is up (ticks may arrive)
  };

  void Expect(int answer, std::function<void()> whileOpen = {}) {
    script.push_back({answer, std::move(whileOpen)});
  }
  // Answers every box from now on with the same answer.
  void AnswerAll(int answer) { answerAll_ = answer; }

  int Show(const MessageBox& box) override {
    shown.push_back(box);
    if (script.empty()) {
      if (answerAll_) return answerAll_;
      ADD_FAILURE() << "unexpected message box \"" << box.title << "\": " << box.text;
      return box.buttons == BoxButtons::YesNoCancel ? kAnswerCancel : kAnswerOk;
    }
    Answer a = std::move(script.front());
    script.pop_front();
    if (a.whileOpen) a.whileOpen();
    return a.answer;
  }

  std::vector<MessageBox> shown;
  std::deque<Answer> script;

 private:
  int answerAll_ = 0;
};

}  // namespace zuno::test

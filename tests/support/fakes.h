/*
 * Scripts the file dialog and the random source: each call takes the next queued entry, and an
 * empty queue means a cancel or a generated number.
 */
#pragma once
#include <deque>
#include <random>
#include <string>

#include "core/platform/file_dialog.h"
#include "core/platform/random.h"

namespace zuno::test {

class FakeFileDialog : public FileDialog {
 public:
  std::string ShowOpen(const std::string& f, int index) override {
    filter = f;
    filterIndex = index;
    ++shows;
    if (answers.empty()) return "";
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::string> answers;  // "" is a cancel
  std::string filter;
  int filterIndex = 0, shows = 0;
};

// Scripted values first, then a fixed pseudo-random sequence.
class ScriptedRandom : public Random {
 public:
  // Scripted values are returned unchecked, so a test should keep them in [0, 1) like the
  // generated ones.
  double Next() override {
    if (!values.empty()) {
      double v = values.front();
      values.pop_front();
      return v;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
  }
  std::deque<double> values;

 private:
  std::mt19937 engine_;
};

}  // namespace zuno::test

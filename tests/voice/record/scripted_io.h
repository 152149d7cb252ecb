#pragma once
// A scripted source and keyboard for the session: each take is given
// samples, each question an answer, so the session's course can be
// followed without a sound server or a terminal.

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "voice/record/record_io.h"

namespace zuno::voice::test {

// A tone of `ms` at `db` dBFS RMS between `quietMs` of silence on each side.
inline std::vector<float> SpokenTone(int rate, int ms, float db, int quietMs = 200, double hz = 440) {
  const auto quiet = static_cast<size_t>(rate) * static_cast<size_t>(quietMs) / 1000;
  const auto n = static_cast<size_t>(rate) * static_cast<size_t>(ms) / 1000;
  std::vector<float> s(quiet, 0.0f);
  const double amplitude = std::pow(10.0, db / 20.0) * std::sqrt(2.0);
  for (size_t i = 0; i < n; ++i)
    s.push_back(static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  s.resize(s.size() + quiet, 0.0f);
  return s;
}

class ScriptedRecorder : public TakeRecorder {
 public:
  // One entry per take, in order; a take reads silence after its samples.
  std::deque<std::vector<float>> takes;
  std::size_t pending = 0;  // what Pending says is captured but not read
  std::size_t framesRead = 0;
  int begun = 0, ended = 0, rate = 0;

  void Begin(int r) override {
    rate = r;
    ++begun;
    current_.clear();
    at_ = 0;
    if (!takes.empty()) {
      current_ = std::move(takes.front());
      takes.pop_front();
    }
  }
  void Read(float* samples, std::size_t frames) override {
    framesRead += frames;
    for (std::size_t i = 0; i < frames; ++i) samples[i] = at_ < current_.size() ? current_[at_++] : 0.0f;
  }
  std::size_t Pending() override { return pending; }
  void End() override { ++ended; }

 private:
  std::vector<float> current_;
  std::size_t at_ = 0;
};

// Answers questions in order; a key marked `whileRecording` is pressed
// during the take that follows instead, after `afterChunks` of its reads.
class ScriptedKeys : public KeyReader {
 public:
  struct Press {
    int key;
    bool whileRecording = false;
    int afterChunks = 0;
  };
  std::deque<Press> script;
  int discards = 0;

  void Answer(int key) { script.push_back({key}); }
  void DuringTake(int key, int afterChunks = 0) { script.push_back({key, true, afterChunks}); }

  int Next(int timeoutMs) override {
    if (timeoutMs == 0) {
      if (script.empty() || !script.front().whileRecording) return kNoKey;
      if (script.front().afterChunks-- > 0) return kNoKey;
      const int key = script.front().key;
      script.pop_front();
      return key;
    }
    if (script.empty() || script.front().whileRecording) return kEndOfInput;
    const int key = script.front().key;
    script.pop_front();
    return key;
  }
  void Discard() override { ++discards; }
};

}  // namespace zuno::voice::test

#pragma once
// Records every clip the core asks for and advances virtual time by its
// length, so a test can say which clips were spoken, when and how loud,
// and when the output was woken ahead of them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/platform/clip_player.h"
#include "virtual_clock.h"

namespace zuno::test {

class FakeClipPlayer : public ClipPlayer {
 public:
  explicit FakeClipPlayer(VirtualClock& clock) : clock_(clock) {}

  bool Open(const std::string& path) override {
    opened.push_back(path);
    openedAtMs.push_back(clock_.Ms());
    gains.push_back(gain);
    current_ = path;
    isOpen_ = !unplayable.count(path);
    return isOpen_;
  }
  void Play() override {
    if (!isOpen_) return;
    ++plays;
    if (onPlay) onPlay(current_);
    auto it = lengthMs.find(current_);
    clock_.Advance(it != lengthMs.end() ? it->second : defaultLengthMs);
  }
  // Heard to its end, where it was aimed unless it is longer than that.
  void PlayEndingIn(std::int64_t endInMs) override {
    if (!isOpen_) return;
    aimed.push_back({current_, endInMs, clock_.Ms()});
    ++plays;
    if (onPlay) onPlay(current_);
    clock_.Advance(std::max(endInMs, ClipMs(current_)));
  }
  void Stop() override { ++stops; }
  void BeginUtterance() override { utteranceStarts.push_back(opened.size()); }
  void Close() override {
    ++closes;
    isOpen_ = false;
  }
  std::string SoundProblem() const override { return problem; }
  // Held to [0, 1], as a real player holds it.
  void SetVolume(double g) override { gain = std::clamp(g, 0.0, 1.0); }
  std::int64_t ClipMs(const std::string& path) override {
    if (unplayable.count(path)) return 0;
    auto it = lengthMs.find(path);
    return it != lengthMs.end() ? it->second : defaultLengthMs;
  }
  void WakeOutput(const std::string& path, int holdMs) override {
    wakes.push_back({path, holdMs, clock_.Ms()});
  }

  // The clips asked for since the last call, then forgotten.
  std::vector<std::string> Take() {
    std::vector<std::string> v;
    v.swap(opened);
    openedAtMs.clear();
    gains.clear();
    return v;
  }

  std::vector<std::string> opened;
  std::vector<std::int64_t> openedAtMs;
  std::vector<double> gains;  // the gain in force as each clip was opened
  double gain = 1;            // the gain in force now
  struct Wake {
    std::string path;
    int holdMs = 0;
    std::int64_t atMs = 0;  // virtual time of the call
  };
  std::vector<Wake> wakes;
  struct Aimed {
    std::string path;
    std::int64_t endInMs = 0;
    std::int64_t atMs = 0;  // virtual time of the call
  };
  std::vector<Aimed> aimed;  // clips played to end at an instant
  std::map<std::string, std::int64_t> lengthMs;
  std::set<std::string> unplayable;
  std::string problem;  // what SoundProblem says
  std::int64_t defaultLengthMs = 0;
  std::function<void(const std::string&)> onPlay;  // runs while a clip plays
  int plays = 0, stops = 0, closes = 0;
  // For each utterance begun, how many clips had been opened before it.
  std::vector<std::size_t> utteranceStarts;

 private:
  VirtualClock& clock_;
  std::string current_;
  bool isOpen_ = false;
};

}  // namespace zuno::test

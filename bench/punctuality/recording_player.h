#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "core/platform/clip_player.h"

namespace zuno::bench {

// Passes every call to the real player and notes the wall time of each
// Open: the moment the core asks for a clip, before any audio work.
class RecordingPlayer : public ClipPlayer {
 public:
  explicit RecordingPlayer(ClipPlayer& inner) : inner_(inner) {}

  bool Open(const std::string& path) override {
    opens.push_back(std::chrono::duration<double>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
    return inner_.Open(path);
  }
  void Play() override { inner_.Play(); }
  void Stop() override { inner_.Stop(); }
  void Close() override { inner_.Close(); }

  std::vector<double> opens;  // s since the epoch; UI thread only

 private:
  ClipPlayer& inner_;
};

}  // namespace zuno::bench

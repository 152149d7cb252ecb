#pragma once
// A ClipPlayer that loads the sound module (audio_module.h) when the first
// clip is opened and plays through the player it makes. If the module
// cannot be loaded, it says why once on stderr and every clip is skipped,
// as with no sound server: the clock keeps running. GetReady loads it, and
// connects, on a thread of its own, so the first clip need not. A clip not
// heard for want of a sound server is said on stderr, once until one is.
// A volume set before the module is loaded is handed to its player, and a
// wake asked for then is carried out once it is loaded.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/platform/clip_player.h"

namespace zuno {

class LazyClipPlayer : public ClipPlayer {
 public:
  explicit LazyClipPlayer(std::string modulePath) : modulePath_(std::move(modulePath)) {}
  ~LazyClipPlayer() override;

  bool Open(const std::string& path) override;
  void Play() override;
  void PlayEndingIn(std::int64_t endInMs) override;
  // Safe from any thread, as the module's player is.
  void Stop() override;
  void Close() override;
  void BeginUtterance() override;
  // Returns at once; a clip opened meanwhile waits for the set-up to end.
  void GetReady() override;
  std::string SoundProblem() const override;
  // Never loads the module.
  void SetVolume(double gain) override;
  // Loads the module if need be, as Open does.
  std::int64_t ClipMs(const std::string& path) override;
  // Returns at once: not loaded yet, it loads as GetReady does, then wakes.
  void WakeOutput(const std::string& path, int holdMs) override;

  // Whether the module has been loaded and made its player.
  bool Loaded() const { return player_.load() != nullptr; }
  // Why loading failed; empty while it has not.
  const std::string& LoadError() const { return error_; }

 private:
  ClipPlayer* Player();
  // On stderr, once until sound works again: why a clip was not heard.
  void SayProblem(const ClipPlayer& p);

  std::string modulePath_;
  std::once_flag tried_;
  std::atomic<ClipPlayer*> player_{nullptr};
  std::string error_;
  std::atomic<bool> triedLoading_{false};  // error_ is final
  bool saidProblem_ = false;  // since sound last worked
  std::thread ready_;  // GetReady's; joined before the player goes

  // Asked for before player_ was made; handed to it before it is published.
  struct EarlyWake {
    std::string path;
    std::chrono::steady_clock::time_point until;
  };
  std::mutex early_;
  std::optional<double> earlyGain_;
  std::optional<EarlyWake> earlyWake_;
};

// Where the module lies for this program file: lib/zuno beside its bin/.
std::string AudioModuleBeside(const std::string& programFile);

}  // namespace zuno

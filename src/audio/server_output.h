#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/connect_backoff.h"
#include "audio/sound_server.h"

namespace zuno {

// AudioOutput on any sound server: keeps the promises of audio_output.h by
// deciding every wait, retry and close itself, and has `server` carry them
// out. The server is asked to hold about 250 ms ahead of the sink, in a few
// large requests, so a clip costs a few wake-ups; a stream kept awake for a
// clip to come holds 40 ms of silence, topped up every 10 ms on the
// binding's thread, and gets the clip's buffering back before the clip.
class ServerOutput : public AudioOutput {
 public:
  using Duration = SoundServer::Duration;
  // The time on a monotonic clock; the steady clock unless a test sets one.
  using Now = std::function<Duration()>;

  // `server` is not null.
  explicit ServerOutput(std::unique_ptr<SoundServer> server, Now now = SteadyNow);
  ~ServerOutput() override;
  ServerOutput(const ServerOutput&) = delete;
  ServerOutput& operator=(const ServerOutput&) = delete;

  bool Supports(int rate, int channels) const override;
  bool Prepare(int rate, int channels) override;
  std::size_t WaitWritable(const std::atomic<bool>& stop) override;
  bool Write(const float* samples, std::size_t frames) override;
  void FinishClip() override;
  void Interrupt() override;
  void BeginUtterance() override;
  void GetReady() override;
  bool KeepAwake(int rate, int channels, std::chrono::milliseconds hold) override;
  std::optional<std::chrono::microseconds> UntilHeard() override;
  std::string Failure() const override { return failure_; }
  std::string ServerProblem() const override;

  static Duration SteadyNow();

 private:
  // The event thread runs from the first clip on: a clock may run for hours
  // before it says anything, or never speak at all.
  bool Start(std::string& why);
  // --- with the server's lock held ---
  bool Connect();
  // The server did not answer: drop the connection and back off.
  void GiveUp();
  // Lets everything queued be heard, then closes the stream; bounded.
  void PlayOutAndClose();
  void OnIdleTimer();
  // Awake: tops the stream up with what the server asks for, until the
  // hold is over.
  void KeepSilence();

  std::unique_ptr<SoundServer> server_;
  Now now_;
  ConnectBackoff backoff_;
  bool playing_ = false;  // between Prepare and FinishClip
  bool started_ = false;  // the server's event thread runs
  bool awake_ = false;    // silence is being played until awakeUntil_
  bool shallow_ = false;  // the stream holds the awake buffering, not a clip's
  Duration awakeUntil_{0};
  std::vector<float> silence_;  // one awake buffer's worth
  int silenceChannels_ = 1;
  std::string failure_;   // why the last Prepare failed
};

}  // namespace zuno

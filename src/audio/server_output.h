#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_output.h"
#include "audio/connect_backoff.h"
#include "audio/sound_server.h"

namespace zuno {

// AudioOutput on any sound server: keeps the promises of audio_output.h by
// deciding every wait, retry and close itself, and has `server` carry them
// out. The server is asked to hold about 250 ms ahead of the sink, in a few
// large requests, so a clip costs a few wake-ups.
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

  std::unique_ptr<SoundServer> server_;
  Now now_;
  ConnectBackoff backoff_;
  bool playing_ = false;  // between Prepare and FinishClip
  bool started_ = false;  // the server's event thread runs
  std::string failure_;   // why the last Prepare failed
};

}  // namespace zuno

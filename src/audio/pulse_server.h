/*
 * Plays float audio through a PulseAudio server for a caller that decides when to connect, write
 * and close. That caller holds Lock around the connection, stream and timer calls, while the
 * callbacks run on the loop's thread under the same lock and signal it so that WaitFor checks its
 * condition again. Connect must succeed before OpenStream, and Disconnect closes the stream before
 * it drops the context.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <pulse/pulseaudio.h>

#include "audio/sound_server.h"

namespace zuno {

// The PulseAudio binding: libpulse on a threaded main loop, whose thread
// starts when asked to (with the first clip).
class PulseServer final : public SoundServer {
 public:
  PulseServer();
  ~PulseServer() override;
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Start(std::string& why) override;
  void Lock() override;
  void Unlock() override;
  void Wake() override;
  // Waiting releases the lock, so callbacks can run between checks of `done`; without a context it
  // fails at once unless `done` already holds.
  bool WaitFor(const std::function<bool()>& done, Duration timeout) override;

  bool Connected() const override;
  bool Connect(Duration timeout, std::string& why) override;
  void Disconnect() override;

  bool HasStream() const override { return stream_ != nullptr; }
  bool StreamReady() const override;
  bool StreamIs(int rate, int channels) const override;
  bool OpenStream(int rate, int channels, Buffering buffering, Duration timeout, std::string& why) override;
  bool SetBuffering(Buffering buffering, Duration timeout) override;
  void CloseStream() override;
  std::optional<std::size_t> Writable() override;
  bool Write(const float* samples, std::size_t frames) override;
  void Trigger() override;
  // Unread bytes as time, plus the sink's share, less the answer's age while playing: 100 ms + 30
  // ms - 5 ms gives 125 ms.
  std::optional<Duration> QueuedFor(Duration timeout) override;
  void Drain(Duration timeout) override;
  bool StartIdleDrain() override;
  bool IdleDraining() const override { return drain_ != nullptr; }

  void ArmTimer(Duration in) override;
  void DisarmTimer() override;
  std::string ServerProblem(Duration timeout) override;

 private:
  static void OnContextState(pa_context* c, void* self);
  static void OnStreamEvent(pa_stream* s, void* self);
  static void OnStreamWrite(pa_stream* s, std::size_t bytes, void* self);
  static void OnOperationDone(pa_stream* s, int success, void* self);
  // `result` lives on SetBuffering's stack, hence the cancel there after a timeout.
  static void OnBufferingSet(pa_stream* s, int success, void* result);
  static void OnDrained(pa_stream* s, int success, void* self);
  static void OnTimerEvent(pa_mainloop_api* api, pa_time_event* e, const struct timeval* tv, void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  // Keeps its value after CloseStream, so it counts only while stream_ is set.
  pa_sample_spec spec_{};
  pa_operation* drain_ = nullptr;  // an idle drain in flight
  pa_time_event* timer_ = nullptr;
  bool started_ = false;  // the loop's thread runs
};

}  // namespace zuno

#pragma once
#include <atomic>
#include <cstddef>
#include <string>

#include <pulse/pulseaudio.h>

#include "audio/audio_output.h"

namespace zuno {

// The PulseAudio binding of AudioOutput, on a threaded main loop whose
// thread starts with the first clip. The server holds about 250 ms ahead of
// the sink, asked for in a few large requests, so a clip costs a few
// wake-ups.
class PulseOutput final : public AudioOutput {
 public:
  PulseOutput();
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  bool Supports(int rate, int channels) const override;
  bool Prepare(int rate, int channels) override;
  std::size_t WaitWritable(const std::atomic<bool>& stop) override;
  bool Write(const float* samples, std::size_t frames) override;
  void FinishClip() override;
  void Interrupt() override;
  void BeginUtterance() override;
  void GetReady() override;
  std::string ServerProblem() const override;
  std::string Failure() const override { return failure_; }

 private:
  bool StartLoop();
  bool ConnectContext();
  // The server did not answer: drop the connection and make no new attempt
  // for a while, longer after each failure in a row.
  void GiveUp();
  bool OpenStream(int rate, int channels);
  // Lets everything queued be heard, then closes the stream; bounded.
  void DrainAndCloseStream();
  void CloseStream();
  void CloseContext();
  void ArmIdleTimer();
  template <class Done>
  bool WaitFor(Done done, pa_usec_t timeout);
  bool StreamReady() const;

  static void OnContextState(pa_context* c, void* self);
  static void OnStreamEvent(pa_stream* s, void* self);
  static void OnStreamWrite(pa_stream* s, std::size_t bytes, void* self);
  static void OnOperationDone(pa_stream* s, int success, void* self);
  static void OnDrained(pa_stream* s, int success, void* self);
  static void OnIdle(pa_mainloop_api* api, pa_time_event* e, const struct timeval* tv, void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_sample_spec spec_{};
  pa_operation* drain_ = nullptr;  // an idle drain in flight
  pa_time_event* idle_timer_ = nullptr;
  pa_usec_t retry_after_ = 0;      // no new connection attempt before this
  pa_usec_t backoff_ = 0;          // the wait after the last failure; 0 after a success
  bool playing_ = false;           // between Prepare and FinishClip
  bool started_ = false;           // the loop's thread runs (from the first Prepare)
  std::string failure_;            // why the last Prepare failed
};

}  // namespace zuno

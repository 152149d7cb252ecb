#pragma once
#include <atomic>
#include <cstddef>

#include <pulse/pulseaudio.h>

namespace zuno {

// The playback connection to the PulseAudio server. One stream stays open
// across consecutive clips of the same format, so clip k+1 is queued right
// behind clip k and they join without a gap; it is reopened only when the
// format changes, and drained and closed after a short idle time. Every wait
// is bounded, so a missing or stuck server never hangs the caller, and after
// a failure no attempt is made for a while (backing off), so a server that
// does not answer costs one short wait per utterance at most.
//
// Prepare/WaitWritable/Write/FinishClip are called by the one thread that
// plays; Interrupt may be called from any thread.
class PulseOutput {
 public:
  PulseOutput();
  ~PulseOutput();  // lets queued audio play out, then disconnects
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Whether a clip with this format can be sent to the server at all.
  static bool Supports(int rate, int channels);

  // Makes a stream for float samples at this format ready. False (at once
  // when the server is known to be away) if there is nowhere to play.
  bool Prepare(int rate, int channels);
  // Waits until the stream takes more audio; returns how many frames, or 0
  // when the stream is gone, stalled, or `stop` became true.
  std::size_t WaitWritable(const std::atomic<bool>& stop);
  bool Write(const float* samples, std::size_t frames);
  // The clip has been written: make sure it starts even if it is shorter
  // than the prebuffer, and start counting idle time.
  void FinishClip();
  // Wakes a WaitWritable in progress so it can see its stop flag.
  void Interrupt();

 private:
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
};

}  // namespace zuno

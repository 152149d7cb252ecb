#pragma once
// Records a PulseAudio source and ties its samples to the wall clock. Every
// fragment that arrives is stamped with the wall time and the stream's
// latency as the server reports it; for a sink's monitor that latency is
// corrected by the sink's own buffer, so "stamp - latency" is when the
// fragment's first sample is played, not when it was rendered ahead.

#include <pulse/thread-mainloop.h>
#include <pulse/stream.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zuno::bench {

// The wall clock, in seconds since the epoch: what a fragment's arrival and
// a benchmark's own events are stamped with.
double WallNowS();
double Median(std::vector<double> v);
// Connects `context`, on `loop` (locked by the caller), to `server`; waits
// until it is ready or has failed.
bool ConnectAndWait(pa_threaded_mainloop* loop, pa_context* context, const std::string& server);

class TimedRecorder {
 public:
  struct Fragment {
    std::int64_t index = 0;  // its first sample, counted from the start
    std::int64_t frames = 0;
    double arrivedS = 0;     // wall clock (s since the epoch) when it was read
    double latencyS = 0;     // how long before arrival its first sample played
    double sinkS = 0;        // the sink's own latency: rendered to monitor -> played
  };

  ~TimedRecorder();
  // Records `source` of `server` as mono float at `rate` until Stop().
  bool Start(const std::string& server, const std::string& source, int rate,
             std::string* error);
  void Stop();

  // Sample indices where sound starts after at least `quietS` of silence.
  std::vector<std::int64_t> Onsets() const;
  std::vector<Fragment> Fragments() const;
  // Wall time at which sample `index` played, from the fragments within a
  // few seconds of it: each gives "arrival - latency" for its first sample,
  // and the median of those estimates discards the occasional late
  // wake-up. NaN with none; *spreadMs (if given) is the estimates' spread.
  double PlayedAtS(std::int64_t index, double* spreadMs = nullptr) const;
  int rate() const { return rate_; }

 private:
  static void OnContextState(pa_context* c, void* self);
  static void OnStreamState(pa_stream* s, void* self);
  static void OnRead(pa_stream* s, std::size_t bytes, void* self);
  void Take(const float* samples, std::int64_t frames);

  int rate_ = 48000;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;

  mutable std::mutex mutex_;
  std::int64_t next_ = 0;         // index of the next sample to arrive
  std::int64_t lastSound_ = -1;   // index of the last sample above silence
  std::vector<std::int64_t> onsets_;
  std::vector<Fragment> fragments_;
};

}  // namespace zuno::bench

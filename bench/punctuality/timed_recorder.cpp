/*
 * Records a PulseAudio source as mono float samples and works out at what wall time a given sample
 * was played. Start opens a context and a stream on a threaded mainloop; from then on OnRead runs
 * on that loop's thread, stores timing for the fragments and passes their samples to Take, which
 * finds where sound begins. The results sit behind mutex_ and are handed out as copies, so another
 * thread can ask for them during recording or after Stop. PlayedAtS joins the two halves, turning
 * a sample index into seconds.
 */
#include "timed_recorder.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zuno::bench {
namespace {

// The null sink renders silence as exact zeros.
constexpr float kSilence = 1e-3f;
// Clips of one announcement follow each other without a gap; announcements
// are a minute apart. A pause this long separates announcements.
constexpr double kQuietS = 0.5;
// Fragments this close to a sample map its index to wall time.
constexpr double kMappingSpanS = 5.0;

}  // namespace

double WallNowS() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Takes its own copy because it sorts. An even count averages the middle pair, so {1, 10, 2, 3}
// gives 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The context's state callback must already signal `loop`, or the wait below would never wake.
// Waiting releases the loop lock, which lets the loop thread advance the connection; the state is
// read again after each wake-up because a signal may announce only an intermediate state.
bool ConnectAndWait(pa_threaded_mainloop* loop, pa_context* context, const std::string& server) {
  bool ok = pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
  while (ok) {
    const pa_context_state_t st = pa_context_get_state(context);
    if (st == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(st)) ok = false;
    else pa_threaded_mainloop_wait(loop);
  }
  return ok;
}

TimedRecorder::~TimedRecorder() { Stop(); }

void TimedRecorder::OnContextState(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<TimedRecorder*>(self)->loop_, 0);
}

void TimedRecorder::OnStreamState(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<TimedRecorder*>(self)->loop_, 0);
}

bool TimedRecorder::Start(const std::string& server, const std::string& source, int rate,
                          std::string* error) {
  rate_ = rate;
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) {
    *error = "no mainloop";
    return false;
  }
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "punctuality-recorder");
  // Callbacks are installed before the loop thread starts, so no state change can pass without a
  // signal.
  pa_context_set_state_callback(context_, OnContextState, this);
  pa_threaded_mainloop_start(loop_);
  pa_threaded_mainloop_lock(loop_);
  bool ok = ConnectAndWait(loop_, context_, server);
  if (ok) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate), 1};
    stream_ = pa_stream_new(context_, "monitor", &spec, nullptr);
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_read_callback(stream_, OnRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // Asks for 5 ms fragments: at 48000 Hz that is 240 mono floats, or 960 bytes. Small fragments
    // give many timing estimates near each onset.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(5 * PA_USEC_PER_MSEC, &spec));
    // Interpolated timing: the latency is read at every fragment without
    // waiting for a round trip, and is refreshed by the server continually.
    // Adjusted latency: the monitor passes its small request on to the sink,
    // so the idle null sink does not render seconds of silence ahead, which
    // without rewinds would hold a new stream back (a card's sink rewinds).
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    ok = pa_stream_connect_record(stream_, source.c_str(), &attr, flags) >= 0;
    while (ok) {
      const pa_stream_state_t st = pa_stream_get_state(stream_);
      if (st == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(st)) ok = false;
      else pa_threaded_mainloop_wait(loop_);
    }
  }
  // The error is read from the context here, since Stop below releases it.
  if (!ok) *error = std::string("cannot record ") + source + ": " +
                    pa_strerror(pa_context_errno(context_));
  // The lock is given up before Stop, which joins the loop thread; that thread needs the lock to
  // finish.
  pa_threaded_mainloop_unlock(loop_);
  if (!ok) Stop();
  return ok;
}

// Does nothing without a loop, so the destructor may follow an explicit Stop or a failed Start.
// Stream and context are released under the lock, but the loop is stopped outside it to avoid a
// deadlock. Onsets and fragments are kept.
void TimedRecorder::Stop() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

void TimedRecorder::OnRead(pa_stream* s, std::size_t, void* p) {
  auto* self = static_cast<TimedRecorder*>(p);
  while (pa_stream_readable_size(s) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Zero bytes means the buffer is empty, and then there is nothing to drop. Null data with a
    // nonzero size is a hole, which must still be counted and dropped.
    if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) break;
    const double arrived = WallNowS();
    pa_usec_t latency = 0;
    int negative = 0;
    // Fails until the first timing data has come from the server. Such a fragment gets no entry,
    // but its samples still advance next_, so later indices stay right.
    const bool timed = pa_stream_get_latency(s, &latency, &negative) == 0;
    const auto frames = static_cast<std::int64_t>(bytes / sizeof(float));
    {
      // This scope ends before Take is called, because Take locks the same non-recursive mutex.
      std::lock_guard<std::mutex> lock(self->mutex_);
      if (timed) {
        const double l = static_cast<double>(latency) / PA_USEC_PER_SEC;
        const pa_timing_info* info = pa_stream_get_timing_info(s);
        const double sink =
            info != nullptr ? static_cast<double>(info->sink_usec) / PA_USEC_PER_SEC : 0;
        // A negative latency means the fragment is yet to be played: read at 100.000 s with 20 ms
        // negative, it plays at 100.020 s.
        self->fragments_.push_back({self->next_, frames, arrived, negative ? -l : l, sink});
      }
    }
    if (data != nullptr) {
      self->Take(static_cast<const float*>(data), frames);
    } else {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->next_ += frames;  // a hole: silence as far as we know
    }
    pa_stream_drop(s);
  }
}

void TimedRecorder::Take(const float* samples, std::int64_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto quiet = static_cast<std::int64_t>(kQuietS * rate_);
  for (std::int64_t i = 0; i < frames; ++i, ++next_) {
    if (std::fabs(samples[i]) <= kSilence) continue;
    // At 48000 Hz quiet is 24000 samples: after sound at 1000, a loud sample at 25000 continues
    // the announcement and one at 25001 starts a new one. The -1 start value makes the first loud
    // sample an onset.
    if (lastSound_ < 0 || next_ - lastSound_ > quiet) onsets_.push_back(next_);
    lastSound_ = next_;
  }
}

std::vector<std::int64_t> TimedRecorder::Onsets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return onsets_;
}

std::vector<TimedRecorder::Fragment> TimedRecorder::Fragments() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fragments_;
}

double TimedRecorder::PlayedAtS(std::int64_t index, double* spreadMs) const {
  std::vector<double> offsets;
  for (const Fragment& f : Fragments()) {
    if (std::fabs(static_cast<double>(f.index - index) / rate_) > kMappingSpanS) continue;
    // Each offset estimates the wall time of sample 0. A fragment at index 240000, read at 1005.02
    // s with 0.02 s latency, gives 1000 s at 48000 Hz, so index 480000 maps to 1010 s.
    offsets.push_back(f.arrivedS - f.latencyS - static_cast<double>(f.index) / rate_);
  }
  // *spreadMs is left untouched on this path, so callers should initialise it.
  if (offsets.empty()) return NAN;
  if (spreadMs) {
    const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
    *spreadMs = (*hi - *lo) * 1000;
  }
  return static_cast<double>(index) / rate_ + Median(offsets);
}

}  // namespace zuno::bench

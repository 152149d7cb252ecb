#include "audio/pulse_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zuno {
namespace {

// What the server holds ahead of the sink. The clips are small, so a
// generous buffer costs little memory, and it rides out a writer that a
// loaded machine leaves unscheduled for a while: every clip sounds whole.
// Play() returns once the last block is queued, about this long before the
// clip's audible end, and the next clip queues right behind it.
constexpr pa_usec_t kTargetLatency = 250 * PA_USEC_PER_MSEC;
// The least the server asks for at a time. Its default (a few ms) means a
// request, a wake-up of this process and a write every few ms while a clip
// plays; this much makes for a few writes per clip and still leaves most of
// kTargetLatency queued when the server asks.
constexpr pa_usec_t kRequestSize = 60 * PA_USEC_PER_MSEC;
// A clock speaks a few clips, then is quiet for minutes: do not hold a
// stream (and keep the sink awake) in between.
constexpr pa_usec_t kIdleClose = 800 * PA_USEC_PER_MSEC;
// A local server answers in a few ms; one that has not answered in this
// long is stuck (stopped, swapped out) and the utterance goes on silently.
constexpr pa_usec_t kAnswerTimeout = 200 * PA_USEC_PER_MSEC;
// After a failure, no attempt before this long (doubling up to the
// maximum while failures go on), so the rest of the utterance, and the ones
// soon after, cost nothing.
constexpr pa_usec_t kRetryBackoff = 2000 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRetryBackoffMax = 60000 * PA_USEC_PER_MSEC;
// A full buffer plays for kTargetLatency before the server must ask for
// more; asking for nothing for an answer's time beyond that means it is
// stuck. Of this wait only kAnswerTimeout is lost: the rest is audio that a
// live server would have been playing meanwhile.
constexpr pa_usec_t kStallTimeout = kTargetLatency + kAnswerTimeout;
// Only about kTargetLatency is ever queued; waiting for it to play out
// never takes longer than this, whatever the server reports.
constexpr pa_usec_t kDrainTimeout = kTargetLatency + 300 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kTimingTimeout = kAnswerTimeout;
// Slack on the server's latency figure before a played-out stream closes.
constexpr pa_usec_t kLatencyMargin = 5 * PA_USEC_PER_MSEC;
// An idle stream ended long ago; its drain is a courtesy, not waited for
// longer than this.
constexpr pa_usec_t kIdleDrainGrace = 200 * PA_USEC_PER_MSEC;

// --- for ServerProblem: a one-off connection on a loop of its own ---

struct Attempt {
  bool done = false;
  bool timedOut = false;
};

void OnState(pa_context* c, void* userdata) {
  auto* a = static_cast<Attempt*>(userdata);
  const pa_context_state_t s = pa_context_get_state(c);
  if (s == PA_CONTEXT_READY || s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED) a->done = true;
}

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* a = static_cast<Attempt*>(userdata);
  a->timedOut = a->done = true;
}

std::string WhereLooked() {
  const char* server = std::getenv("PULSE_SERVER");
  if (server != nullptr && *server != '\0') return std::string(" (PULSE_SERVER is ") + server + ")";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(" (looked in ") + runtime + "/pulse/native)";
  return " (XDG_RUNTIME_DIR is not set, so there is no user's sound server to find)";
}

// Why a connection failed, for a user: `failed` and libpulse's reason, or
// how long the server was waited for; and where it was looked for.
std::string WhyNoConnection(const char* failed, pa_context* context, bool timedOut, pa_usec_t waited) {
  if (timedOut)
    return "the sound server did not answer within " + std::to_string(waited / PA_USEC_PER_MSEC) + " ms" +
           WhereLooked();
  return std::string(failed) + ": " + pa_strerror(context ? pa_context_errno(context) : PA_ERR_INTERNAL) +
         WhereLooked();
}

}  // namespace

// The loop's thread starts with the first clip: a clock may run for hours
// before it says anything, or never speak at all.
PulseOutput::PulseOutput() : loop_(pa_threaded_mainloop_new()) {}

PulseOutput::~PulseOutput() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  playing_ = true;  // keeps the idle timer out of the way
  if (drain_ != nullptr) {
    CloseStream();  // idle already: nothing left to hear
  } else if (stream_ != nullptr) {
    DrainAndCloseStream();
  }
  CloseContext();
  pa_threaded_mainloop_unlock(loop_);
  if (started_) pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::Supports(int rate, int channels) const {
  if (rate <= 0 || channels <= 0 || channels > static_cast<int>(PA_CHANNELS_MAX)) return false;
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate),
                            static_cast<std::uint8_t>(channels)};
  return pa_sample_spec_valid(&spec);
}

bool PulseOutput::Prepare(int rate, int channels) {
  if (!Supports(rate, channels)) return false;
  if (loop_ == nullptr || !StartLoop()) {
    failure_ = "libpulse cannot start";
    return false;
  }
  pa_threaded_mainloop_lock(loop_);
  playing_ = true;
  // The idle close is under way: the last clip ended long ago, nothing to
  // wait for.
  if (drain_ != nullptr) CloseStream();
  bool ok = ConnectContext();
  if (ok) {
    pa_context_rttime_restart(context_, idle_timer_, PA_USEC_INVALID);
    const bool same = stream_ != nullptr && spec_.rate == static_cast<std::uint32_t>(rate) &&
                      spec_.channels == channels;
    if (stream_ != nullptr && !StreamReady()) {
      CloseStream();
    } else if (stream_ != nullptr && !same) {
      DrainAndCloseStream();  // the previous clip must still be heard to its end
    }
    ok = stream_ != nullptr || OpenStream(rate, channels);
    if (!ok) {
      failure_ = std::string("the sound server refused a stream: ") + pa_strerror(pa_context_errno(context_));
      GiveUp();
    }
  }
  if (ok) {
    backoff_ = 0;
    failure_.clear();
  }
  playing_ = ok;
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

std::size_t PulseOutput::WaitWritable(const std::atomic<bool>& stop) {
  if (loop_ == nullptr) return 0;
  pa_threaded_mainloop_lock(loop_);
  std::size_t frames = 0;
  if (stream_ != nullptr) {
    const std::size_t frame_bytes = pa_frame_size(&spec_);
    WaitFor(
        [&] {
          if (stop.load() || !StreamReady()) return true;
          const std::size_t bytes = pa_stream_writable_size(stream_);
          if (bytes == static_cast<std::size_t>(-1)) return true;
          frames = bytes / frame_bytes;
          return frames > 0;
        },
        kStallTimeout);
    if (stop.load()) {
      frames = 0;  // what is queued still plays out; nothing is flushed
    } else if (frames == 0) {
      failure_ = "the sound server stopped taking sound";
      GiveUp();  // failed or stuck; the next Prepare starts afresh, later
    }
  }
  pa_threaded_mainloop_unlock(loop_);
  return frames;
}

bool PulseOutput::Write(const float* samples, std::size_t frames) {
  if (loop_ == nullptr) return false;
  pa_threaded_mainloop_lock(loop_);
  const bool ok = StreamReady() && pa_stream_write(stream_, samples, frames * pa_frame_size(&spec_),
                                                   nullptr, 0, PA_SEEK_RELATIVE) == 0;
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

void PulseOutput::FinishClip() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (StreamReady()) {
    // A clip shorter than the prebuffer would otherwise sit unplayed.
    if (pa_operation* o = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(o);
  }
  playing_ = false;
  ArmIdleTimer();
  pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::Interrupt() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  pa_threaded_mainloop_signal(loop_, 0);
  pa_threaded_mainloop_unlock(loop_);
}

// A connection of its own, apart from the playing one: the question is
// whether a server would take one now, whatever state playback is in. The
// client name is the voice tool's, the one program that asks.
std::string PulseOutput::ServerProblem() const {
  constexpr pa_usec_t kTimeout = 3000 * PA_USEC_PER_MSEC;
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return "libpulse cannot start";
  pa_mainloop_api* api = pa_mainloop_get_api(loop);
  pa_context* context = pa_context_new(api, "zuno-voice");
  std::string problem;
  Attempt attempt;
  if (context == nullptr) {
    problem = "libpulse cannot start";
  } else {
    pa_context_set_state_callback(context, OnState, &attempt);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      problem = WhyNoConnection("no sound server", context, false, kTimeout);
    } else {
      struct timeval tv {};
      pa_timeval_add(pa_gettimeofday(&tv), kTimeout);
      pa_time_event* timer = api->time_new(api, &tv, OnTimeout, &attempt);
      while (!attempt.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
      }
      api->time_free(timer);
      if (attempt.timedOut || pa_context_get_state(context) != PA_CONTEXT_READY)
        problem = WhyNoConnection("no sound server", context, attempt.timedOut, kTimeout);
      pa_context_disconnect(context);
    }
    pa_context_unref(context);
  }
  pa_mainloop_free(loop);
  return problem;
}

// --- with the mainloop lock held from here on ---

bool PulseOutput::ConnectContext() {
  if (context_ != nullptr) {
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    CloseContext();  // the server went away; connect anew
  }
  if (pa_rtclock_now() < retry_after_) return false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "ZUNO");
  bool ok = context_ != nullptr;
  if (ok) {
    pa_context_set_state_callback(context_, OnContextState, this);
    // No autospawn: a clock must not start a sound server behind the user.
    ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
         WaitFor([&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                              pa_context_get_state(context_) == PA_CONTEXT_READY; },
                 kAnswerTimeout) &&
         pa_context_get_state(context_) == PA_CONTEXT_READY;
  }
  if (ok) idle_timer_ = pa_context_rttime_new(context_, PA_USEC_INVALID, OnIdle, this);
  if (!ok) {
    // Still connecting: the server took the connection but never answered.
    const bool timedOut = context_ != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    failure_ = WhyNoConnection("cannot reach the sound server", context_, timedOut, kAnswerTimeout);
  }
  if (!ok || idle_timer_ == nullptr) {
    GiveUp();
    return false;
  }
  return true;
}

bool PulseOutput::StartLoop() {
  if (!started_ && pa_threaded_mainloop_start(loop_) >= 0) started_ = true;
  return started_;
}

void PulseOutput::GetReady() {
  if (loop_ == nullptr || !StartLoop()) return;
  pa_threaded_mainloop_lock(loop_);
  const pa_usec_t retryAfter = retry_after_, backoff = backoff_;
  if (!ConnectContext()) {
    // Not a failure of any clip: the first one asks the server again at once.
    retry_after_ = retryAfter;
    backoff_ = backoff;
  }
  pa_threaded_mainloop_unlock(loop_);
}

// The back-off keeps the rest of a failed utterance from waiting for the
// server again; a new one asks at once (the user pressed Time, the alarm
// rings again).
void PulseOutput::BeginUtterance() {
  if (!loop_ || !started_) return;  // nothing has failed yet
  pa_threaded_mainloop_lock(loop_);
  retry_after_ = 0;
  pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::GiveUp() {
  CloseContext();
  backoff_ = backoff_ == 0 ? kRetryBackoff : std::min(2 * backoff_, kRetryBackoffMax);
  retry_after_ = pa_rtclock_now() + backoff_;
}

bool PulseOutput::OpenStream(int rate, int channels) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate),
                            static_cast<std::uint8_t>(channels)};
  pa_channel_map map;
  pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(context_, "clip", &spec, &map);
  if (stream_ == nullptr) return false;
  spec_ = spec;
  pa_stream_set_state_callback(stream_, OnStreamEvent, this);
  pa_stream_set_write_callback(stream_, OnStreamWrite, this);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatency, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestSize, &spec));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // ADJUST_LATENCY: the sink's own buffer shrinks to suit ours, so the
  // whole path holds about kTargetLatency. Timing info is asked for only
  // where it is needed (DrainAndCloseStream), not ten times a second while
  // a clip plays.
  constexpr auto kFlags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
  const bool ok =
      pa_stream_connect_playback(stream_, nullptr, &attr, kFlags, nullptr, nullptr) >= 0 &&
      WaitFor([&] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
                           pa_stream_get_state(stream_) == PA_STREAM_READY; },
              kAnswerTimeout) &&
      pa_stream_get_state(stream_) == PA_STREAM_READY;
  if (!ok) CloseStream();
  return ok;
}

void PulseOutput::DrainAndCloseStream() {
  if (!StreamReady()) {
    CloseStream();
    return;
  }
  // How long until the last queued sample is heard: server buffer plus the
  // sink's. We wait that out rather than trusting the drain's answer alone,
  // which sinks give at different moments: some once they have taken the
  // data (still unplayed, and dropped if the stream goes now), some only
  // much later.
  if (pa_operation* o = pa_stream_update_timing_info(stream_, OnOperationDone, this)) {
    WaitFor([&] { return pa_operation_get_state(o) != PA_OPERATION_RUNNING || !StreamReady(); },
            kTimingTimeout);
    pa_operation_unref(o);
  }
  pa_usec_t left = 0;
  int negative = 0;
  if (!StreamReady() || pa_stream_get_latency(stream_, &left, &negative) != 0 || negative)
    left = kTargetLatency;
  const pa_usec_t until = pa_rtclock_now() + std::min(left + kLatencyMargin, kDrainTimeout);
  const auto remaining = [&] {
    const pa_usec_t now = pa_rtclock_now();
    return until > now ? until - now : 0;
  };
  // The drain still matters: it makes the server play out a tail that is
  // shorter than the prebuffer.
  if (pa_operation* o = pa_stream_drain(stream_, OnOperationDone, this)) {
    WaitFor([&] { return pa_operation_get_state(o) != PA_OPERATION_RUNNING || !StreamReady(); },
            remaining());
    pa_operation_unref(o);
  }
  if (const pa_usec_t rest = remaining()) WaitFor([&] { return !StreamReady(); }, rest);
  CloseStream();
}

void PulseOutput::CloseStream() {
  if (drain_ != nullptr) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
  if (stream_ == nullptr) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void PulseOutput::CloseContext() {
  CloseStream();
  if (context_ == nullptr) return;
  if (idle_timer_ != nullptr) {
    pa_threaded_mainloop_get_api(loop_)->time_free(idle_timer_);
    idle_timer_ = nullptr;
  }
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

void PulseOutput::ArmIdleTimer() {
  if (context_ != nullptr && idle_timer_ != nullptr)
    pa_context_rttime_restart(context_, idle_timer_, pa_rtclock_now() + kIdleClose);
}

template <class Done>
bool PulseOutput::WaitFor(Done done, pa_usec_t timeout) {
  if (done()) return true;
  if (context_ == nullptr) return false;
  struct Alarm {
    pa_threaded_mainloop* loop;
    bool rang;
  } alarm{loop_, false};
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + timeout,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* a) {
        auto* alarm = static_cast<Alarm*>(a);
        alarm->rang = true;
        pa_threaded_mainloop_signal(alarm->loop, 0);
      },
      &alarm);
  if (timer == nullptr) return false;
  bool ok = false;
  while (!(ok = done()) && !alarm.rang) pa_threaded_mainloop_wait(loop_);
  pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  return ok;
}

bool PulseOutput::StreamReady() const {
  return context_ != nullptr && stream_ != nullptr &&
         pa_context_get_state(context_) == PA_CONTEXT_READY &&
         pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// --- callbacks, on the mainloop thread with the lock held ---

void PulseOutput::OnContextState(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::OnStreamEvent(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::OnStreamWrite(pa_stream*, std::size_t, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::OnOperationDone(pa_stream*, int, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::OnDrained(pa_stream* s, int, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  if (out->drain_ != nullptr) {
    pa_operation_unref(out->drain_);  // done: unref only, cancelling it here is pointless
    out->drain_ = nullptr;
  }
  if (s == out->stream_) out->CloseStream();
  pa_threaded_mainloop_signal(out->loop_, 0);
}

// Fires kIdleClose after the last clip, then once more kIdleDrainGrace
// later if the drain has not been answered by then. The clip ended long
// ago, so unlike DrainAndCloseStream this need not wait out any latency.
void PulseOutput::OnIdle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  if (out->playing_ || out->stream_ == nullptr) return;
  if (out->drain_ == nullptr && out->StreamReady()) {
    out->drain_ = pa_stream_drain(out->stream_, OnDrained, out);
    if (out->drain_ != nullptr) {
      pa_context_rttime_restart(out->context_, out->idle_timer_, pa_rtclock_now() + kIdleDrainGrace);
      return;
    }
  }
  out->CloseStream();
}

}  // namespace zuno

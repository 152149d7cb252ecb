#include "audio/pulse_server.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zuno {
namespace {

pa_usec_t Usec(SoundServer::Duration d) { return d.count() > 0 ? static_cast<pa_usec_t>(d.count()) : 0; }

pa_buffer_attr BufferAttr(SoundServer::Buffering buffering, const pa_sample_spec& spec) {
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(Usec(buffering.target), &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(Usec(buffering.request), &spec));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  return attr;
}

// What a SetBuffering's answer said, for the waiting call.
struct BufferingResult {
  pa_threaded_mainloop* loop;
  bool answered = false;
  bool taken = false;
};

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

PulseServer::PulseServer() : loop_(pa_threaded_mainloop_new()) {}

PulseServer::~PulseServer() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  Disconnect();
  pa_threaded_mainloop_unlock(loop_);
  if (started_) pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseServer::Start(std::string& why) {
  if (!started_ && loop_ != nullptr && pa_threaded_mainloop_start(loop_) >= 0) started_ = true;
  if (!started_) why = "libpulse cannot start";
  return started_;
}

// No loop (libpulse could not make one): nothing ever starts, so there is
// nothing to lock or wake.
void PulseServer::Lock() {
  if (loop_ != nullptr) pa_threaded_mainloop_lock(loop_);
}

void PulseServer::Unlock() {
  if (loop_ != nullptr) pa_threaded_mainloop_unlock(loop_);
}

void PulseServer::Wake() {
  if (loop_ != nullptr) pa_threaded_mainloop_signal(loop_, 0);
}

// A connection of its own, apart from the playing one: the question is
// whether a server would take one now, whatever state playback is in. The
// client name is the voice tool's, the one program that asks.
std::string PulseServer::ServerProblem(Duration timeout) {
  const pa_usec_t waitFor = Usec(timeout);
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
      problem = WhyNoConnection("no sound server", context, false, waitFor);
    } else {
      struct timeval tv {};
      pa_timeval_add(pa_gettimeofday(&tv), waitFor);
      pa_time_event* timer = api->time_new(api, &tv, OnTimeout, &attempt);
      while (!attempt.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
      }
      api->time_free(timer);
      if (attempt.timedOut || pa_context_get_state(context) != PA_CONTEXT_READY)
        problem = WhyNoConnection("no sound server", context, attempt.timedOut, waitFor);
      pa_context_disconnect(context);
    }
    pa_context_unref(context);
  }
  pa_mainloop_free(loop);
  return problem;
}

// --- with the mainloop lock held from here on ---

bool PulseServer::Connected() const {
  return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseServer::Connect(Duration timeout, std::string& why) {
  Disconnect();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "ZUNO");
  bool ok = context_ != nullptr;
  if (ok) {
    pa_context_set_state_callback(context_, OnContextState, this);
    // No autospawn: a clock must not start a sound server behind the user.
    ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
         WaitFor([&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                              pa_context_get_state(context_) == PA_CONTEXT_READY; },
                 timeout) &&
         pa_context_get_state(context_) == PA_CONTEXT_READY;
  }
  if (ok) timer_ = pa_context_rttime_new(context_, PA_USEC_INVALID, OnTimerEvent, this);
  if (!ok) {
    // Still connecting: the server took the connection but never answered.
    const bool timedOut = context_ != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    why = WhyNoConnection("cannot reach the sound server", context_, timedOut, Usec(timeout));
  }
  if (!ok || timer_ == nullptr) {
    Disconnect();
    return false;
  }
  return true;
}

void PulseServer::Disconnect() {
  CloseStream();
  if (context_ == nullptr) return;
  if (timer_ != nullptr) {
    pa_threaded_mainloop_get_api(loop_)->time_free(timer_);
    timer_ = nullptr;
  }
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

bool PulseServer::StreamReady() const {
  return context_ != nullptr && stream_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY &&
         pa_stream_get_state(stream_) == PA_STREAM_READY;
}

bool PulseServer::StreamIs(int rate, int channels) const {
  return stream_ != nullptr && spec_.rate == static_cast<std::uint32_t>(rate) && spec_.channels == channels;
}

bool PulseServer::OpenStream(int rate, int channels, Buffering buffering, Duration timeout,
                             std::string& why) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate),
                            static_cast<std::uint8_t>(channels)};
  pa_channel_map map;
  pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(context_, "clip", &spec, &map);
  bool ok = stream_ != nullptr;
  if (ok) {
    spec_ = spec;
    pa_stream_set_state_callback(stream_, OnStreamEvent, this);
    pa_stream_set_write_callback(stream_, OnStreamWrite, this);
    pa_buffer_attr attr = BufferAttr(buffering, spec);
    // ADJUST_LATENCY: the sink's own buffer shrinks to suit ours, so the
    // whole path holds about the target. Timing info is asked for only
    // where it is needed (QueuedFor), not ten times a second while a clip
    // plays.
    constexpr auto kFlags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    ok = pa_stream_connect_playback(stream_, nullptr, &attr, kFlags, nullptr, nullptr) >= 0 &&
         WaitFor([&] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
                              pa_stream_get_state(stream_) == PA_STREAM_READY; },
                 timeout) &&
         pa_stream_get_state(stream_) == PA_STREAM_READY;
    if (!ok) CloseStream();
  }
  if (!ok) why = std::string("the sound server refused a stream: ") + pa_strerror(pa_context_errno(context_));
  return ok;
}

bool PulseServer::SetBuffering(Buffering buffering, Duration timeout) {
  if (!StreamReady()) return false;
  const pa_buffer_attr attr = BufferAttr(buffering, spec_);
  BufferingResult result{loop_};
  pa_operation* o = pa_stream_set_buffer_attr(stream_, &attr, OnBufferingSet, &result);
  if (o == nullptr) return false;
  WaitFor([&] { return result.answered || !StreamReady(); }, timeout);
  // Not answered in time: the answer must not reach `result` once it is gone.
  if (!result.answered) pa_operation_cancel(o);
  pa_operation_unref(o);
  return result.taken && StreamReady();
}

void PulseServer::CloseStream() {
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

std::optional<std::size_t> PulseServer::Writable() {
  const std::size_t bytes = pa_stream_writable_size(stream_);
  if (bytes == static_cast<std::size_t>(-1)) return std::nullopt;
  return bytes / pa_frame_size(&spec_);
}

bool PulseServer::Write(const float* samples, std::size_t frames) {
  return pa_stream_write(stream_, samples, frames * pa_frame_size(&spec_), nullptr, 0, PA_SEEK_RELATIVE) == 0;
}

void PulseServer::Trigger() {
  if (pa_operation* o = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(o);
}

// Server buffer plus the sink's.
std::optional<SoundServer::Duration> PulseServer::QueuedFor(Duration timeout) {
  if (pa_operation* o = pa_stream_update_timing_info(stream_, OnOperationDone, this)) {
    WaitFor([&] { return pa_operation_get_state(o) != PA_OPERATION_RUNNING || !StreamReady(); }, timeout);
    pa_operation_unref(o);
  }
  if (!StreamReady()) return std::nullopt;
  // From the indices and the sink's own figure rather than
  // pa_stream_get_latency, whose clock may not go back: a sink that had
  // rendered far ahead while idle (and could take back only a little of
  // it) holds the stream's first samples behind all of that, and the
  // stream's clock then stands still instead of telling so.
  const pa_timing_info* t = pa_stream_get_timing_info(stream_);
  if (t != nullptr && !t->write_index_corrupt && !t->read_index_corrupt) {
    const std::int64_t bytes = std::max<std::int64_t>(t->write_index - t->read_index, 0);
    std::int64_t left = static_cast<std::int64_t>(pa_bytes_to_usec(static_cast<std::uint64_t>(bytes), &spec_) +
                                                  t->sink_usec);
    // The figures are as of the server's answer; a stream that plays has
    // played on since, as long as this thread took to look (longer on a
    // busy machine). A clip aimed by a stale figure would end early.
    if (t->playing) left -= static_cast<std::int64_t>(pa_timeval_age(&t->timestamp));
    return Duration(std::max<std::int64_t>(left, 0));
  }
  return std::nullopt;  // no timing yet, or the indices are stale: pa_stream_get_latency could not tell either
}

void PulseServer::Drain(Duration timeout) {
  if (pa_operation* o = pa_stream_drain(stream_, OnOperationDone, this)) {
    WaitFor([&] { return pa_operation_get_state(o) != PA_OPERATION_RUNNING || !StreamReady(); }, timeout);
    pa_operation_unref(o);
  }
}

bool PulseServer::StartIdleDrain() {
  drain_ = pa_stream_drain(stream_, OnDrained, this);
  return drain_ != nullptr;
}

void PulseServer::ArmTimer(Duration in) {
  if (context_ != nullptr && timer_ != nullptr)
    pa_context_rttime_restart(context_, timer_, pa_rtclock_now() + Usec(in));
}

void PulseServer::DisarmTimer() {
  if (context_ != nullptr && timer_ != nullptr) pa_context_rttime_restart(context_, timer_, PA_USEC_INVALID);
}

bool PulseServer::WaitFor(const std::function<bool()>& done, Duration timeout) {
  if (done()) return true;
  if (context_ == nullptr) return false;
  struct Alarm {
    pa_threaded_mainloop* loop;
    bool rang;
  } alarm{loop_, false};
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + Usec(timeout),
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

// --- callbacks, on the mainloop thread with the lock held ---

void PulseServer::OnContextState(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseServer*>(self)->loop_, 0);
}

void PulseServer::OnStreamEvent(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseServer*>(self)->loop_, 0);
}

void PulseServer::OnStreamWrite(pa_stream*, std::size_t, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseServer*>(self)->loop_, 0);
}

void PulseServer::OnOperationDone(pa_stream*, int, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseServer*>(self)->loop_, 0);
}

void PulseServer::OnBufferingSet(pa_stream*, int success, void* result) {
  auto* r = static_cast<BufferingResult*>(result);
  r->answered = true;
  r->taken = success != 0;
  pa_threaded_mainloop_signal(r->loop, 0);
}

void PulseServer::OnDrained(pa_stream* s, int, void* self) {
  auto* server = static_cast<PulseServer*>(self);
  if (server->drain_ != nullptr) {
    pa_operation_unref(server->drain_);  // done: unref only, cancelling it here is pointless
    server->drain_ = nullptr;
  }
  if (s == server->stream_) server->CloseStream();
  pa_threaded_mainloop_signal(server->loop_, 0);
}

void PulseServer::OnTimerEvent(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  static_cast<PulseServer*>(self)->Ring();
}

}  // namespace zuno

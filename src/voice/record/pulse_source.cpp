/*
 * Finds the source to record from and reads mono float samples from it. DefaultSource connects,
 * asks for the default source's name unless PULSE_SOURCE gives one, then asks for that source's
 * details; the callbacks fill a Lookup while RunUntil turns the loop. PulseRecorder works apart
 * from that, on a blocking stream that Begin opens and End closes, and Read throws when none is
 * open. Failures reach the caller as VoiceError.
 */
#include "voice/record/pulse_source.h"

#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "audio/audio_output_factory.h"
#include "voice/voice_error.h"

namespace zuno::voice {
namespace {

using Clock = std::chrono::steady_clock;

// One limit for the whole of DefaultSource: connecting and both questions share a single deadline.
constexpr auto kAnswerWithin = std::chrono::seconds(5);
constexpr int kFragmentMs = 20;

// Runs the loop until `done` or the deadline; false at the deadline.
bool RunUntil(pa_mainloop* loop, const std::function<bool()>& done, Clock::time_point deadline) {
  // Tested before the clock, so an answer that has already come counts even when the deadline has
  // passed.
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // The three steps of pa_mainloop_iterate taken singly, because only prepare accepts a timeout,
    // in microseconds. A failing loop also returns false.
    if (pa_mainloop_prepare(loop, static_cast<int>(left)) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0)
      return false;
  }
  return true;
}

// Filled by the callbacks below. `answered` ends a wait; `found` tells whether a source came with
// the answer.
struct Lookup {
  bool answered = false;
  bool found = false;
  SourceInfo info;
};

void OnServerInfo(pa_context*, const pa_server_info* i, void* userdata) {
  auto* l = static_cast<Lookup*>(userdata);
  // Copied, as libpulse's strings last only as long as the callback.
  if (i != nullptr && i->default_source_name != nullptr) l->info.name = i->default_source_name;
  l->answered = true;
}

void OnSourceInfo(pa_context*, const pa_source_info* i, int eol, void* userdata) {
  auto* l = static_cast<Lookup*>(userdata);
  // libpulse calls once for each source and once more to end the list, or with a negative eol on
  // an error. A name it does not know therefore ends as answered but not found.
  if (eol != 0) {
    l->answered = true;
    return;
  }
  if (i == nullptr) return;
  l->found = true;
  l->info.description = i->description != nullptr ? i->description : i->name;
  l->info.rate = static_cast<int>(i->sample_spec.rate);
  // A monitor source carries what a sink plays, not a microphone.
  l->info.monitor = i->monitor_of_sink != PA_INVALID_INDEX;
}

std::string Waited() {
  return "the sound server did not answer within " + std::to_string(kAnswerWithin.count()) + " s";
}

// The player's own account of why no server takes a connection, so that
// record and say tell it alike.
std::string NoServer(pa_context* c) {
  std::string why = NewAudioOutput()->ServerProblem();
  if (why.empty()) why = std::string("no sound server: ") + pa_strerror(pa_context_errno(c));
  return why;
}

}  // namespace

SourceInfo DefaultSource() {
  // The destructor cleans up on every throw below as well, the context before the loop it runs on.
  struct Loop {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = nullptr;
    ~Loop() {
      if (context != nullptr) {
        pa_context_disconnect(context);
        pa_context_unref(context);
      }
      if (loop != nullptr) pa_mainloop_free(loop);
    }
  } l;
  if (l.loop == nullptr) throw VoiceError("cannot record: libpulse has no main loop");
  l.context = pa_context_new(pa_mainloop_get_api(l.loop), "zuno-voice");
  if (l.context == nullptr) throw VoiceError("cannot record: libpulse has no context");
  const auto deadline = Clock::now() + kAnswerWithin;
  pa_context* c = l.context;
  if (pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    throw VoiceError("cannot record: " + NoServer(c));
  auto settled = [c] {
    const pa_context_state_t s = pa_context_get_state(c);
    // A failed or ended context settles the wait too, so a refusal is reported at once and not at
    // the deadline.
    return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
  };
  if (!RunUntil(l.loop, settled, deadline)) throw VoiceError("cannot record: " + Waited());
  if (pa_context_get_state(c) != PA_CONTEXT_READY) throw VoiceError("cannot record: " + NoServer(c));

  Lookup found;
  const char* named = std::getenv("PULSE_SOURCE");
  const bool byName = named != nullptr && *named != '\0';
  if (byName) {
    found.info.name = named;
  } else {
    pa_operation* o = pa_context_get_server_info(c, OnServerInfo, &found);
    // Gives up only this reference; the request goes on and its callback still comes.
    if (o != nullptr) pa_operation_unref(o);
    if (o == nullptr || !RunUntil(l.loop, [&] { return found.answered; }, deadline))
      throw VoiceError("cannot record: " + Waited());
    if (found.info.name.empty())
      throw VoiceError("cannot record: the sound server has no sound source (is a microphone plugged in?)");
  }
  // Left true from the first question, it would end the second wait before the source's details
  // arrive.
  found.answered = false;
  pa_operation* o = pa_context_get_source_info_by_name(c, found.info.name.c_str(), OnSourceInfo, &found);
  if (o != nullptr) pa_operation_unref(o);
  if (o == nullptr || !RunUntil(l.loop, [&] { return found.answered; }, deadline))
    throw VoiceError("cannot record: " + Waited());
  if (!found.found)
    throw VoiceError("cannot record: the sound server has no sound source \"" + found.info.name + "\"" +
                     (byName ? " (PULSE_SOURCE names it)" : ""));
  return found.info;
}

void PulseRecorder::Begin(int rate) {
  // Closes a stream still open from an earlier Begin, which would otherwise leak.
  End();
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate), 1};
  // Small fragments, so that a key is seen within a few tens of ms.
  pa_buffer_attr attr{};
  // -1 leaves a value to the server. Of these fields only maxlength and fragsize matter to
  // recording.
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
  // In bytes: 20 ms of mono floats at 16000 Hz are 320 samples, or 1280 bytes.
  attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentMs * PA_USEC_PER_MSEC, &spec));
  int error = 0;
  stream_ = pa_simple_new(nullptr, "zuno-voice", PA_STREAM_RECORD, source_.name.c_str(), "recording a clip", &spec,
                          nullptr, &attr, &error);
  if (stream_ == nullptr)
    throw VoiceError("cannot record from " + source_.description + ": " + pa_strerror(error));
  rate_ = rate;
}

void PulseRecorder::Read(float* samples, std::size_t frames) {
  int error = 0;
  // Blocks until all the frames are in. With one channel a frame is one float, so `samples` needs
  // room for `frames` of them.
  if (stream_ == nullptr || pa_simple_read(stream_, samples, frames * sizeof(float), &error) < 0)
    throw VoiceError("recording from " + source_.description + " failed: " + pa_strerror(error));
}

std::size_t PulseRecorder::Pending() {
  int error = 0;
  if (stream_ == nullptr) return 0;
  const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
  if (latency == static_cast<pa_usec_t>(-1)) return 0;
  // Time still waiting turned into frames: 30000 microseconds at 16000 Hz are 480. Without a
  // stream or a known latency the answer is 0.
  return static_cast<std::size_t>(latency * static_cast<pa_usec_t>(rate_) / PA_USEC_PER_SEC);
}

void PulseRecorder::End() {
  if (stream_ != nullptr) pa_simple_free(stream_);
  // Cleared so that End can be called again, as Begin does each time.
  stream_ = nullptr;
}

}  // namespace zuno::voice

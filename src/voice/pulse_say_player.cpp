/*
 * Tries a connection to the sound server on a main loop of its own and puts the reason for a
 * failure into words. The state callback and the timer both write to one Attempt, and both run
 * inside pa_mainloop_iterate, so no locking is needed. LastPlayFailure makes this attempt only
 * when the player did not reach the clip's end.
 */
#include "voice/pulse_say_player.h"

#include <cstdlib>

#include <pulse/pulseaudio.h>

namespace zuno::voice {
namespace {

struct Attempt {
  bool done = false;
  bool timedOut = false;
};

void OnState(pa_context* c, void* userdata) {
  auto* a = static_cast<Attempt*>(userdata);
  const pa_context_state_t s = pa_context_get_state(c);
  // The states on the way to a connection leave `done` alone, so the wait goes on through them.
  if (s == PA_CONTEXT_READY || s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED) a->done = true;
}

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* a = static_cast<Attempt*>(userdata);
  // `done` ends the wait; `timedOut` tells this ending from one the context reached itself.
  a->timedOut = a->done = true;
}

std::string WhereLooked() {
  const char* server = std::getenv("PULSE_SERVER");
  if (server != nullptr && *server != '\0') return std::string(" (PULSE_SERVER is ") + server + ")";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(" (looked in ") + runtime + "/pulse/native)";
  return " (XDG_RUNTIME_DIR is not set, so there is no user's sound server to find)";
}

}  // namespace

std::string SoundServerProblem(int timeoutMs) {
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
      problem = std::string("no sound server: ") + pa_strerror(pa_context_errno(context)) + WhereLooked();
    } else {
      struct timeval tv {};
      pa_timeval_add(pa_gettimeofday(&tv), static_cast<pa_usec_t>(timeoutMs) * PA_USEC_PER_MSEC);
      pa_time_event* timer = api->time_new(api, &tv, OnTimeout, &attempt);
      // Blocks until there is an event, so the timer is what bounds the wait. If the loop itself
      // fails, the context's state is judged below as it stands.
      while (!attempt.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
      }
      api->time_free(timer);
      if (attempt.timedOut)
        problem = "the sound server did not answer within " + std::to_string(timeoutMs) + " ms" + WhereLooked();
      else if (pa_context_get_state(context) != PA_CONTEXT_READY)
        problem = std::string("no sound server: ") + pa_strerror(pa_context_errno(context)) + WhereLooked();
      // Only after the state has been read, since disconnecting changes it.
      pa_context_disconnect(context);
    }
    pa_context_unref(context);
  }
  // Last, because the timer and the context both belong to this loop.
  pa_mainloop_free(loop);
  return problem;
}

std::string PulseSayPlayer::LastPlayFailure() {
  if (player_.PlayedToEnd()) return "";
  // An empty answer means the server can be reached now, so the clip is what it did not take.
  const std::string server = SoundServerProblem();
  return server.empty() ? "the sound server did not take the whole clip" : server;
}

}  // namespace zuno::voice

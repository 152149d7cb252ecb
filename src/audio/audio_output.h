#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace zuno {

// Where decoded clips go: a sound server's playback stream of float samples,
// taken a clip at a time by the one thread that plays.
//
// What every output keeps to, so that a player on top need not know which
// server it talks to:
// - One stream stays open across consecutive clips of the same format, so a
//   clip is queued right behind the one before and they join without a gap.
//   A new format first lets the old stream play out; an idle stream is
//   drained and closed on its own a short while after the last clip.
// - Every wait is bounded. A missing or stuck server costs one short wait,
//   then no attempt is made for a while (longer after each failure in a
//   row), so the rest of an utterance goes on silently and at once.
// - Nothing queued is ever flushed: a stop only ends the waiting.
// - Destruction lets queued audio play out (bounded), then disconnects.
// - A stream kept awake ahead of a clip holds only a few tens of ms of
//   silence ahead of the sink, so the clip that follows is heard promptly.
//
// ServerOutput keeps these for every sound server alike; a binding to one
// (a SoundServer) makes only that server's calls.
//
// Prepare/WaitWritable/Write/FinishClip are called by the playing thread;
// Interrupt may be called from any thread.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Whether a clip with this format can be sent at all.
  virtual bool Supports(int rate, int channels) const = 0;
  // Makes a stream for float samples at this format ready. False (at once
  // while backing off) if there is nowhere to play.
  virtual bool Prepare(int rate, int channels) = 0;
  // Waits until the stream takes more audio; returns how many frames, or 0
  // when the stream is gone, stalled, or `stop` became true.
  virtual std::size_t WaitWritable(const std::atomic<bool>& stop) = 0;
  // Queues interleaved samples; never more frames than WaitWritable offered.
  virtual bool Write(const float* samples, std::size_t frames) = 0;
  // The clip has been written: make sure it starts even if it is shorter
  // than the server's prebuffer, and start counting idle time.
  virtual void FinishClip() = 0;
  // Wakes a WaitWritable in progress so it can see its stop flag.
  virtual void Interrupt() = 0;
  // A new utterance: an output that gave up on its server after a failure
  // tries it again now; the rest of an utterance that failed stays skipped.
  virtual void BeginUtterance() {}
  // Connects to the server ahead of the first clip, so that clip waits for
  // nothing but its own stream. A failure here counts for nothing: the first
  // clip tries again as it would have anyway. Called before any clip, from
  // the thread that will play or while that thread is not using the output.
  virtual void GetReady() {}
  // Opens a stream for this format ahead of a clip and keeps it playing
  // silence, only a little ahead of the sink, until the next Prepare or
  // until `hold` has passed; then the idle close applies. A failure counts
  // as a clip's would: the back-off holds for the clips after it. Called
  // like Prepare, by one thread at a time. False if nothing was opened.
  virtual bool KeepAwake(int /*rate*/, int /*channels*/, std::chrono::milliseconds /*hold*/) {
    return false;
  }
  // After a Prepare: how long until a sample written now is heard, as the
  // server tells it; none if it cannot tell.
  virtual std::optional<std::chrono::microseconds> UntilHeard() { return std::nullopt; }
  // Why the last Prepare failed (the server's reason, and where it looked);
  // empty after one succeeded.
  virtual std::string Failure() const { return {}; }

  // Why no sound server takes a connection (the server's reason, and where
  // it looked), or "" when one does. For telling a user why nothing was
  // heard; never starts a server, and gives up after a few seconds.
  virtual std::string ServerProblem() const = 0;
};

}  // namespace zuno

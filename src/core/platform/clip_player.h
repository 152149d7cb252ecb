#pragma once
#include <cstdint>
#include <string>

namespace zuno {

// Plays one WAV clip at a time. Every call returns normally: a clip that
// cannot be opened or played simply makes no sound. Play() blocks until the
// clip has been heard to its end (or at once if nothing is open).
class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;
  // path may use "\" as separator; false if the clip cannot be played.
  virtual bool Open(const std::string& path) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
  // The clips that follow make one utterance. A player that gave up on its
  // sound server tries it again for each new utterance, so a server that
  // came back is heard from the next one on.
  virtual void BeginUtterance() {}
  // Sound may be asked for soon (the window is up and the user may press
  // Time): do the slow part of the first clip's set-up now, without
  // waiting for it. Nothing is played.
  virtual void GetReady() {}
  // The clock's own volume: a linear amplitude factor in [0, 1] for every
  // clip played from now on; 1 plays the clips as they are.
  virtual void SetVolume(double gain) { (void)gain; }
  // Why the last clip played was not heard (no sound server, say), in words
  // for the user; empty once one was, and before any.
  virtual std::string SoundProblem() const { return {}; }
  // How long the clip plays, in ms; 0 for one that cannot be played. The
  // path may use "\" as separator, as for Open.
  virtual std::int64_t ClipMs(const std::string& /*path*/) { return 0; }
  // A clip like the one at `path` will be played soon: open the sound
  // output for it now and keep it playing silence until a clip is played
  // or `holdMs` has passed, so a device that sleeps when idle is awake for
  // the clip's first word. Returns at once; a clip that follows is heard
  // as promptly and as whole as ever.
  virtual void WakeOutput(const std::string& /*path*/, int /*holdMs*/) {}
  // Plays the open clip as Play does, but so that its last sample is heard
  // `endInMs` from now: silence goes ahead of it for the time it is not
  // yet due. A clip longer than that starts at once and ends late.
  virtual void PlayEndingIn(std::int64_t endInMs) {
    (void)endInMs;
    Play();
  }
};

}  // namespace zuno

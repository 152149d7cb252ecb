#pragma once
// A private PulseAudio server for tests: one null sink "rec" whose monitor
// is recorded in-process, so what a player sent can be compared with the
// clips it was given. The server lives in its own temporary runtime
// directory, is pointed to by PULSE_SERVER for this process, and is killed
// at destruction (and by the kernel if this process dies first).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace zuno::testkit {

class PulseFixture {
 public:
  // Starts the server; on failure returns null and says why in *error.
  // The sink plays mono float at `rate`, so clips at that rate reach the
  // monitor sample for sample.
  // `rewinds`: the sink is PulseAudio's default null sink instead (its own
  // format, `rate` aside), which renders far ahead while idle and takes
  // back only a little of it when a stream comes; its recording is not
  // exact.
  static std::unique_ptr<PulseFixture> Start(std::string* error, int rate = 48000, bool rewinds = false);
  ~PulseFixture();
  PulseFixture(const PulseFixture&) = delete;
  PulseFixture& operator=(const PulseFixture&) = delete;

  const std::string& server() const { return server_; }  // "unix:<dir>/pulse/native"
  const std::string& dir() const { return dir_; }
  int rate() const { return rate_; }
  // The server's own output so far, for failure messages.
  std::string ServerLog() const;

  // Runs pactl against this server; returns its stdout, or sets *ok false.
  std::string Pactl(const std::vector<std::string>& args, bool* ok = nullptr) const;

  // Records rec.monitor until StopRecording. Returns once the recording
  // stream is listed by the server and audio is flowing.
  bool StartRecording(std::string* error);
  // Mono samples at rate() since StartRecording.
  std::vector<float> StopRecording();
  // When sample `index` of the last recording reached the monitor, on the
  // steady clock: no later than that, and within about a fragment (10 ms)
  // of it, from the earliest any recorded fragment arrived for its place.
  // The epoch of the clock when nothing was recorded.
  std::chrono::steady_clock::time_point ReachedAt(std::size_t index) const;

  // Kills the server at once, as a crash would (for tests of a server that
  // goes away under a client).
  void KillServer();
  // After KillServer: a new server on the same socket path, as a sound
  // server that crashed and was started again. Recording must be started
  // anew on it.
  bool RestartServer(std::string* error);
  // Stops the server (SIGSTOP) or lets it go on: a server that is there but
  // does not answer.
  void PauseServer(bool paused);

 private:
  PulseFixture() = default;
  bool Launch(std::string* error);
  // Runs pulseaudio in dir() and waits until it answers.
  bool StartServer(std::string* error);
  void RecordLoop(void* simple);

  std::string dir_, server_, log_path_;
  std::string saved_pulse_server_;
  bool had_pulse_server_ = false;
  int rate_ = 48000;
  bool rewinds_ = false;
  pid_t pid_ = -1;

  std::thread recorder_;
  std::atomic<bool> stop_recording_{false};
  std::atomic<bool> recorder_started_{false};
  mutable std::mutex recorded_mutex_;
  std::vector<float> recorded_;
  // For each fragment read: how many samples had arrived, and when.
  std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals_;
};

}  // namespace zuno::testkit

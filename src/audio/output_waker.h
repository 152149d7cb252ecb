#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/audio_output.h"

namespace zuno {

// Wakes an output ahead of a clip on a thread of its own, so the caller
// (the window's thread) never waits for the server. The output is shared
// with the thread that plays and is used by one of them at a time: both
// hold `use` for every use of it.
class OutputWaker {
 public:
  using Clock = std::chrono::steady_clock;

  // `output` and `use` outlive the waker.
  OutputWaker(AudioOutput& output, std::mutex& use) : output_(output), use_(use) {}
  // Waits for a wake in progress (bounded by the output's own waits).
  ~OutputWaker();
  OutputWaker(const OutputWaker&) = delete;
  OutputWaker& operator=(const OutputWaker&) = delete;

  // Keeps the output awake for a clip like the one at `nativePath` until
  // `hold` from now, replacing any wake not yet carried out. Returns at once.
  void Wake(const std::string& nativePath, std::chrono::milliseconds hold);
  // A clip takes the output now (called with `use` held): a wake not yet
  // carried out was meant for it, and is dropped.
  void Drop();

 private:
  struct Request {
    std::string path;
    Clock::time_point until;
    std::uint64_t id = 0;
  };
  void Run();

  AudioOutput& output_;
  std::mutex& use_;
  std::mutex mutex_;  // after use_, never before
  std::condition_variable wanted_;
  std::optional<Request> pending_;
  std::uint64_t lastId_ = 0;
  bool quit_ = false;
  std::thread thread_;  // from the first wake on
};

}  // namespace zuno

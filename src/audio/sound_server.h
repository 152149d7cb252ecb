#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace zuno {

// One sound server's calls, and nothing more: a binding (PulseServer, say)
// connects, opens one playback stream of float samples, writes, drains and
// closes when ServerOutput tells it to, and waits no longer than it is told.
// When to try, when to give up, how long each wait may be and when an idle
// stream goes are ServerOutput's decisions, the same for every binding.
//
// The binding serves its server's events on a thread of its own. All but
// Start, Lock, Unlock and ServerProblem are called with the lock held; the
// timer rings on the binding's thread with the lock held too.
class SoundServer {
 public:
  using Duration = std::chrono::microseconds;

  // How much the server is asked to hold ahead of the sink, and the least it
  // should ask for at a time.
  struct Buffering {
    Duration target;
    Duration request;
  };

  virtual ~SoundServer() = default;

  // Starts the event thread; true once it runs. On failure `why` says so.
  virtual bool Start(std::string& why) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Wakes a WaitFor in progress so that it looks at its condition again.
  virtual void Wake() = 0;
  // Waits, the lock released meanwhile, until `done` holds (true) or
  // `timeout` has passed or there is no connection to time it on (false).
  // `done` is asked first, and again after every event.
  virtual bool WaitFor(const std::function<bool()>& done, Duration timeout) = 0;

  // A connection the server still holds.
  virtual bool Connected() const = 0;
  // Connects, never starting a server, and waits at most `timeout` for its
  // answer. On failure nothing is left open, and `why` says, for a user,
  // what went wrong and where the server was looked for.
  virtual bool Connect(Duration timeout, std::string& why) = 0;
  // Closes the stream, the timer and the connection; nothing if none.
  virtual void Disconnect() = 0;

  virtual bool HasStream() const = 0;
  // The stream is open and the server still plays it.
  virtual bool StreamReady() const = 0;
  virtual bool StreamIs(int rate, int channels) const = 0;
  // Opens the stream, waiting at most `timeout` for the server. On failure
  // no stream is left and `why` gives the server's reason.
  virtual bool OpenStream(int rate, int channels, Buffering buffering, Duration timeout,
                          std::string& why) = 0;
  // Has the server hold `buffering` for the open stream from now on,
  // waiting at most `timeout` for it to say it does; false if it did not.
  virtual bool SetBuffering(Buffering buffering, Duration timeout) = 0;
  // Closes the stream at once, ending an idle drain; nothing if none.
  virtual void CloseStream() = 0;
  // Frames the stream takes now (0 while it is full), or none if it failed.
  virtual std::optional<std::size_t> Writable() = 0;
  virtual bool Write(const float* samples, std::size_t frames) = 0;
  // Starts playback even of less than the server's prebuffer.
  virtual void Trigger() = 0;
  // How long until the last queued sample is heard, as the server tells it
  // within `timeout`; none if it cannot tell.
  virtual std::optional<Duration> QueuedFor(Duration timeout) = 0;
  // Asks the server to play out what is queued, waiting at most `timeout`
  // for its answer.
  virtual void Drain(Duration timeout) = 0;
  // Asks for the same without waiting; the stream closes when the server
  // answers. False if it cannot be asked.
  virtual bool StartIdleDrain() = 0;
  virtual bool IdleDraining() const = 0;

  // The one timer, made with each connection: rings once `in` from now,
  // replacing any earlier setting. Nothing without a connection.
  virtual void ArmTimer(Duration in) = 0;
  virtual void DisarmTimer() = 0;
  // What the timer does when it rings; set once, by the output.
  void OnTimer(std::function<void()> ring) { ring_ = std::move(ring); }

  // Why no server takes a connection now, or "": a connection of its own,
  // apart from the playing one, given up after `timeout`.
  virtual std::string ServerProblem(Duration timeout) = 0;

 protected:
  void Ring() {
    if (ring_) ring_();
  }

 private:
  std::function<void()> ring_;
};

}  // namespace zuno

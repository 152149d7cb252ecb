#pragma once
#include <algorithm>
#include <chrono>

namespace zuno {

// When an output may try its server again. After a failure, no attempt
// before 2 s, doubling up to 60 s while failures go on, so the rest of the
// utterance, and the ones soon after, cost nothing. Times are read off the
// output's monotonic clock.
class ConnectBackoff {
 public:
  using Duration = std::chrono::microseconds;
  static constexpr Duration kFirstWait = std::chrono::seconds(2);
  static constexpr Duration kLongestWait = std::chrono::seconds(60);

  bool MayTry(Duration now) const { return now >= retryAfter_; }
  // The server failed at `now`.
  void Failed(Duration now) {
    wait_ = wait_ == Duration::zero() ? kFirstWait : std::min(2 * wait_, kLongestWait);
    retryAfter_ = now + wait_;
  }
  // A clip got its stream: the next failure waits the shortest time again.
  void Succeeded() { wait_ = Duration::zero(); }
  // A new utterance asks at once (the user pressed Time, the alarm rings
  // again); a failure then still waits longer than the last one did.
  void Forgive() { retryAfter_ = Duration::zero(); }
  // The wait after the last failure; zero after a success.
  Duration Wait() const { return wait_; }

 private:
  Duration retryAfter_{0};
  Duration wait_{0};
};

}  // namespace zuno

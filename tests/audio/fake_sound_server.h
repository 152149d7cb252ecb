#pragma once
// A sound server binding with no server behind it, on a clock the test
// moves: every wait ServerOutput asks for passes at once on that clock, and
// what the output asked the binding to do is written down, so its timing
// decisions can be read off without a sound being played or a second slept.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_server.h"

namespace zuno::testkit {

using std::chrono::milliseconds;

class FakeClock {
 public:
  SoundServer::Duration now = std::chrono::hours(1);
  std::function<SoundServer::Duration()> Now() {
    return [this] { return now; };
  }
};

// What the output had the binding do; kept by the test, so it can be read
// after the output (and its binding) are gone.
struct FakeServerLog {
  using Duration = SoundServer::Duration;
  int connects = 0;
  int disconnects = 0;  // of a connection that was there
  int opens = 0;
  int closes = 0;  // streams closed, by any means
  std::size_t framesWritten = 0;
  int triggers = 0;
  int idleDrains = 0;
  std::vector<Duration> connectTimeouts, openTimeouts, waits, drains, problemTimeouts;
  SoundServer::Buffering buffering{};  // in force: the last one opened with or set
  std::vector<SoundServer::Buffering> bufferings;  // each asked for, opened with or set
  std::vector<Duration> bufferingTimeouts;  // of each SetBuffering
  struct Written {
    Duration at;
    std::size_t frames;
    Duration target;  // the buffering in force as it was written
  };
  std::vector<Written> writes;
};

class FakeSoundServer : public SoundServer {
 public:
  FakeSoundServer(FakeClock& clock, FakeServerLog& log) : clock_(clock), log_(log) {}

  // --- how the server behaves; a test changes these as it goes ---
  bool up = true;           // takes connections at all
  bool answers = true;      // answers within any wait (false: stopped)
  bool takesSound = true;   // asks for more audio
  std::size_t room = 4800;  // frames it asks for at a time
  std::optional<Duration> queued = milliseconds(250);  // what QueuedFor tells
  bool startFails = false;
  // The stream plays what is queued at its rate as the clock moves on, and
  // asks for what its buffering's target lacks (never more than `room`);
  // off, it always asks for `room` and holds nothing.
  bool playsOut = false;
  // With playsOut: the sink had this much rendered ahead when the stream
  // opened, and plays the stream only after it.
  Duration sinkAhead{0};

  bool idleDraining = false;
  std::optional<Duration> timerAt;  // when the timer rings, if set

  bool connected() const { return connected_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // What the stream holds ahead of the sink, with playsOut.
  Duration QueuedTime() {
    return rate_ > 0 ? Duration(static_cast<Duration::rep>(Queued() * 1000000 / static_cast<std::size_t>(rate_)))
                     : Duration::zero();
  }

  // Time passes; the timer rings, on "its thread" with the lock held, when
  // its moment comes.
  void Elapse(Duration d) {
    const Duration end = clock_.now + d;
    while (timerAt && *timerAt <= end) {
      clock_.now = *timerAt;
      timerAt.reset();
      Lock();
      Ring();
      Unlock();
    }
    clock_.now = end;
  }

  bool Start(std::string& why) override {
    if (startFails) why = "cannot start";
    return !startFails;
  }
  void Lock() override {
    EXPECT_FALSE(locked_) << "locked twice";
    locked_ = true;
  }
  void Unlock() override {
    EXPECT_TRUE(locked_) << "unlocked while not locked";
    locked_ = false;
  }
  void Wake() override { Held(); }
  bool WaitFor(const std::function<bool()>& done, Duration timeout) override {
    Held();
    if (done()) return true;
    log_.waits.push_back(timeout);
    Pass(timeout);
    return done();
  }

  bool Connected() const override { return connected_ && up; }
  bool Connect(Duration timeout, std::string& why) override {
    Held();
    ++log_.connects;
    log_.connectTimeouts.push_back(timeout);
    if (!up) {
      why = "refused";
      return false;
    }
    if (!answers) {
      Pass(timeout);
      why = "no answer";
      return false;
    }
    connected_ = true;
    return true;
  }
  void Disconnect() override {
    Held();
    CloseStream();
    if (connected_) ++log_.disconnects;
    connected_ = false;
    timerAt.reset();
  }

  bool HasStream() const override { return stream_; }
  bool StreamReady() const override { return stream_ && connected_ && up; }
  bool StreamIs(int rate, int channels) const override {
    return stream_ && rate_ == rate && channels_ == channels;
  }
  bool OpenStream(int rate, int channels, Buffering b, Duration timeout, std::string& why) override {
    Held();
    EXPECT_FALSE(stream_) << "a second stream";
    ++log_.opens;
    log_.openTimeouts.push_back(timeout);
    log_.buffering = b;
    if (!answers) {
      Pass(timeout);
      why = "refused a stream";
      return false;
    }
    stream_ = true;
    rate_ = rate;
    channels_ = channels;
    log_.bufferings.push_back(b);
    queued_ = 0;
    queuedAt_ = clock_.now;
    aheadUntil_ = clock_.now + sinkAhead;
    return true;
  }
  bool SetBuffering(Buffering b, Duration timeout) override {
    Held();
    log_.bufferingTimeouts.push_back(timeout);
    if (!answers) {
      Pass(timeout);
      return false;
    }
    if (!StreamReady()) return false;
    log_.buffering = b;
    log_.bufferings.push_back(b);
    return true;
  }
  void CloseStream() override {
    Held();
    idleDraining = false;
    if (!stream_) return;
    stream_ = false;
    ++log_.closes;
  }
  std::optional<std::size_t> Writable() override {
    Held();
    if (!takesSound || !answers) return 0;
    if (!playsOut) return room;
    const auto target = static_cast<std::size_t>(log_.buffering.target.count() * rate_ / 1000000);
    return std::min(room, target - std::min(target, Queued()));
  }
  bool Write(const float*, std::size_t frames) override {
    Held();
    EXPECT_LE(frames, room);
    if (playsOut) {
      EXPECT_LE(frames, *Writable()) << "more than the stream asked for";
    }
    log_.framesWritten += frames;
    log_.writes.push_back({clock_.now, frames, log_.buffering.target});
    queued_ = Queued() + frames;
    return true;
  }
  void Trigger() override {
    Held();
    ++log_.triggers;
  }
  std::optional<Duration> QueuedFor(Duration timeout) override {
    Held();
    if (!answers) {
      log_.waits.push_back(timeout);
      Pass(timeout);
      return std::nullopt;
    }
    return playsOut ? std::optional<Duration>(QueuedTime() + std::max(aheadUntil_ - clock_.now, Duration::zero()))
                    : queued;
  }
  void Drain(Duration timeout) override {
    Held();
    log_.drains.push_back(timeout);
    // A stopped server never answers; a live one only once it played out.
    if (!answers) Pass(timeout);
  }
  bool StartIdleDrain() override {
    Held();
    ++log_.idleDrains;
    idleDraining = true;
    return true;
  }
  bool IdleDraining() const override { return idleDraining; }
  // The idle drain is answered: the stream closes.
  void AnswerIdleDrain() {
    Lock();
    if (idleDraining) CloseStream();
    Unlock();
  }

  void ArmTimer(Duration in) override {
    Held();
    if (connected_) timerAt = clock_.now + in;
  }
  void DisarmTimer() override {
    Held();
    timerAt.reset();
  }
  std::string ServerProblem(Duration timeout) override {
    log_.problemTimeouts.push_back(timeout);
    return up ? "" : "no server";
  }

 private:
  void Held() const { EXPECT_TRUE(locked_) << "called without the lock"; }
  // Frames queued now: what was written less what has played since.
  std::size_t Queued() {
    if (!stream_ || rate_ <= 0) return 0;
    const Duration from = std::max(queuedAt_, aheadUntil_);  // nothing plays before the sink's own
    if (clock_.now <= from) return queued_;
    const auto played = static_cast<std::size_t>((clock_.now - from).count() * rate_ / 1000000);
    if (played >= queued_) {  // ran dry: nothing is played until more comes
      queued_ = 0;
      queuedAt_ = clock_.now;
    } else {
      queued_ -= played;
      queuedAt_ = from + Duration(static_cast<Duration::rep>(played * 1000000 / static_cast<std::size_t>(rate_)));
    }
    return queued_;
  }
  // A wait: time passes with the lock let go, and the timer may ring.
  void Pass(Duration d) {
    locked_ = false;
    Elapse(d);
    locked_ = true;
  }

  FakeClock& clock_;
  FakeServerLog& log_;
  bool locked_ = false;
  bool connected_ = false;
  bool stream_ = false;
  int rate_ = 0;
  int channels_ = 0;
  std::size_t queued_ = 0;
  Duration queuedAt_{0};
  Duration aheadUntil_{0};
};

}  // namespace zuno::testkit

// StreamClipPlayer on an output that only records what it is asked: the
// volume on the samples written, the clips' lengths, and the wake ahead of
// a clip, whose thread never uses the output while a clip does.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/stream_clip_player.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Runs a StreamClipPlayer on an output that writes each request into a log owned by the test, then
// compares the samples and the order of the calls. Two static flags hold the output inside
// KeepAwake or Prepare, so a test can decide how a wake and a clip meet. A counter raised on entry
// and lowered on exit catches two threads inside the output at once, and TearDown checks it after
// every test. Clips are written at kRate unless a test gives a rate of its own.
constexpr int kRate = 16000;

// What the player did with its output, kept by the test.
struct OutputLog {
  // Guards written, calls and wakes, which the test reads while the player's own thread may be
  // adding to them.
  std::mutex mutex;
  std::vector<float> written;
  std::vector<std::string> calls;  // "prepare", "awake", "finish", ...
  struct Wake {
    int rate, channels;
    milliseconds hold;
  };
  std::vector<Wake> wakes;
  // Uses in progress. Atomic and outside the mutex, so that counting does not make the threads
  // take turns and hide an overlap.
  std::atomic<int> users{0};
  // Set once and never cleared, so a brief overlap is still seen at the end of the test.
  std::atomic<bool> overlapped{false};

  void Call(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(what);
  }
  // Returns a copy, so callers can search it without the lock while further calls come in.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

// Each use but Interrupt notes whether another was in progress.
class RecordingOutput : public AudioOutput {
 public:
  // Keeps a reference only: the log must outlive the player that owns this output. The fixture
  // declares log_ before player_, so it is destroyed after it.
  explicit RecordingOutput(OutputLog& log) : log_(log) {}

  // While set, KeepAwake (Prepare) waits until it is cleared.
  static inline std::atomic<bool> holdWake{false};
  // Static because the player owns the output and the test keeps no pointer to it. The value
  // outlasts a test, so SetUp and TearDown both clear it.
  static inline std::atomic<bool> holdPrepare{false};

  bool Supports(int rate, int channels) const override { return rate > 0 && channels > 0; }
  bool Prepare(int rate, int) override {
    // Lives until the return, so time spent held below counts as use of the output.
    Use use(log_);
    log_.Call("prepare " + std::to_string(rate));
    while (holdPrepare) std::this_thread::sleep_for(milliseconds(1));
    return true;
  }
  std::size_t WaitWritable(const std::atomic<bool>& stop) override {
    Use use(log_);
    // Offers room without waiting; a player that keeps to it needs five writes for 20000 frames,
    // four of 4096 and one of 3616.
    return stop ? 0 : 4096;
  }
  bool Write(const float* samples, std::size_t frames) override {
    Use use(log_);
    std::lock_guard<std::mutex> lock(log_.mutex);
    // Takes one sample per frame, which is right for mono, the only kind of clip these tests play.
    log_.written.insert(log_.written.end(), samples, samples + frames);
    return true;
  }
  void FinishClip() override {
    Use use(log_);
    log_.Call("finish");
  }
  void Interrupt() override {}
  void BeginUtterance() override {
    Use use(log_);
    log_.Call("utterance");
  }
  void GetReady() override {
    Use use(log_);
    log_.Call("ready");
  }
  bool KeepAwake(int rate, int channels, milliseconds hold) override {
    Use use(log_);
    log_.Call("awake " + std::to_string(rate));
    {
      // Released before the wait below: WokenTimes takes the same mutex and would otherwise block
      // while the test that must clear holdWake is stuck in it. Call locks the mutex itself, so it
      // has to come before this block.
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.wakes.push_back({rate, channels, hold});
    }
    while (holdWake) std::this_thread::sleep_for(milliseconds(1));
    return true;
  }
  std::string ServerProblem() const override { return ""; }

 private:
  struct Use {
    OutputLog& log;
    explicit Use(OutputLog& l) : log(l) {
      // fetch_add returns the count before this use, so anything but 0 means another use was in
      // progress.
      if (log.users.fetch_add(1) != 0) log.overlapped = true;
      std::this_thread::yield();  // widens any window two users could share
    }
    ~Use() { log.users.fetch_sub(1); }
  };
  OutputLog& log_;
};

class StreamPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingOutput::holdWake = false;
    RecordingOutput::holdPrepare = false;
    player_ = std::make_unique<StreamClipPlayer>(std::make_unique<RecordingOutput>(log_));
  }
  void TearDown() override {
    // Cleared before the player goes: if a test ended early with a flag set, the player's thread
    // would stay in the output and the reset could wait for ever.
    RecordingOutput::holdWake = false;
    RecordingOutput::holdPrepare = false;
    player_.reset();
    // Read after the reset, when the player no longer uses the output.
    EXPECT_FALSE(log_.overlapped) << "two threads used the output at once";
  }

  std::string WriteMono(const std::string& name, int frames, int rate = kRate) {
    const std::string path = dir_.File(name);
    EXPECT_TRUE(testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, 1,
                                   testkit::NoiseBurst(7, frames, 1, 0.9f)));
    return path;
  }

  std::vector<float> PlayAndTake(const std::string& path) {
    {
      // Drops the samples of earlier clips, so the result holds this clip alone. It is complete
      // because Play returns after the last write.
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.written.clear();
    }
    EXPECT_TRUE(player_->Open(path));
    player_->Play();
    player_->Close();
    std::lock_guard<std::mutex> lock(log_.mutex);
    return log_.written;
  }

  // Waits (bounded) until the output has been woken `n` times.
  bool WokenTimes(std::size_t n) {
    // Gives up after 2000 sleeps of a millisecond, so a wake that never comes fails the test
    // instead of hanging it.
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard<std::mutex> lock(log_.mutex);
        if (log_.wakes.size() >= n) return true;
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  }

  test::TempDir dir_;
  OutputLog log_;
  std::unique_ptr<StreamClipPlayer> player_;
};

// Compares bytes because == would take -0.0 for 0.0. The sizes are compared first, which keeps
// memcmp within both vectors.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(StreamPlayerTest, AtFullVolumeTheSamplesGoOutExactlyAsDecoded) {
  const std::string clip = WriteMono("a.wav", 20000);
  const std::vector<float> decoded = testkit::DecodeAll(clip);
  EXPECT_TRUE(SameBits(PlayAndTake(clip), decoded)) << "never set";
  player_->SetVolume(0.5);
  // Plays once at half volume, so that the return to 1 is a real change.
  PlayAndTake(clip);
  player_->SetVolume(1);
  EXPECT_TRUE(SameBits(PlayAndTake(clip), decoded)) << "set back to 1";
  player_->SetVolume(7);
  EXPECT_TRUE(SameBits(PlayAndTake(clip), decoded)) << "held to 1";
}

TEST_F(StreamPlayerTest, TheVolumeScalesEverySampleOfEveryClipFromThenOn) {
  const std::string clip = WriteMono("a.wav", 20000);
  const std::vector<float> decoded = testkit::DecodeAll(clip);
  // The comparison below is exact, so the gain must be rounded to float before it is multiplied; a
  // product formed in double could differ in the last bit.
  player_->SetVolume(0.3);
  for (int round = 0; round < 2; ++round) {
    const std::vector<float> out = PlayAndTake(clip);
    ASSERT_EQ(out.size(), decoded.size());
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], decoded[i] * 0.3f) << "sample " << i << ", clip " << round;
  }
  player_->SetVolume(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(PlayAndTake(clip)[100], decoded[100] * 0.3f) << "not a number changes nothing";
  player_->SetVolume(-2);
  // ASSERT_EQ also accepts the -0.0 that a negative sample times 0 gives.
  for (float s : PlayAndTake(clip)) ASSERT_EQ(s, 0.0f) << "held to 0";
}

TEST_F(StreamPlayerTest, AClipsLengthIsItsFramesOverItsRate) {
  // 4000 frames at 16000 a second.
  EXPECT_EQ(player_->ClipMs(WriteMono("quarter.wav", kRate / 4)), 250);
  EXPECT_EQ(player_->ClipMs(WriteMono("odd.wav", 1000, 44100)), 23) << "22.68 ms, to the nearest";
  // 1 / 48000 s is about 0.02 ms and would round to 0, the value that stands for a clip that
  // cannot be played.
  EXPECT_EQ(player_->ClipMs(WriteMono("tiny.wav", 1, 48000)), 1) << "a playable clip is never 0";
  WriteMono("sub.wav", kRate);
  std::filesystem::create_directory(dir_.File("voice"));
  std::filesystem::rename(dir_.File("sub.wav"), dir_.File("voice/sub.wav"));
  EXPECT_EQ(player_->ClipMs(dir_.File("voice") + "\\sub.wav"), 1000) << "\"\\\" as separator";
  // 320000 frames at 8000 a second are 40 s; the length reported stops at 30 s.
  EXPECT_EQ(player_->ClipMs(WriteMono("long.wav", 40 * 8000, 8000)), 30000) << "played up to the cut";
  EXPECT_EQ(player_->ClipMs(dir_.File("missing.wav")), 0);
  dir_.Write("junk.wav", "not a sound");
  EXPECT_EQ(player_->ClipMs(dir_.File("junk.wav")), 0);
}

TEST_F(StreamPlayerTest, WakingReturnsAtOnceAndOpensForTheClipsFormatOnAThreadOfItsOwn) {
  const std::string stereo = dir_.File("s.wav");
  ASSERT_TRUE(testkit::WriteClip(stereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2,
                                 testkit::Tones(2205, 2, 22050)));
  RecordingOutput::holdWake = true;  // the output takes its time to open
  const auto t0 = Clock::now();
  player_->WakeOutput(stereo, 1500);
  // The output is still held at this point, so a wake carried out on the calling thread would not
  // have returned at all.
  EXPECT_LT(Clock::now() - t0, milliseconds(50));
  ASSERT_TRUE(WokenTimes(1));
  RecordingOutput::holdWake = false;
  std::lock_guard<std::mutex> lock(log_.mutex);
  EXPECT_EQ(log_.wakes[0].rate, 22050);
  EXPECT_EQ(log_.wakes[0].channels, 2);
  EXPECT_LE(log_.wakes[0].hold, milliseconds(1500)) << "counted from the call";
  // Leaves 500 ms for reading the clip's format and starting the wake, which are taken off the
  // 1500.
  EXPECT_GT(log_.wakes[0].hold, milliseconds(1000));
}

TEST_F(StreamPlayerTest, AClipWaitsForAWakeInProgressAndNeverSharesTheOutput) {
  const std::string clip = WriteMono("a.wav", 4000);
  RecordingOutput::holdWake = true;
  player_->WakeOutput(clip, 1000);
  ASSERT_TRUE(WokenTimes(1));
  // Cleared from a second thread, because this one is blocked in PlayAndTake until the wake ends.
  std::thread release([] {
    std::this_thread::sleep_for(milliseconds(100));
    RecordingOutput::holdWake = false;
  });
  // Read after the release thread has begun its 100 ms, so the wait measured can be slightly
  // shorter; hence the bound of 90.
  const auto t0 = Clock::now();
  PlayAndTake(clip);
  EXPECT_GE(Clock::now() - t0, milliseconds(90)) << "the clip waited for the output";
  release.join();
  const auto calls = log_.Calls();
  EXPECT_EQ(calls, (std::vector<std::string>{"awake 16000", "prepare 16000", "finish"}));
}

// However the two threads meet, a wake asked for before a clip is never
// carried out after it: it would hold silence for a clip already heard.
TEST_F(StreamPlayerTest, AWakeNotYetCarriedOutWhenTheClipComesIsDropped) {
  // A rate of its own for each round tells the rounds' wakes apart.
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    const int rate = 8000 + 10 * round;
    const std::string clip = WriteMono("r" + std::to_string(round) + ".wav", 400, rate);
    // Nothing waits for the wake here, so the clip may come before, during or after its start, and
    // 50 rounds give different meetings a chance.
    player_->WakeOutput(clip, 1000);
    PlayAndTake(clip);
  }
  player_.reset();  // the waker's thread is done
  const std::vector<std::string> calls = log_.Calls();
  for (int round = 0; round < kRounds; ++round) {
    const std::string rate = std::to_string(8000 + 10 * round);
    const auto prepared = std::find(calls.begin(), calls.end(), "prepare " + rate);
    const auto woken = std::find(calls.begin(), calls.end(), "awake " + rate);
    ASSERT_NE(prepared, calls.end()) << "round " << round;
    // No wake at all is fine, since it was dropped. One that was carried out must stand earlier in
    // the log than its clip's prepare.
    EXPECT_TRUE(woken == calls.end() || woken < prepared) << "round " << round << " was woken after its clip";
  }
}

TEST_F(StreamPlayerTest, AWakeAskedForDuringAClipIsCarriedOutAfterIt) {
  const std::string clip = WriteMono("a.wav", 4000);
  ASSERT_TRUE(player_->Open(clip));
  // Keeps the clip inside Prepare, so the wake is certain to be asked for while the clip has the
  // output.
  RecordingOutput::holdPrepare = true;
  std::thread playing([&] { player_->Play(); });
  while (log_.Calls().empty()) std::this_thread::sleep_for(milliseconds(1));
  player_->WakeOutput(clip, 1000);  // for the clip after this one
  // Time for a wake that does not wait its turn to show itself: it would stand before "finish" in
  // the log and set overlapped.
  std::this_thread::sleep_for(milliseconds(20));
  RecordingOutput::holdPrepare = false;
  playing.join();
  player_->Close();
  ASSERT_TRUE(WokenTimes(1));
  // Unlike a wake asked for before the clip, this one is kept, as it belongs to the next clip.
  EXPECT_EQ(log_.Calls(), (std::vector<std::string>{"prepare 16000", "finish", "awake 16000"}));
}

TEST_F(StreamPlayerTest, NothingIsWokenForAnUnplayableClipOrNoHold) {
  const std::string clip = WriteMono("a.wav", 800);
  player_->WakeOutput(dir_.File("missing.wav"), 1000);
  player_->WakeOutput(clip, 0);
  player_->WakeOutput(clip, -5);
  // That nothing happens cannot be waited for, so the test allows a fixed time for a wrong wake to
  // appear.
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_TRUE(log_.Calls().empty());
  // A day, 86400000 ms, still fits an int. That it is carried out also shows the ignored requests
  // did not stop later wakes.
  player_->WakeOutput(clip, 24 * 3600 * 1000);
  ASSERT_TRUE(WokenTimes(1));
  std::lock_guard<std::mutex> lock(log_.mutex);
  EXPECT_LE(log_.wakes[0].hold, milliseconds(60000)) << "held a minute at most";
}

TEST_F(StreamPlayerTest, GoingAwayWithAWakePendingOrInProgressIsSafe) {
  const std::string clip = WriteMono("a.wav", 800);
  RecordingOutput::holdWake = true;
  player_->WakeOutput(clip, 1000);
  ASSERT_TRUE(WokenTimes(1));
  player_->WakeOutput(clip, 1000);  // pending behind the one in progress
  std::thread release([] {
    std::this_thread::sleep_for(milliseconds(50));
    RecordingOutput::holdWake = false;
  });
  // The wake in progress uses the output the player owns, so this must wait for it. The release
  // thread is started first, since nothing else would end that wake.
  player_.reset();
  release.join();
}

}  // namespace
}  // namespace zuno

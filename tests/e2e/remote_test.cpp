// `zuno --speak` and `zuno --stop-alarm` with the real binary, as a key
// binding runs them: with no display, against a clock running on an X
// display or with none running, the sound recorded from a private
// PulseAudio null sink.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clip_locator.h"
#include "temp_dir.h"
#include "harness.h"
#include "ja_voice.h"
#include "launched_program.h"
#include "pulse_fixture.h"

namespace zuno::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 48000;
// Long clips: an utterance cut short where the asking start exits is
// clearly cut, however slowly a loaded machine reaps that start.
constexpr int kClipMs = 1000;
// Generous: the sanitizer build starts Qt slowly on a loaded machine.
constexpr auto kStartTimeout = 60s;
// The clock answers within its own 30 s; a start that outlives that hangs.
constexpr auto kAskTimeout = 60s;
// What the sink may still hold when the player has returned, and the
// recorder's own delay, with room to spare.
constexpr auto kAfterExit = 400ms;

const char* const kFakeTimeLibs[] = {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                     "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                     "/usr/lib/faketime/libfaketime.so.1"};

std::string FakeTimeLib() {
  for (const char* p : kFakeTimeLibs)
    if (fs::exists(p)) return p;
  return "";
}


// The clip names the clock speaks at hour:minute with these settings.
std::vector<std::string> ClipsAt(const std::string& settings, int hour, int minute) {
  test::Harness h;
  h.StartWith(settings);
  h.clock.SetTime(hour, minute, 30);
  h.frm.cmdNowTime.click();
  std::vector<std::string> names;
  for (const std::string& p : h.player.opened) names.push_back(p.substr(p.rfind('\\') + 1));
  return names;
}

struct Ran {
  bool exited = false;
  int exitCode = -1;
  std::string out, err;
};

class RemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    pulse_ = testkit::PulseFixture::Start(&error, kRate);
    ASSERT_NE(pulse_, nullptr) << error;
    ASSERT_TRUE(testkit::WriteJaVoice(dir_.File("voice"), kRate, kClipMs, &voice_, &error)) << error;
    // The clock's lock and socket where no other run looks.
    runtime_ = dir_.File("runtime");
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    folder_ = fs::canonical(dir_.Path().string()).string();
  }

  void TearDown() override {
    if (clock_ > 0) {
      ::kill(clock_, SIGKILL);
      ::waitpid(clock_, nullptr, 0);
    }
  }

  void WriteSettings(const std::string& settings) {
    std::ofstream(dir_.File("zuno01.ini"), std::ios::binary) << settings;
  }

  // The Japanese test voice with the alarm on at hh:mm, checked on the
  // harness first (ASSERT_NO_FATAL_FAILURE it).
  void WriteAlarmSettings(const std::string& at) {
    const std::string settings = testkit::JaSettings("voice") + "*AlmTim\r\n" + at + "\r\n*AlrmoN\r\noN\r\n";
    {
      test::Harness h;
      h.StartWith(settings);
      ASSERT_TRUE(h.frm.mnuAlarmOn.Checked()) << "these settings do not switch the alarm on";
    }
    WriteSettings(settings);
  }

  // Starts the clock on the folder, on the test run's display, and waits
  // until it listens.
  void StartClock(const std::vector<std::string>& env) {
    log_ = dir_.File("zuno.log");
    clock_ = Launch({ZUNO_BINARY}, env, dir_.Path().string(), log_);
    ASSERT_GT(clock_, 0);
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(clock_, &status, WNOHANG) == clock_) {
        clock_ = -1;
        FAIL() << "the clock exited at start (status " << status << "):\n" << ReadFile(log_);
      }
      for (const auto& e : fs::directory_iterator(runtime_))
        if (e.path().extension() == ".socket") return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "the clock did not listen within " << kStartTimeout.count() << " s:\n" << ReadFile(log_);
  }

  // This process's environment with `drop` and the variables `add` sets
  // taken out, then `add`.
  static std::vector<std::string> Env(std::vector<std::string> drop, const std::vector<std::string>& add) {
    for (const auto& kv : add) drop.push_back(kv.substr(0, kv.find('=')));
    return Environment(drop, add);
  }

  // The clock runs on a display of its own, which the test starts here.
  std::vector<std::string> ClockEnv(std::vector<std::string> add = {}) {
    std::string error;
    if (display_.name().empty() && !display_.Start(dir_.Path().string(), &error)) ADD_FAILURE() << error;
    add.push_back("DISPLAY=" + display_.name());
    add.push_back("QT_QPA_PLATFORM=xcb");
    add.push_back("XDG_RUNTIME_DIR=" + runtime_);
    return Env({"XAUTHORITY", "WAYLAND_DISPLAY"}, add);
  }

  // As a desktop's key binding runs it: no display of any kind.
  std::vector<std::string> AskEnv(std::vector<std::string> add = {}) const {
    add.push_back("XDG_RUNTIME_DIR=" + runtime_);
    return Env({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, add);
  }

  Ran Ask(const std::string& option, const std::vector<std::string>& env) {
    const std::string out = dir_.File("ask.out"), err = dir_.File("ask.err");
    const pid_t pid = Launch({ZUNO_BINARY, "--folder", dir_.Path().string(), option}, env, "/", out, err);
    Ran ran;
    if (pid <= 0) return ran;
    int status = 0;
    ran.exited = WaitExit(pid, &status, kAskTimeout);
    if (!ran.exited) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    } else if (WIFEXITED(status)) {
      ran.exitCode = WEXITSTATUS(status);
    }
    ran.out = ReadFile(out);
    ran.err = ReadFile(err);
    return ran;
  }

  // The utterance of one of the minutes from `from` to `to` (the clock may
  // have spoken either side of a minute's turn), each clip whole.
  void ExpectSpoken(const std::vector<float>& rec, const std::string& settings, std::time_t from,
                    std::time_t to) {
    std::set<std::vector<std::string>> tried;
    std::ostringstream seen;
    for (std::time_t t = from - from % 60; t <= to; t += 60) {
      std::tm local{};
      ::localtime_r(&t, &local);
      const auto names = ClipsAt(settings, local.tm_hour, local.tm_min);
      if (names.empty() || !tried.insert(names).second) continue;
      std::vector<const std::vector<float>*> refs;
      for (const auto& n : names) refs.push_back(&voice_.clips.at(n));
      const auto found = testkit::FindSequence(rec, refs, kRate);
      bool whole = found.size() == names.size();
      seen << local.tm_hour << ":" << local.tm_min << " ->";
      for (std::size_t i = 0; i < found.size(); ++i) {
        whole = whole && found[i].complete();
        seen << " " << names[i] << " [start " << found[i].start << " whole " << found[i].whole << " tail "
             << found[i].tail << "]";
      }
      seen << "\n";
      if (whole) return;
    }
    ADD_FAILURE() << "the time was not heard whole in " << rec.size() << " samples:\n"
                  << seen.str() << "the clock said:\n"
                  << ReadFile(log_);
  }

  zuno::test::TempDir dir_;
  PrivateDisplay display_;  // outlives the clock, which TearDown ends
  testkit::JaVoice voice_;
  std::unique_ptr<testkit::PulseFixture> pulse_;
  std::string runtime_, folder_, log_ = "/dev/null";
  pid_t clock_ = -1;
};

TEST_F(RemoteTest, TheRunningClockSpeaksAndTheStartExitsOnceItHasSpoken) {
  if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
  const std::string settings = testkit::JaSettings("voice");
  WriteSettings(settings);
  ASSERT_NO_FATAL_FAILURE(StartClock(ClockEnv()));
  std::string error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;

  const std::time_t before = std::time(nullptr);
  // With no sound server of its own: what is heard is the running clock's.
  const Ran ran = Ask("--speak", AskEnv({"PULSE_SERVER=unix:" + dir_.File("no-server")}));
  const std::time_t after = std::time(nullptr);
  // Whatever the start waited for has been played by now, but no more.
  std::this_thread::sleep_for(kAfterExit);
  const auto rec = pulse_->StopRecording();

  ASSERT_TRUE(ran.exited) << "zuno --speak did not end; the clock said:\n" << ReadFile(log_);
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out, "");
  ExpectSpoken(rec, settings, before, after);
}

TEST_F(RemoteTest, WithNoClockRunningTheStartSpeaksWithoutADisplay) {
  const std::string settings = testkit::JaSettings("voice");
  WriteSettings(settings);
  std::string error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  const std::time_t before = std::time(nullptr);
  const Ran ran = Ask("--speak", AskEnv());
  const std::time_t after = std::time(nullptr);
  std::this_thread::sleep_for(kAfterExit);
  const auto rec = pulse_->StopRecording();

  ASSERT_TRUE(ran.exited) << "zuno --speak did not end";
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  ExpectSpoken(rec, settings, before, after);
  // It did not stay on as the folder's clock.
  EXPECT_TRUE(fs::is_empty(runtime_));
  const Ran stop = Ask("--stop-alarm", AskEnv());
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.err, "zuno: no clock runs in " + folder_ + "\n");
}

// The alarm rings at 08:00 on a wall clock started at 07:59:40 under
// libfaketime; the monotonic clock stays real.
TEST_F(RemoteTest, ARingingAlarmEndsWithStopAlarm) {
  if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
  const std::string faketime = FakeTimeLib();
  if (faketime.empty()) GTEST_SKIP() << "libfaketime is needed (Debian: faketime)";
  ASSERT_NO_FATAL_FAILURE(WriteAlarmSettings("08:00"));
  std::string error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;

  // A sanitizer build must accept a library preloaded ahead of its runtime.
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
  const auto launched = Clock::now();
  ASSERT_NO_FATAL_FAILURE(StartClock(ClockEnv({asan, "LD_PRELOAD=" + faketime, "FAKETIME=@2026-03-10 07:59:40",
                                                 "FAKETIME_DONT_FAKE_MONOTONIC=1"})));

  // Ringing for a few seconds by the clock's own time, unless its start
  // took long; then each start either finds it silent or stops it, until
  // one stops it.
  std::this_thread::sleep_until(launched + 26s);
  const std::string notRinging = "zuno: no alarm rings in " + folder_ + "\n";
  const auto deadline = Clock::now() + 90s;
  Ran stop;
  int asked = 0;
  do {
    stop = Ask("--stop-alarm", AskEnv());
    ++asked;
    ASSERT_TRUE(stop.exited) << "zuno --stop-alarm did not end; the clock said:\n" << ReadFile(log_);
    ASSERT_EQ(stop.exitCode, 0) << stop.err;
    if (stop.err != notRinging) break;
    std::this_thread::sleep_for(500ms);
  } while (Clock::now() < deadline);
  ASSERT_EQ(stop.err, "") << "the alarm did not ring, or was not stopped, in " << asked
                          << " requests; the clock said:\n"
                          << ReadFile(log_);

  // Stopped: the clock says so, and speaks no more.
  const Ran again = Ask("--stop-alarm", AskEnv());
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err, notRinging);
  std::this_thread::sleep_for(3s);
  const auto rec = pulse_->StopRecording();
  std::int64_t lastSound = -1;
  for (std::size_t i = 0; i < rec.size(); ++i)
    if (std::fabs(rec[i]) > 1e-3f) lastSound = std::int64_t(i);
  ASSERT_GE(lastSound, 0) << "the alarm was never heard";
  const std::int64_t quiet = std::int64_t(rec.size()) - 1 - lastSound;
  EXPECT_GE(quiet, 2 * kRate) << "sound " << 1000.0 * double(quiet) / kRate
                              << " ms before the recording's end: the alarm rings on";
}

// The wall clock a process under libfaketime reads: the real one moved by
// the offset (whole seconds) in the file FAKETIME_TIMESTAMP_FILE names.
class FakeWallClock {
 public:
  explicit FakeWallClock(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }
  // From real time `real` (s since 1970) on, the process reads local
  // 2026-03-10 hh:mm:ss (in this process's zone, which it shares).
  void Read(std::time_t real, int hour, int minute, int second) const {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    const long long offset = static_cast<long long>(std::mktime(&t)) - static_cast<long long>(real);
    std::ofstream(file_, std::ios::trunc) << (offset < 0 ? "" : "+") << offset << "\n";
  }

 private:
  std::string file_;
};

// A clock stopped (SIGSTOP) at 06:59:50 and continued at 07:02:50: its
// 07:00 alarm went by with no tick, and it rings as soon as the clock runs
// again. The monotonic clock stays real; the wall clock moves on while the
// clock is stopped, as it does for a process stopped that long.
TEST_F(RemoteTest, AnAlarmThatWentByWhileTheClockWasStoppedRingsWhenItContinues) {
  if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
  const std::string faketime = FakeTimeLib();
  if (faketime.empty()) GTEST_SKIP() << "libfaketime is needed (Debian: faketime)";
  ASSERT_NO_FATAL_FAILURE(WriteAlarmSettings("07:00"));
  const FakeWallClock wall(dir_.File("faketime.rc"));
  wall.Read(std::time(nullptr), 6, 55, 0);  // however long the start takes, long before the alarm
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
  ASSERT_NO_FATAL_FAILURE(StartClock(ClockEnv({asan, "LD_PRELOAD=" + faketime, "FAKETIME_TIMESTAMP_FILE=" + wall.file(),
                                                 "FAKETIME_CACHE_DURATION=1", "FAKETIME_DONT_FAKE_MONOTONIC=1"})));

  // Running, and ticking, from 06:59:40 (the clock reads the file anew within
  // its cache's second) up to 06:59:50, where it stops.
  const std::time_t runFrom = std::time(nullptr) + 1;
  wall.Read(runFrom, 6, 59, 40);
  std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(runFrom + 10));
  ASSERT_EQ(::kill(clock_, SIGSTOP), 0);
  std::string error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  const auto recording = Clock::now();
  // Past the cache's second, the wall clock reads 07:02:50 when it continues.
  const std::time_t continueAt = std::time(nullptr) + 3;
  wall.Read(continueAt, 7, 2, 50);
  std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(continueAt));
  ASSERT_EQ(::kill(clock_, SIGCONT), 0);
  const auto continued = Clock::now();
  std::this_thread::sleep_for(6s);
  const auto rec = pulse_->StopRecording();

  std::int64_t firstSound = -1;
  for (std::size_t i = 0; i < rec.size() && firstSound < 0; ++i)
    if (std::fabs(rec[i]) > 1e-3f) firstSound = std::int64_t(i);
  ASSERT_GE(firstSound, 0) << "the alarm was not heard; the clock said:\n" << ReadFile(log_);
  const double soundAfterContinueMs =
      1000.0 * double(firstSound) / kRate -
      double(std::chrono::duration_cast<std::chrono::milliseconds>(continued - recording).count());
  EXPECT_GE(soundAfterContinueMs, -100) << "sound while the clock was stopped";
  // It starts within 2 s of continuing; its first ring follows a second later.
  EXPECT_LE(soundAfterContinueMs, 3000) << "the alarm was first heard " << soundAfterContinueMs
                                        << " ms after the clock continued";
}

}  // namespace
}  // namespace zuno::e2e

// The real zuno binary, started at a chosen wall time under libfaketime with
// the demo English voice and interval "15min", on a recorded null sink: the
// announcement of 08:15 is heard once, whole, and nothing follows it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clip_locator.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"
#include "harness.h"
#include "pulse_fixture.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

const char* const kFakeTimeLibs[] = {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                     "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                     "/usr/lib/faketime/libfaketime.so.1"};

std::string FakeTimeLib() {
  for (const char* p : kFakeTimeLibs)
    if (std::filesystem::exists(p)) return p;
  return "";
}

const std::string kSettings =
    "*ClockType\r\nDigital\r\n*TimeInterval\r\n15min\r\n*EngloNEn\r\nEnglish\r\n"
    "*Language\r\nEnglish\r\n*AlrmoN\r\noFF\r\n*AlmTim\r\n07:00\r\n";

int ClipRate(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return 0;
  sf_close(f);
  return info.samplerate;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The real clock, started in `folder` under libfaketime with the wall time
// `faketime` (as libfaketime reads FAKETIME), its output in `log`; the
// monotonic clock stays real, and `extraEnv` is added. Killed with this
// process.
pid_t LaunchFaked(const std::string& faketime, const std::string& folder, const std::string& log,
                  const std::vector<std::string>& extraEnv = {}) {
  // A sanitizer build must accept a library preloaded ahead of its runtime.
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    if (kv.rfind("ASAN_OPTIONS=", 0) == 0) {
      asan += ":" + kv.substr(13);
      continue;
    }
    if (kv.rfind("QT_QPA_PLATFORM=", 0) == 0 || kv.rfind("LD_PRELOAD=", 0) == 0) continue;
    env.push_back(kv);
  }
  env.push_back(asan);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("LD_PRELOAD=" + FakeTimeLib());
  env.push_back("FAKETIME=" + faketime);
  for (const auto& kv : extraEnv) env.push_back(kv);
  env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  std::vector<char*> envp;
  for (auto& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);
  std::string binary = ZUNO_BINARY;
  char* argv[] = {binary.data(), nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  return pid;
}

// The clips the speech rules choose for 08:15 with kSettings, as files of `dir`.
std::vector<std::string> ClipsAt0815(const zuno::test::TempDir& dir) {
  zuno::test::Harness h;
  h.StartWith(kSettings);
  h.clock.SetTime(8, 15, 0);
  h.frm.cmdNowTime.click();
  std::vector<std::string> clips;
  for (std::string p : h.player.opened) {
    std::replace(p.begin(), p.end(), '\\', '/');
    clips.push_back(dir.File(p));
  }
  return clips;
}

// Started at the wall time `at` (as "2026-03-10 08:14:50").
pid_t LaunchAt(const std::string& at, const std::string& folder, const std::string& log) {
  return LaunchFaked("@" + at, folder, log);
}

TEST(IntervalHeard, FifteenMinutesAt0815IsHeardOnce) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
    GTEST_SKIP() << "no X display (scripts/test.sh runs the tests on a private Xvfb display)";
  const std::string faketime = FakeTimeLib();
  if (faketime.empty()) GTEST_SKIP() << "libfaketime is needed (Debian: faketime)";
  zuno::test::TempDir dir;
  ASSERT_EQ(std::system(("\"" ZUNO_VOICE_TOOL "\" make \"" + (dir.File("English")) +
                         "\" --type En --lang en >/dev/null 2>&1")
                            .c_str()),
            0);
  std::ofstream(dir.File("zuno01.ini"), std::ios::binary) << kSettings;

  // The clips the clock's speech rules choose for 08:15 with these settings.
  const std::vector<std::string> expected = ClipsAt0815(dir);
  ASSERT_FALSE(expected.empty());
  std::vector<std::vector<float>> clips;
  for (const auto& p : expected) {
    ASSERT_TRUE(std::filesystem::exists(p)) << p;
    clips.push_back(zuno::testkit::DecodeAll(p));
  }

  std::string error;
  auto pulse = zuno::testkit::PulseFixture::Start(&error, ClipRate(expected[0]));
  ASSERT_NE(pulse, nullptr) << error;
  ASSERT_TRUE(pulse->StartRecording(&error)) << error;

  // Started at 08:14:50 on the wall clock, which then runs at its own pace.
  const std::string log = dir.File("zuno.log");
  const pid_t pid = LaunchAt("2026-03-10 08:14:50", dir.Path().string(), log);
  ASSERT_GE(pid, 0);
  // The clock's playback streams, seen by polling the server: the
  // announcement's opens after 08:15:00 and closes when its output idles;
  // a repeat within the minute would open another. Watched to 08:15:14 or
  // so, and longer if a loaded machine starts or speaks late.
  const auto started = std::chrono::steady_clock::now();
  int streamsOpened = 0;
  bool open = false, exited = false;
  int status = 0;
  while (true) {
    std::this_thread::sleep_for(100ms);
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    bool ok = true;
    const bool now = !pulse->Pactl({"list", "short", "sink-inputs"}, &ok).empty();
    if (ok && now && !open) ++streamsOpened;
    if (ok) open = now;
    const auto waited = std::chrono::steady_clock::now() - started;
    if (waited > 90s) break;  // never heard: the checks below say so
    if (waited > 24s && streamsOpened > 0 && !open) break;
  }
  ::kill(pid, SIGKILL);
  if (!exited) ::waitpid(pid, nullptr, 0);
  ASSERT_FALSE(exited) << "zuno ended early:\n" << ReadFile(log);
  EXPECT_EQ(streamsOpened, 1) << "playback streams the clock opened";
  const auto rec = pulse->StopRecording();

  std::vector<const std::vector<float>*> refs;
  for (const auto& c : clips) refs.push_back(&c);
  // The first clip where sound begins; each next one right behind the one
  // before (the voice's clips may open with a few ms of near silence).
  const int rate = pulse->rate();
  std::vector<zuno::testkit::ClipMatch> found;
  for (const auto* clip : refs) {
    found.push_back(found.empty() ? zuno::testkit::FindClip(rec, *clip, rate, 0)
                                  : zuno::testkit::SearchClip(rec, *clip, rate, found.back().end - rate / 100,
                                                              found.back().end + rate * 3 / 10));
    ASSERT_TRUE(found.back().found()) << expected[found.size() - 1] << " not heard; zuno said:\n"
                                      << ReadFile(log);
  }
  for (std::size_t k = 0; k < found.size(); ++k)
    EXPECT_TRUE(found[k].complete()) << expected[k] << ": whole " << found[k].whole << ", tail " << found[k].tail;
  std::int64_t lastSound = -1;
  for (std::int64_t i = found.back().end; i < static_cast<std::int64_t>(rec.size()); ++i)
    if (std::fabs(rec[i]) > 1e-3f) lastSound = i;
  EXPECT_EQ(lastSound, -1) << "sound " << 1000.0 * (lastSound - found.back().end) / pulse->rate()
                           << " ms after the announcement: heard again";
  // And nothing before it either.
  for (std::int64_t i = 0; i < found.front().start; ++i)
    ASSERT_LE(std::fabs(rec[i]), 1e-3f) << "sound before the announcement";
}

// Quiet hours 22:00-07:00 and interval "15min" on the real clock, started
// just before each minute of a night under libfaketime: whether a playback
// stream opens around that minute. The alarm at 06:30 rings in them.
struct NightCase {
  const char* name;
  const char* startAt;  // ten seconds before the minute
  bool alarm;           // at 06:30
  bool heard;
};

class QuietNightTest : public ::testing::TestWithParam<NightCase> {};

TEST_P(QuietNightTest, OnlyTheAnnouncementsOutsideTheQuietHoursAreHeard) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
    GTEST_SKIP() << "no X display (scripts/test.sh runs the tests on a private Xvfb display)";
  if (FakeTimeLib().empty()) GTEST_SKIP() << "libfaketime is needed (Debian: faketime)";
  const NightCase& c = GetParam();
  zuno::test::TempDir dir;
  ASSERT_EQ(std::system(("\"" ZUNO_VOICE_TOOL "\" make \"" + dir.File("English") +
                         "\" --type En --lang en >/dev/null 2>&1")
                            .c_str()),
            0);
  std::ofstream(dir.File("zuno01.ini"), std::ios::binary)
      << "*ClockType\r\nDigital\r\n*TimeInterval\r\n15min\r\n*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n"
      << "*AlrmoN\r\n" << (c.alarm ? "oN" : "oFF") << "\r\n*AlmTim\r\n06:30\r\n*QuietHours\r\n22:00-07:00\r\n";
  std::string error;
  auto pulse = zuno::testkit::PulseFixture::Start(&error, ClipRate(dir.File("English/oclock.wav")));
  ASSERT_NE(pulse, nullptr) << error;
  const std::string log = dir.File("zuno.log");
  const pid_t pid = LaunchAt(c.startAt, dir.Path().string(), log);
  ASSERT_GE(pid, 0);
  // To the minute and 10 s past it; a stream ends the wait at once.
  const auto started = std::chrono::steady_clock::now();
  bool heard = false, exited = false;
  while (!heard && std::chrono::steady_clock::now() - started < 20s) {
    std::this_thread::sleep_for(100ms);
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      exited = true;
      break;
    }
    bool ok = true;
    heard = !pulse->Pactl({"list", "short", "sink-inputs"}, &ok).empty() && ok;
  }
  ::kill(pid, SIGKILL);
  if (!exited) ::waitpid(pid, nullptr, 0);
  ASSERT_FALSE(exited) << "zuno ended early:\n" << ReadFile(log);
  EXPECT_EQ(heard, c.heard) << ReadFile(log);
}

INSTANTIATE_TEST_SUITE_P(
    Night, QuietNightTest,
    ::testing::Values(NightCase{"At2145", "2026-03-10 21:44:50", false, true},
                      NightCase{"At2200", "2026-03-10 21:59:50", false, false},
                      NightCase{"At0645", "2026-03-11 06:44:50", false, false},
                      NightCase{"AlarmAt0630", "2026-03-11 06:29:50", true, true},
                      NightCase{"At0700", "2026-03-11 06:59:50", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The announcement of 08:15 on the real clock, with a 1.5 s chime before it
// or none: its stream is open at least half a second before the minute, a
// chime ends on the minute and the first word follows it at once. The
// clock's wall clock is the real one moved on by whole seconds, so its
// 08:15:00 is a known instant of this process's clocks.
class AheadOfTheMinuteTest : public ::testing::TestWithParam<bool> {};

TEST_P(AheadOfTheMinuteTest, TheStreamIsOpenAheadAndAChimeEndsOnTheMinute) {
  const bool withChime = GetParam();
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
    GTEST_SKIP() << "no X display (scripts/test.sh runs the tests on a private Xvfb display)";
  if (FakeTimeLib().empty()) GTEST_SKIP() << "libfaketime is needed (Debian: faketime)";
  zuno::test::TempDir dir;
  ASSERT_EQ(std::system(("\"" ZUNO_VOICE_TOOL "\" make \"" + dir.File("English") +
                         "\" --type En --lang en >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string settings = kSettings + (withChime ? "*ChimeClip\r\nsounds/chime.wav\r\n" : "");
  std::ofstream(dir.File("zuno01.ini"), std::ios::binary) << settings;
  const std::vector<std::string> expected = ClipsAt0815(dir);
  ASSERT_FALSE(expected.empty());
  const int rate = ClipRate(expected[0]);
  std::filesystem::create_directory(dir.File("sounds"));
  ASSERT_TRUE(zuno::testkit::WriteClip(dir.File("sounds/chime.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1,
                                       zuno::testkit::NoiseBurst(77, rate * 3 / 2, 1)));
  const auto chime = zuno::testkit::DecodeAll(dir.File("sounds/chime.wav"));
  const auto firstWord = zuno::testkit::DecodeAll(expected[0]);

  std::string error;
  auto pulse = zuno::testkit::PulseFixture::Start(&error, rate);
  ASSERT_NE(pulse, nullptr) << error;
  ASSERT_TRUE(pulse->StartRecording(&error)) << error;

  // The clock's 08:15:00 (UTC) falls on a whole second of the real clock,
  // 12 s from now.
  using namespace std::chrono;
  const std::int64_t quarter = sys_days{year{2026} / 3 / 10}.time_since_epoch().count() * 86400LL + 8 * 3600 + 15 * 60;
  const std::int64_t realThen = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + 12;
  const auto minuteAt = steady_clock::now() + (system_clock::time_point(seconds(realThen)) - system_clock::now());
  const std::string log = dir.File("zuno.log");
  const pid_t pid = LaunchFaked((quarter >= realThen ? "+" : "") + std::to_string(quarter - realThen),
                                dir.Path().string(), log, {"TZ=UTC"});
  ASSERT_GE(pid, 0);
  std::optional<steady_clock::time_point> streamSeen;
  bool exited = false;
  while (steady_clock::now() < minuteAt + 6s) {
    std::this_thread::sleep_for(20ms);
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      exited = true;
      break;
    }
    bool ok = true;
    if (!streamSeen && !pulse->Pactl({"list", "short", "sink-inputs"}, &ok).empty() && ok)
      streamSeen = steady_clock::now();
  }
  ::kill(pid, SIGKILL);
  if (!exited) ::waitpid(pid, nullptr, 0);
  ASSERT_FALSE(exited) << "zuno ended early:\n" << ReadFile(log);
  const auto rec = pulse->StopRecording();
  const auto ms = [](steady_clock::duration d) { return duration<double, std::milli>(d).count(); };

  ASSERT_TRUE(streamSeen) << "no stream opened; zuno said:\n" << ReadFile(log);
  std::printf("stream open %.0f ms before the minute\n", ms(minuteAt - *streamSeen));
  EXPECT_GE(ms(minuteAt - *streamSeen), 500) << "the stream was open only that long before the minute";
  if (!withChime) {
    const zuno::testkit::ClipMatch word = zuno::testkit::FindClip(rec, firstWord, rate, 0);
    ASSERT_TRUE(word.found()) << expected[0] << " not heard; zuno said:\n" << ReadFile(log);
    EXPECT_TRUE(word.complete()) << "whole " << word.whole << ", tail " << word.tail;
    return;
  }
  const zuno::testkit::ClipMatch heardChime = zuno::testkit::FindClip(rec, chime, rate, 0);
  ASSERT_TRUE(heardChime.found()) << "no chime heard; zuno said:\n" << ReadFile(log);
  EXPECT_TRUE(heardChime.complete()) << "whole " << heardChime.whole << ", tail " << heardChime.tail;
  const double chimeEnd = ms(pulse->ReachedAt(static_cast<std::size_t>(heardChime.end)) - minuteAt);
  const zuno::testkit::ClipMatch word =
      zuno::testkit::SearchClip(rec, firstWord, rate, heardChime.end - rate / 100, heardChime.end + rate / 2);
  ASSERT_TRUE(word.found()) << expected[0] << " not heard after the chime; zuno said:\n" << ReadFile(log);
  const double wordAfter = 1000.0 * static_cast<double>(word.start - heardChime.end) / rate;
  std::printf("chime ends %.1f ms from the minute; the first word %.1f ms after it\n", chimeEnd, wordAfter);
  EXPECT_LT(std::abs(chimeEnd), 20.0);
  EXPECT_GE(wordAfter, 0.0);
  EXPECT_LE(wordAfter, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Announcements, AheadOfTheMinuteTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Chime" : "NoChime"); });

}  // namespace

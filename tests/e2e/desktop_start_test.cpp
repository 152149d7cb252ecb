// The installed clock started as its menu entry starts it, by a user who
// never ran it: an empty home, the entry's Exec line, a private sound
// server whose null sink is recorded. The window comes up, Enter speaks the
// time with the English voice the first start put into the user's folder,
// and starting it again brings no second window.

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <thread>

#include "fixtures/clip_writer.h"
#include "temp_dir.h"
#include "launched_program.h"
#include "pulse_fixture.h"
#include "voice/rule_clips.h"

namespace zuno::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous: the sanitizer build starts Qt slowly on a loaded machine.
constexpr auto kWindowTimeout = seconds(30);

// The Exec line of an installed desktop entry, split into words (ours has
// no quoting and no field codes).
std::vector<std::string> ExecLine(const fs::path& entry) {
  std::istringstream in(ReadFile(entry.string()));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Exec=", 0) != 0) continue;
    std::istringstream words(line.substr(5));
    std::vector<std::string> argv;
    for (std::string w; words >> w;) argv.push_back(w);
    return argv;
  }
  return {};
}

// Whether top-level window `a` is stacked above `b`: the root lists its
// children from the top down.
bool StackedAbove(const std::string& a, const std::string& b) {
  std::istringstream tree(Capture("xwininfo -root -children 2>/dev/null"));
  int at = -1, bt = -1, i = 0;
  for (std::string line; std::getline(tree, line); ++i) {
    std::istringstream fields(line);
    std::string id;
    fields >> id;
    if (id == a) at = i;
    if (id == b) bt = i;
  }
  return at >= 0 && bt >= 0 && at < bt;
}

// The samples of `s` that are not silent, in order.
std::vector<float> Sounding(const std::vector<float>& s) {
  std::vector<float> out;
  std::copy_if(s.begin(), s.end(), std::back_inserter(out), [](float v) { return v != 0.0f; });
  return out;
}

// The 15-minute announcement of the starter settings must not mix with
// what Enter says.
void WaitClearOfAQuarterHour() {
  for (;;) {
    const QTime t = QTime::currentTime();
    const int intoQuarter = (t.minute() % 15) * 60 + t.second();
    if (intoQuarter >= 3 && intoQuarter < 15 * 60 - 20) return;
    std::this_thread::sleep_for(seconds(1));
  }
}

class DesktopStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
    for (const char* tool : {"xwininfo", "xprop", "xdotool"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is needed (bash scripts/setup-deps.sh test)";
    const QDate today = QDate::currentDate();
    if (today.month() == 1 && today.day() == 23) GTEST_SKIP() << "the birthday box comes first";

    // A display of its own: the Enter it types must reach its own window,
    // which another test's clock would take the focus from.
    std::string error;
    ASSERT_TRUE(display_.Start(dir_.Path().string(), &error)) << error;
    ::setenv("DISPLAY", display_.name().c_str(), 1);

    // Installed as the README says, under the user's own ~/.local, where the
    // program's data and the user's clock folder are side by side.
    home_ = dir_.File("home");
    prefix_ = home_ + "/.local";
    const std::string install = "'" ZUNO_CMAKE "' --install '" ZUNO_BUILD_DIR "' --prefix '" +
                                prefix_ + "' >'" + (dir_.File("install.log")) + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir_.File("install.log"));
    runtime_ = dir_.File("run");
    fs::create_directory(runtime_);
    ::chmod(runtime_.c_str(), 0700);

    // The sink runs at the English starter voice's rate, so it passes the
    // clips through unresampled and they can be compared sample for sample.
    int rate = 0;
    for (const auto& clip : fs::directory_iterator(fs::path(prefix_) / "share/zuno-data/voices/English"))
      if ((rate = testkit::ClipRate(clip.path().string())) > 0) break;
    ASSERT_GT(rate, 0) << "no playable English starter clip";
    pulse_ = testkit::PulseFixture::Start(&error, rate);
    ASSERT_NE(pulse_, nullptr) << error;
  }

  void TearDown() override {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // What a session gives a program started from its menu: a home, a runtime
  // folder, the sound server; nothing of this test's own settings.
  std::vector<std::string> SessionEnvironment() const {
    return Environment({"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                        "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "PULSE_SERVER", "PATH"},
                       {"HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_, "QT_QPA_PLATFORM=xcb",
                        "PULSE_SERVER=" + pulse_->server(),
                        "PATH=" + prefix_ + "/bin:/usr/bin:/bin"});
  }

  // Starts the menu entry's Exec line from the home folder, as a session does.
  pid_t StartFromMenu(const std::string& log) {
    std::vector<std::string> argv = ExecLine(prefix_ + "/share/applications/zuno.desktop");
    if (argv.empty()) {
      ADD_FAILURE() << "the installed desktop entry has no Exec line";
      return -1;
    }
    if (argv[0].find('/') == std::string::npos) argv[0] = prefix_ + "/bin/" + argv[0];
    const pid_t pid = Launch(argv, SessionEnvironment(), home_, log);
    if (pid > 0) pids_.push_back(pid);
    return pid;
  }

  std::string WaitForWindow(pid_t pid, const std::string& startDay, const std::string& log) {
    const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "zuno exited before its window appeared (status " << status << "):\n"
                      << ReadFile(log);
        return "";
      }
      for (const auto& t : {startDay, DateCaption(QDate::currentDate())})
        if (const auto ids = FindWindows(pid, t); !ids.empty()) return ids.front();
      std::this_thread::sleep_for(milliseconds(100));
    }
    ADD_FAILURE() << "no window within " << kWindowTimeout.count() << " s; zuno said:\n"
                  << ReadFile(log);
    return "";
  }

  // Waits until the sound server has a playback stream, or has none.
  bool WaitForPlayback(bool open, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      bool ok = false;
      const std::string streams = pulse_->Pactl({"list", "short", "sink-inputs"}, &ok);
      if (ok && streams.empty() != open) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  zuno::test::TempDir dir_;
  PrivateDisplay display_;  // gone after the clocks, which TearDown kills
  std::string prefix_, home_, runtime_;
  std::unique_ptr<testkit::PulseFixture> pulse_;
  std::vector<pid_t> pids_;
};

TEST_F(DesktopStartTest, FirstStartSpeaksOnEnterAndASecondStartOnlyRaisesIt) {
  WaitClearOfAQuarterHour();
  const std::string startDay = DateCaption(QDate::currentDate());
  const std::string log = dir_.File("zuno.log");
  const pid_t clock = StartFromMenu(log);
  ASSERT_GT(clock, 0);
  const std::string window = WaitForWindow(clock, startDay, log);
  ASSERT_FALSE(window.empty());

  // The first start filled the user's folder from the installed set.
  const fs::path folder = fs::path(home_) / ".local/share/zuno";
  EXPECT_EQ(ReadFile(folder / "zuno01.ini"), ReadFile(prefix_ + "/share/zuno-data/starter/zuno01.ini"));
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"English", "German", "Italian", "Japanese", "zuno01.ini"}))
      << "the user's folder holds only what the first start copied";
  for (const char* voice : {"English", "Japanese", "German", "Italian"}) {
    const fs::path installed = fs::path(prefix_) / "share/zuno-data/voices" / voice;
    int clips = 0;
    for (const auto& clip : fs::directory_iterator(installed)) {
      ++clips;
      EXPECT_EQ(ReadFile(folder / voice / clip.path().filename()), ReadFile(clip.path()))
          << voice << "/" << clip.path().filename();
    }
    EXPECT_GT(clips, 20) << voice;
  }

  // Enter, typed into the clock's window.
  std::string error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " >/dev/null 2>&1").c_str()), 0);
  std::this_thread::sleep_for(milliseconds(300));
  const QTime pressed = QTime::currentTime();
  ASSERT_EQ(std::system("xdotool key Return"), 0);

  // The clips of the time it was then, or a minute later if the minute
  // turned on the way.
  std::vector<std::vector<std::string>> candidates;
  for (int later : {0, 60}) {
    const QTime t = pressed.addSecs(later);
    candidates.push_back(voice::SpokenClips("En", t.hour(), t.minute()));
  }
  // The clock's playback stream opens for the utterance and closes a little
  // after its last clip: by then everything it said has been recorded.
  EXPECT_TRUE(WaitForPlayback(true, seconds(20))) << "Enter opened no playback stream\n"
                                                  << ReadFile(log);
  EXPECT_TRUE(WaitForPlayback(false, seconds(30))) << "the playback stream stayed open";
  const auto rec = pulse_->StopRecording();

  // What was heard, sample for sample, is the clips of the time and nothing
  // else. Silence is left out on both sides: where the clips join, and
  // whether the stream ran dry on a loaded machine, is the player's own
  // tests' business.
  const std::vector<float> heard = Sounding(rec);
  bool spoken = false;
  std::string tried;
  for (const auto& names : candidates) {
    std::vector<float> want;
    for (const auto& name : names) {
      const auto clip = Sounding(testkit::DecodeAll((folder / "English" / name).string()));
      EXPECT_FALSE(clip.empty()) << name;
      want.insert(want.end(), clip.begin(), clip.end());
    }
    const auto differ = std::mismatch(want.begin(), want.end(), heard.begin(), heard.end(),
                                      [](float a, float b) { return std::fabs(a - b) <= 1e-6f; });
    tried += "\n ";
    for (const auto& n : names) tried += " " + n;
    tried += ": " + std::to_string(want.size()) + " sounding samples, the first " +
             std::to_string(differ.first - want.begin()) + " heard";
    if (want.size() == heard.size() && differ.first == want.end()) {
      spoken = true;
      break;
    }
  }
  EXPECT_TRUE(spoken) << "Enter did not speak the time in English; heard " << heard.size()
                      << " sounding samples; the clips of" << tried << "\n" << ReadFile(log);

  // A clock on another folder runs beside it, its window over the first.
  const std::string otherLog = dir_.File("other.log");
  const std::string otherFolder = dir_.File("other");
  fs::create_directory(otherFolder);
  const pid_t other = Launch({prefix_ + "/bin/zuno", "--folder", otherFolder}, SessionEnvironment(),
                             home_, otherLog);
  ASSERT_GT(other, 0);
  pids_.push_back(other);
  const std::string otherWindow = WaitForWindow(other, startDay, otherLog);
  ASSERT_FALSE(otherWindow.empty());
  const bool otherOnTop = StackedAbove(otherWindow, window);

  // A second start from the menu: no second window, exit 0, the clock runs
  // on and is brought over the other.
  const std::string secondLog = dir_.File("second.log");
  const pid_t second = StartFromMenu(secondLog);
  ASSERT_GT(second, 0);
  int status = 0;
  ASSERT_TRUE(WaitExit(second, &status, seconds(30))) << ReadFile(secondLog);
  pids_.pop_back();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << ReadFile(secondLog);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(secondLog);
  EXPECT_EQ(::waitpid(clock, &status, WNOHANG), 0) << "the first clock ended";
  const std::string today = DateCaption(QDate::currentDate());
  std::size_t windows = FindWindows(clock, today).size();
  if (today != startDay) windows += FindWindows(clock, startDay).size();
  EXPECT_EQ(windows, 1u) << "the first clock should still show its one window";
  EXPECT_TRUE(otherOnTop) << "the newer window should have been on top before";
  EXPECT_TRUE(StackedAbove(window, otherWindow)) << "the second start did not raise the clock";
  EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0) << "the clock on the other folder ended";
  for (const std::string& said : {ReadFile(log), ReadFile(secondLog), ReadFile(otherLog)}) {
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace zuno::e2e

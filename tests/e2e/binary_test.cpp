// The real zuno binary on the X display the test run provides: it starts in
// an empty directory, its window appears titled with today's date caption,
// and it ends on SIGTERM or SIGKILL without dumping core.

#include <QDate>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "temp_dir.h"
#include "launched_program.h"

namespace {

using namespace zuno::e2e;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous: the sanitizer build starts Qt slowly on a loaded machine.
constexpr auto kWindowTimeout = seconds(30);
constexpr auto kExitTimeout = seconds(10);

class BinaryTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
      GTEST_SKIP() << "no X display (scripts/test.sh runs the tests on a private Xvfb display)";
    if (!HaveTool("xwininfo") || !HaveTool("xprop"))
      GTEST_SKIP() << "xwininfo and xprop are needed (Debian: x11-utils)";
    // On 23 January a greeting box comes before the window.
    const QDate today = QDate::currentDate();
    if (today.month() == 1 && today.day() == 23) GTEST_SKIP() << "the birthday box comes first";
  }

  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the binary in the temp dir, with no settings file and no sound
  // server, so nothing but the bare clock runs.
  void Launch() {
    log_ = dir_.File("zuno.log");
    pid_ = zuno::e2e::Launch({ZUNO_BINARY},
                       zuno::e2e::Environment({"QT_QPA_PLATFORM", "PULSE_SERVER"},
                                        {"QT_QPA_PLATFORM=xcb", "PULSE_SERVER=unix:" + dir_.File("no-server")}),
                       dir_.Path().string(), log_);
  }

  // Waits for the window; fails early if the program exits first. Midnight
  // may pass while it starts: the caption of the day it started or of today
  // will do.
  std::string WaitForWindow(const std::string& startDay) {
    const auto deadline = Clock::now() + kWindowTimeout;
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        ADD_FAILURE() << "zuno exited before its window appeared (status " << status << "):\n"
                      << ReadFile(log_);
        return "";
      }
      for (const auto& t : {startDay, DateCaption(QDate::currentDate())})
        if (const auto ids = FindWindows(pid_, t); !ids.empty()) return ids.front();
      std::this_thread::sleep_for(milliseconds(100));
    }
    ADD_FAILURE() << "no window titled \"" << startDay << "\" within "
                  << kWindowTimeout.count() << " s; windows:\n"
                  << Capture("xwininfo -root -tree 2>&1") << "\nzuno said:\n"
                  << ReadFile(log_);
    return "";
  }

  bool WaitExit(int* status) {
    if (!zuno::e2e::WaitExit(pid_, status, kExitTimeout)) return false;
    pid_ = -1;
    return true;
  }

  zuno::test::TempDir dir_;
  std::string log_;
  pid_t pid_ = -1;
};

TEST_P(BinaryTest, WindowShowsTheDateCaptionAndTheSignalEndsItWithoutCore) {
  const int signal = GetParam();
  const std::string startDay = DateCaption(QDate::currentDate());
  Launch();
  ASSERT_GT(pid_, 0);
  const std::string id = WaitForWindow(startDay);
  ASSERT_FALSE(id.empty());

  ASSERT_EQ(::kill(pid_, signal), 0);
  int status = 0;
  ASSERT_TRUE(WaitExit(&status)) << "zuno did not end within " << kExitTimeout.count()
                                 << " s of signal " << signal;
  EXPECT_FALSE(WIFSIGNALED(status) && WCOREDUMP(status)) << "core dumped";
  // Ended by the signal itself, or by exiting normally on it; never by a
  // crash (abort, segfault) on the way out.
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), signal);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(signal, SIGTERM) << "SIGKILL cannot be caught";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const std::string said = ReadFile(log_);
  EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
  EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, BinaryTest, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigkill");
                         });

}  // namespace

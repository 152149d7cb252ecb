// The real zuno binary on the X display the test run provides: it starts in
// an empty directory, its window appears titled with today's date caption,
// and it ends on SIGTERM or SIGKILL without dumping core.

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous: the sanitizer build starts Qt slowly on a loaded machine.
constexpr auto kWindowTimeout = seconds(30);
constexpr auto kExitTimeout = seconds(10);

// The caption the clock gives its window: "mmmm dd(Www)", month in the
// user's language, weekday tags as the clock has always spelled them.
std::string DateCaption(const QDate& d) {
  static const char* const kTags[] = {"(Mon)", "(Tue)", "(Wed)", "(Thr)",
                                      "(Fri)", "(Sat)", "(Sun)"};
  char day[8];
  std::snprintf(day, sizeof day, "%02d", d.day());
  return QLocale::system().monthName(d.month(), QLocale::LongFormat).toStdString() + " " + day +
         kTags[d.dayOfWeek() - 1];
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The top-level window of `pid` titled `title` and mapped, or "" if none yet.
std::string FindWindow(pid_t pid, const std::string& title) {
  std::istringstream tree(Capture("xwininfo -root -tree 2>/dev/null"));
  const std::string quoted = "\"" + title + "\"";
  std::string line;
  while (std::getline(tree, line)) {
    if (line.find(quoted) == std::string::npos) continue;
    std::istringstream fields(line);
    std::string id;
    fields >> id;
    // Several test runs share the display: make sure it is ours.
    const std::string owner = Capture("xprop -id " + id + " _NET_WM_PID 2>/dev/null");
    if (owner.find("= " + std::to_string(pid)) == std::string::npos) continue;
    if (Capture("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") == std::string::npos)
      continue;
    return id;
  }
  return "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BinaryTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
      GTEST_SKIP() << "no X display (scripts/test.sh runs the tests under xvfb-run)";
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
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string kv = *e;
      if (kv.rfind("QT_QPA_PLATFORM=", 0) == 0 || kv.rfind("PULSE_SERVER=", 0) == 0) continue;
      env.push_back(kv);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("PULSE_SERVER=unix:" + dir_ / "no-server");
    std::vector<char*> envp;
    for (auto& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    std::string binary = ZUNO_BINARY;
    char* argv[] = {binary.data(), nullptr};
    log_ = dir_ / "zuno.log";
    const std::string cwd = dir_.path();

    const pid_t parent = ::getpid();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no window behind
      if (::getppid() != parent) ::_exit(127);
      const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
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
        if (std::string id = FindWindow(pid_, t); !id.empty()) return id;
      std::this_thread::sleep_for(milliseconds(100));
    }
    ADD_FAILURE() << "no window titled \"" << startDay << "\" within "
                  << kWindowTimeout.count() << " s; windows:\n"
                  << Capture("xwininfo -root -tree 2>&1") << "\nzuno said:\n"
                  << ReadFile(log_);
    return "";
  }

  bool WaitExit(int* status) {
    const auto deadline = Clock::now() + kExitTimeout;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  zuno::testkit::TempDir dir_;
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

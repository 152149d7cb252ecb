/*
 * Checks how a second start that asks for speech or for an alarm stop turns a running clock's
 * answer into an exit code and a stderr message. The clock is played by a FolderLock acquired on
 * the test's thread with a handler that returns a fixed answer, while AskTheClock runs on a second
 * thread. The handler needs the event loop to turn, so the fixture turns it until the asker is
 * done. Without an acquired lock the same calls take the path for a folder where no clock runs.
 */
#include "launch/remote.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <climits>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "launch/folder_lock.h"
#include "launch/requests.h"
#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;

struct Asked {
  // Starts at a value that no test expects, so an exit code never filled in cannot pass for
  // success.
  int exitCode = -1;
  std::string said;  // on stderr
  int spokeHere = 0;
};

// `zuno --speak` or `--stop-alarm` started in the clock's folder, on a
// thread of its own while this one turns the event loop for the clock.
class RemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    // Set before a test makes its first FolderLock, so the lock and the asker both see the
    // temporary runtime folder.
    qputenv("XDG_RUNTIME_DIR", runtime_.Path().c_str());
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    // AskTheClock is given no folder, so the working directory is what ties it to the lock on
    // Folder().
    ASSERT_EQ(::chdir(folder_.Path().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(savedCwd_.c_str()), 0);
    qputenv("XDG_RUNTIME_DIR", saved_);
  }
  QString Folder() const { return QString::fromStdString(folder_.Path().string()); }
  // Taken from a lock that is never acquired, so expected messages spell the folder as FolderLock
  // does.
  std::string Name() const { return FolderLock(Folder()).folder().toStdString(); }

  Asked Ask(Action action, bool canSpeakHere = true, int timeoutMs = 10000) {
    Asked asked;
    std::ostringstream err;
    std::promise<int> exited;
    auto done = exited.get_future();
    std::thread start([&] {
      exited.set_value(AskTheClock(
          action,
          [&] {
            ++asked.spokeHere;
            return canSpeakHere;
          },
          err, timeoutMs));
    });
    // Outlasts the asker's own timeout by 5 s: with the default 10000 ms the loop gives up after
    // 15 s.
    const QDeadlineTimer deadline(timeoutMs + 5000);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The thread writes spokeHere and err without a lock, so both are read only after the join.
    start.join();
    asked.exitCode = done.get();
    asked.said = err.str();
    return asked;
  }

  QByteArray saved_;
  std::string savedCwd_;
  test::TempDir runtime_, folder_;
};

// A running clock that gives this answer to every request it knows.
struct Clock {
  const char* name;
  Action action;
  const char* answer;
  int exitCode;
  const char* says;  // after "zuno: ", with DIR for the folder; "" for nothing
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Clock's namespace.
void PrintTo(const Clock& c, std::ostream* os) { *os << c.name; }

class RunningClockTest : public RemoteTest, public ::testing::WithParamInterface<Clock> {};

TEST_P(RunningClockTest, TheAnswerBecomesTheExitAndTheMessage) {
  const Clock& c = GetParam();
  FolderLock clock(Folder());
  std::string got;
  ASSERT_TRUE(clock.Acquire([&](std::string_view asked) {
    got = asked;
    return std::string(c.answer);
  }));
  const Asked a = Ask(c.action);
  EXPECT_EQ(got, c.action == Action::Speak ? request::kSpeak : request::kStopAlarm);
  EXPECT_EQ(a.exitCode, c.exitCode);
  std::string says = c.says;
  // The parameters are built before the temporary folder exists, so its name replaces the three
  // letters of DIR only here.
  if (const auto at = says.find("DIR"); at != std::string::npos) says.replace(at, 3, Name());
  EXPECT_EQ(a.said, says.empty() ? "" : "zuno: " + says + "\n");
  EXPECT_EQ(a.spokeHere, 0) << "spoke itself although a clock runs";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunningClockTest,
    ::testing::Values(Clock{"Spoken", Action::Speak, "spoken", 0, ""},
                      Clock{"Busy", Action::Speak, "busy", 1, "the clock in DIR cannot speak now"},
                      Clock{"Stopped", Action::StopAlarm, "stopped", 0, ""},
                      Clock{"NotRinging", Action::StopAlarm, "not-ringing", 0, "no alarm rings in DIR"},
                      Clock{"SomethingElse", Action::Speak, "maybe", 1, "the clock in DIR answered \"maybe\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteTest, WithNoClockTheTimeIsSpokenHere) {
  const Asked a = Ask(Action::Speak);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.said, "");
  EXPECT_EQ(a.spokeHere, 1);
}

TEST_F(RemoteTest, WithNoClockATimeThatCannotBeSpokenHereFails) {
  const Asked a = Ask(Action::Speak, false);
  EXPECT_EQ(a.exitCode, 1);
  EXPECT_EQ(a.said, "zuno: cannot speak the time in " + Name() + "\n");
}

TEST_F(RemoteTest, WithNoClockNoAlarmIsStopped) {
  const Asked a = Ask(Action::StopAlarm);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.said, "zuno: no clock runs in " + Name() + "\n");
  EXPECT_EQ(a.spokeHere, 0);
}

TEST_F(RemoteTest, AClockThatDoesNotAnswerFails) {
  FolderLock clock(Folder());
  ASSERT_TRUE(clock.Acquire([](std::string_view) { return std::string(request::kSpoken); }));
  // Asked from this thread, so the event loop does not turn: a clock that hangs.
  std::ostringstream err;
  int spokeHere = 0;
  // Called directly because Ask would turn the event loop and let the handler answer; the 300 ms
  // timeout has to end the wait.
  const int exitCode = AskTheClock(
      Action::Speak,
      [&] {
        ++spokeHere;
        return true;
      },
      err, 300);
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(err.str(), "zuno: the clock in " + Name() + " does not answer\n");
  // A held lock rules out speaking here, even when its clock stays silent.
  EXPECT_EQ(spokeHere, 0);
}

}  // namespace
}  // namespace zuno::launch

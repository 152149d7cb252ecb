/*
 * Checks RawTerminal against a real pseudo-terminal: the terminal's mode is read on the slave side
 * while keys are written to the master side. Two small predicates tell single-key mode from the
 * normal line mode by the ICANON and ECHO flags. The stop-signal case needs a session of its own,
 * so it runs in a forked child that reports through its exit status, one code for each check.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "voice/record/raw_terminal.h"

namespace zuno::voice::test {
namespace {

bool SingleKeys(int fd) {
  termios t{};
  return ::tcgetattr(fd, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0;
}

bool AsItWas(int fd) {
  termios t{};
  return ::tcgetattr(fd, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

// In a child of its own session, where no shell can stop it: Ctrl-Z puts
// the terminal back, is then dropped by the kernel, and the next key read
// sets single keys again. Exit status 0 when all went so.
int CtrlZWhereNothingCanStop() {
  // A freshly forked child leads no process group, so setsid can succeed. Its new group is
  // orphaned, and the kernel drops the default stop of SIGTSTP there. Codes 10 and 11 mean the
  // setup failed, not a check.
  if (::setsid() < 0) return 10;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 11;
  {
    RawTerminal keys(slave);
    if (!SingleKeys(slave)) return 1;
    ::raise(SIGTSTP);  // as Ctrl-Z sends it
    if (!AsItWas(slave)) return 2;
    if (keys.Next(0) != kNoKey) return 3;
    if (!SingleKeys(slave)) return 4;
  }
  return AsItWas(slave) ? 0 : 5;
}

TEST(RawTerminal, ACtrlZThatCannotStopTheProgramLeavesSingleKeys) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
  // test process.
  if (pid == 0) ::_exit(CtrlZWhereNothingCanStop());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not single keys, 2: not put back for the stop, 3: a key came, "
                                       "4: single keys not set again, 5: not put back at the end";
}

TEST(RawTerminal, KeysComeOneByOneWithoutEnter) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    RawTerminal keys(slave);
    EXPECT_EQ(keys.Next(0), kNoKey);
    ASSERT_EQ(::write(master, "k\r", 2), 2);
    EXPECT_EQ(keys.Next(1000), 'k');
    EXPECT_EQ(keys.Next(1000), kEnter);
    ASSERT_EQ(::write(master, "\x1b[A", 3), 3);
    EXPECT_EQ(keys.Next(1000), 27) << "an arrow is one key";
    ASSERT_EQ(::write(master, "q\x04", 2), 2);
    EXPECT_EQ(keys.Next(1000), 'q');
    EXPECT_EQ(keys.Next(1000), kEndOfInput) << "Ctrl-D";
    ASSERT_EQ(::write(master, "kkk", 3), 3);
    ASSERT_EQ(keys.Next(1000), 'k');
    keys.Discard();
    EXPECT_EQ(keys.Next(0), kNoKey) << "typed ahead, forgotten";
  }
  EXPECT_TRUE(AsItWas(slave));
  ::close(slave);
  ::close(master);
}

TEST(RawTerminal, NoTerminalIsRefused) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_THROW(RawTerminal{fds[0]}, std::exception);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace zuno::voice::test

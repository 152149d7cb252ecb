#include "launch/folder_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLockFile>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launch/requests.h"
#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;
namespace request = launch::request;

// The running clock answers from the event loop, so a later start is run
// on its own thread while this one turns the loop.
template <class Start>
auto WhileTheLoopTurns(Start start, int timeoutMs) {
  std::promise<decltype(start())> result;
  auto done = result.get_future();
  std::thread later([&] { result.set_value(start()); });
  const QDeadlineTimer deadline(timeoutMs + 5000);
  while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  later.join();
  return done.get();
}

bool RaiseFromAnotherStart(const QString& folder, int timeoutMs) {
  return WhileTheLoopTurns(
      [&] {
        FolderLock lock(folder);
        if (lock.Acquire(nullptr)) return false;  // no clock seemed to run
        return lock.RaiseRunningClock(timeoutMs);
      },
      timeoutMs);
}

// As `zuno --speak` asks: without trying to be the clock itself.
Answer AskFromAnotherStart(const QString& folder, const std::string& asked, int timeoutMs) {
  return WhileTheLoopTurns([&] { return FolderLock(folder).Ask(asked, timeoutMs); }, timeoutMs);
}

// A clock that only comes to the front, counting how often.
FolderLock::Handler Raises(int* raised) {
  return [raised](std::string_view asked) -> std::string {
    if (asked != request::kRaise) return {};
    ++*raised;
    return std::string(request::kRaised);
  };
}

// A connection to the clock's socket made by hand, for peers that do not
// behave as a later start does.
int Connect(const QString& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray path = socketPath.toLocal8Bit();
  if (std::size_t(path.size()) >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// What a peer receives until the clock closes its connection, while this
// thread turns the event loop; `closed` stays false if it is still open
// at the deadline. `endError` gets how it was closed: 0 for an orderly
// end, ECONNRESET when the clock left bytes of the peer's unread.
std::string ReceiveUntilClosed(int fd, int timeoutMs, bool* closed, int* endError = nullptr) {
  std::string got;
  *closed = false;
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[64];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      *closed = true;
      if (endError != nullptr) *endError = n < 0 ? errno : 0;
      break;
    }
    got.append(buf, std::size_t(n));
  }
  return got;
}

// If the clock blocked on a peer, no raise could finish and the test would
// hang; ending the peers' side after a while turns that into a failure.
class HangUpLater {
 public:
  HangUpLater(std::vector<int> fds, std::chrono::seconds after)
      : thread_([this, fds = std::move(fds), after] {
          std::unique_lock lock(mutex_);
          if (wake_.wait_for(lock, after, [this] { return done_; })) return;
          for (int fd : fds) ::shutdown(fd, SHUT_RDWR);
        }) {}
  ~HangUpLater() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runtime folder of the test's own: no other run sees these locks.
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.Path().c_str());
    fs::create_directories(a_.Path() / "clock");
    fs::create_directories(b_.Path() / "clock");
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }
  QString A() const { return QString::fromStdString((a_.Path() / "clock").string()); }
  QString B() const { return QString::fromStdString((b_.Path() / "clock").string()); }

  QByteArray saved_;
  test::TempDir runtime_, a_, b_;
};

TEST_F(FolderLockTest, ALaterStartOnTheSameFolderRaisesTheRunningClock) {
  FolderLock first(A());
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
  EXPECT_EQ(raised, 1);
  // Every later start is answered, not only the first.
  EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
  EXPECT_EQ(raised, 2);
}

TEST_F(FolderLockTest, TheSameFolderByAnotherNameIsTheSameFolder) {
  fs::create_symlink(a_.Path() / "clock", b_.Path() / "link");
  FolderLock first(A());
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  const QString viaLink = QString::fromStdString((b_.Path() / "link").string());
  EXPECT_TRUE(RaiseFromAnotherStart(viaLink + "/", 5000));
  EXPECT_TRUE(RaiseFromAnotherStart(A() + "/../clock", 5000));
  EXPECT_EQ(raised, 2);
}

TEST_F(FolderLockTest, ClocksOnDifferentFoldersRunSideBySide) {
  FolderLock first(A()), second(B());
  EXPECT_TRUE(first.Acquire(nullptr));
  EXPECT_TRUE(second.Acquire(nullptr));
  EXPECT_NE(first.socketPath(), second.socketPath());
}

TEST_F(FolderLockTest, TheFolderIsFreeAgainWhenItsClockEnds) {
  {
    FolderLock first(A());
    ASSERT_TRUE(first.Acquire(nullptr));
  }
  FolderLock next(A());
  EXPECT_TRUE(next.Acquire(nullptr));
}

TEST_F(FolderLockTest, ARequestReachesTheClockAndItsAnswerComesBack) {
  FolderLock first(A());
  std::vector<std::string> asked;
  ASSERT_TRUE(first.Acquire([&](std::string_view request) -> std::string {
    asked.emplace_back(request);
    if (request == request::kSpeak) return std::string(request::kSpoken);
    if (request == request::kStopAlarm) return std::string(request::kNotRinging);
    return {};
  }));
  const Answer spoken = AskFromAnotherStart(A(), std::string(request::kSpeak), 5000);
  EXPECT_EQ(spoken.outcome, Outcome::Answered);
  EXPECT_EQ(spoken.text, request::kSpoken);
  const Answer stopped = AskFromAnotherStart(A(), std::string(request::kStopAlarm), 5000);
  EXPECT_EQ(stopped.outcome, Outcome::Answered);
  EXPECT_EQ(stopped.text, request::kNotRinging);
  EXPECT_EQ(asked, (std::vector<std::string>{"speak", "stop-alarm"}));
}

// Older and newer clocks and starts meet on these bytes.
TEST_F(FolderLockTest, RaiseIsTheLineItAlwaysWas) {
  FolderLock first(A());
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  const int fd = Connect(first.socketPath());
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::send(fd, "raise\n", 6, MSG_NOSIGNAL), 6);
  bool closed = false;
  EXPECT_EQ(ReceiveUntilClosed(fd, 10000, &closed), "raised\n");
  EXPECT_TRUE(closed);
  ::close(fd);
  EXPECT_EQ(raised, 1);
}

TEST_F(FolderLockTest, OnlyTheFirstLineOfAConnectionIsARequest) {
  FolderLock first(A());
  std::vector<std::string> asked;
  ASSERT_TRUE(first.Acquire([&](std::string_view request) {
    asked.emplace_back(request);
    return std::string(request == request::kSpeak ? request::kSpoken : request::kRaised);
  }));
  const int fd = Connect(first.socketPath());
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::send(fd, "speak\nraise\n", 12, MSG_NOSIGNAL), 12);
  bool closed = false;
  int endError = 0;
  EXPECT_EQ(ReceiveUntilClosed(fd, 10000, &closed, &endError), "spoken\n");
  EXPECT_TRUE(closed);
  // The second line was never taken off the socket.
  EXPECT_EQ(endError, ECONNRESET) << std::strerror(endError);
  ::close(fd);
  EXPECT_EQ(asked, std::vector<std::string>{"speak"});
}

TEST_F(FolderLockTest, WithNobodyHoldingTheFolderThereIsNoClock) {
  FolderLock later(A());
  const Answer a = later.Ask(request::kSpeak, 5000);
  EXPECT_EQ(a.outcome, Outcome::NoClock);
  // Looking left nothing behind: a clock may take the folder.
  EXPECT_FALSE(fs::exists(later.lockPath().toStdString()));
  FolderLock next(A());
  EXPECT_TRUE(next.Acquire(nullptr));
}

// A later start asking the folder's clock to speak, from a thread of its
// own, joined however the test ends.
struct WaitingAsk {
  explicit WaitingAsk(const QString& folder)
      : later([this, folder] { answered.set_value(FolderLock(folder).Ask(request::kSpeak, 20000)); }) {}
  std::promise<Answer> answered;
  std::future<Answer> done = answered.get_future();
  std::jthread later;
};

// The lock and the socket as a clock has them between taking its lock and
// listening: the lock held here, the socket made by hand later on.
TEST_F(FolderLockTest, AClockThatHoldsItsLockButListensLateIsWaitedFor) {
  const FolderLock names(A());
  QLockFile held(names.lockPath());
  ASSERT_TRUE(held.tryLock(0));

  WaitingAsk ask(A());
  // The later start finds no socket for a while.
  EXPECT_EQ(ask.done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray path = names.socketPath().toLocal8Bit();
  ASSERT_LT(std::size_t(path.size()), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(listener, 4), 0);
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the later start gave up";
  const int fd = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  std::string got;
  char c = 0;
  while (got.size() < 16 && ::recv(fd, &c, 1, 0) == 1) {
    got += c;
    if (c == '\n') break;
  }
  EXPECT_EQ(got, "speak\n");
  ASSERT_EQ(::send(fd, "spoken\n", 7, MSG_NOSIGNAL), 7);
  ask.later.join();
  ::close(fd);
  ::close(listener);
  ::unlink(path.constData());
  const Answer a = ask.done.get();
  EXPECT_EQ(a.outcome, Outcome::Answered);
  EXPECT_EQ(a.text, request::kSpoken);
}

TEST_F(FolderLockTest, AClockThatEndsBeforeItListensLeavesNoClock) {
  const FolderLock names(A());
  QLockFile held(names.lockPath());
  ASSERT_TRUE(held.tryLock(0));
  WaitingAsk ask(A());
  EXPECT_EQ(ask.done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  held.unlock();
  ask.later.join();
  EXPECT_EQ(ask.done.get().outcome, Outcome::NoClock);
}

// An older clock closes the connection on a request it does not know.
TEST_F(FolderLockTest, AClockThatDoesNotKnowARequestIsNotAskedForever) {
  FolderLock first(A());
  int raised = 0, hungUp = 0;
  const FolderLock::Handler raises = Raises(&raised);
  ASSERT_TRUE(first.Acquire([&](std::string_view asked) {
    std::string answer = raises(asked);
    if (answer.empty()) ++hungUp;
    return answer;
  }));
  const Answer a = AskFromAnotherStart(A(), std::string(request::kSpeak), 20000);
  EXPECT_EQ(a.outcome, Outcome::NoAnswer);
  EXPECT_GE(hungUp, 1);
  // Asked a few times (it may only have been crowded), not until the deadline.
  EXPECT_LT(hungUp, 10);
  EXPECT_EQ(raised, 0);
}

TEST_F(FolderLockTest, AClockThatDoesNotAnswerIsReportedInTime) {
  FolderLock first(A());
  ASSERT_TRUE(first.Acquire(nullptr));
  // Nothing turns the event loop here, as with a clock that hangs.
  FolderLock later(A());
  ASSERT_FALSE(later.Acquire(nullptr));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(later.RaiseRunningClock(300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(FolderLockTest, AClockThatWasKilledDoesNotStopTheNextOne) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string folder = A().toStdString();
  char* args[] = {const_cast<char*>(ZUNO_LOCK_HOLDER), const_cast<char*>(folder.c_str()), nullptr};
  pid_t holder = -1;
  const int spawned = ::posix_spawn(&holder, ZUNO_LOCK_HOLDER, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ASSERT_EQ(spawned, 0);

  // Ready once it prints where it listens.
  std::string listening;
  pollfd p{out[0], POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') listening += c;
  ::close(out[0]);
  FolderLock later(A());
  EXPECT_EQ(listening, later.socketPath().toStdString());
  ASSERT_FALSE(later.Acquire(nullptr));
  EXPECT_TRUE(later.RaiseRunningClock(5000)) << "the clock in the other process did not answer";
  const Answer spoken = later.Ask(request::kSpeak, 5000);
  EXPECT_EQ(spoken.outcome, Outcome::Answered);
  EXPECT_EQ(spoken.text, request::kSpoken);

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The killed clock left its socket file behind.
  ASSERT_TRUE(fs::exists(fs::symlink_status(later.socketPath().toStdString())));

  FolderLock next(A());
  int raised = 0;
  ASSERT_TRUE(next.Acquire(Raises(&raised)));
  EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
  EXPECT_EQ(raised, 1);
}

// Longer than any request, with and without the end of the line.
const std::string kTooLongLineText = std::string(200, 'r') + "\n";
const char* const kTooLongLine = kTooLongLineText.c_str();
const std::string kLongRunText(100, 'r');
const char* const kLongRun = kLongRunText.c_str();

// Connections that are no later start: none may hold up the clock, each is
// closed unanswered.
struct UselessPeer {
  const char* name;
  const char* sends;  // nullptr: hangs up at once
  int count;
};

void PrintTo(const UselessPeer& peer, std::ostream* os) { *os << peer.name; }

class UselessPeerTest : public FolderLockTest, public ::testing::WithParamInterface<UselessPeer> {};

TEST_P(UselessPeerTest, DoesNotHoldUpALaterStart) {
  const UselessPeer& peer = GetParam();
  FolderLock first(A());
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));

  std::vector<int> fds;
  for (int i = 0; i < peer.count; ++i) {
    const int fd = Connect(first.socketPath());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    if (!peer.sends) {
      ::close(fd);
      continue;
    }
    const std::size_t n = std::strlen(peer.sends);
    ASSERT_EQ(::send(fd, peer.sends, n, MSG_NOSIGNAL), ssize_t(n));
    fds.push_back(fd);
  }
  {
    // The peers wait in the backlog ahead of the later start: the clock
    // meets them first, while the later start's time runs.
    HangUpLater guard(fds, std::chrono::seconds(15));
    EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
    EXPECT_EQ(raised, 1);
    for (int fd : fds) {
      bool closed = false;
      EXPECT_EQ(ReceiveUntilClosed(fd, 10000, &closed), "");
      EXPECT_TRUE(closed) << "the clock kept the connection open";
    }
  }
  for (int fd : fds) ::close(fd);
  EXPECT_EQ(raised, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, UselessPeerTest,
    ::testing::Values(UselessPeer{"Silent", "", 1}, UselessPeer{"HalfARequest", "rai", 1},
                      UselessPeer{"SomethingElse", "hello\n", 1},
                      UselessPeer{"TheRequestWithoutItsEnd", "raise", 1},
                      UselessPeer{"ARequestRunOn", "raisewindows\n", 1},
                      UselessPeer{"HangsUpAtOnce", nullptr, 1}, UselessPeer{"ManySilent", "", 40},
                      UselessPeer{"AnUnknownRequest", "dance\n", 1},
                      UselessPeer{"ARequestWithAnotherEnd", "raise\r\n", 1},
                      UselessPeer{"ATooLongLine", kTooLongLine, 1},
                      UselessPeer{"ALongLineWithoutItsEnd", kLongRun, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The socket's address has room for 107 bytes of path.
struct RuntimePath {
  const char* name;
  int socketPathLength;
  bool guarded;
};

void PrintTo(const RuntimePath& path, std::ostream* os) { *os << path.name; }

class RuntimePathTest : public FolderLockTest, public ::testing::WithParamInterface<RuntimePath> {};

TEST_P(RuntimePathTest, ALongRuntimeFolderEitherWorksOrLeavesClocksUnguarded) {
  const RuntimePath& want = GetParam();
  const int shortest = int(FolderLock(A()).socketPath().toLocal8Bit().size());
  const int pad = want.socketPathLength - shortest - 1;
  if (pad < 1 || pad > 255) GTEST_SKIP() << "the temporary folder's path is too long for this case";
  const fs::path runtime = runtime_.Path() / std::string(std::size_t(pad), 'r');
  fs::create_directory(runtime);
  qputenv("XDG_RUNTIME_DIR", runtime.c_str());

  FolderLock first(A());
  ASSERT_EQ(first.socketPath().toLocal8Bit().size(), want.socketPathLength);
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  if (want.guarded) {
    EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
    EXPECT_EQ(raised, 1);
    return;
  }
  // Both run, and nothing is left behind that would stop a later clock.
  FolderLock second(A());
  EXPECT_TRUE(second.Acquire(nullptr));
  EXPECT_TRUE(fs::is_empty(runtime));
  // A later start asking anyway gives up at once rather than at its deadline.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(second.RaiseRunningClock(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(raised, 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RuntimePathTest,
                         ::testing::Values(RuntimePath{"Longest", 107, true},
                                           RuntimePath{"OneTooLong", 108, false},
                                           RuntimePath{"FarTooLong", 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno::launch

#include "launch/folder_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLockFile>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launch/one_clock.h"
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

// Sets or unsets an environment variable until the end of the scope.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), was_(qgetenv(name)) {}
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, was_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray was_;
};

// What FolderLock warns of meanwhile.
class Warnings {
 public:
  Warnings() {
    said_ = &lines_;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg) said_->push_back(text.toStdString());
    });
  }
  ~Warnings() {
    qInstallMessageHandler(previous_);
    said_ = nullptr;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static inline std::vector<std::string>* said_ = nullptr;
  std::vector<std::string> lines_;
  QtMessageHandler previous_ = nullptr;
};

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runtime folder of the test's own: no other run sees these locks.
    qputenv("XDG_RUNTIME_DIR", runtime_.Path().c_str());
    // And a temporary folder, for the clocks that go without one.
    qputenv("TMPDIR", tmp_.Path().c_str());
    fs::create_directories(a_.Path() / "clock");
    fs::create_directories(b_.Path() / "clock");
  }
  QString A() const { return QString::fromStdString((a_.Path() / "clock").string()); }
  QString B() const { return QString::fromStdString((b_.Path() / "clock").string()); }
  // Where clocks go without a runtime folder.
  fs::path Private() const { return tmp_.Path() / ("zuno-" + std::to_string(::getuid())); }
  static fs::path Parent(const QString& path) { return fs::path(path.toStdString()).parent_path(); }

  // Declared first: what the tests set is undone after the folders are gone.
  ScopedEnv savedRuntime_{"XDG_RUNTIME_DIR"}, savedTmp_{"TMPDIR"};
  test::TempDir runtime_, tmp_, a_, b_;
};

// folder_lock_holder (the arguments after its name) in a process of its
// own, killed at the end of the test if it still runs.
class Holder {
 public:
  explicit Holder(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> strings{ZUNO_LOCK_HOLDER};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, ZUNO_LOCK_HOLDER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Ready once it prints where it listens.
    pollfd p{out[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&p, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
    ::close(out[0]);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The socket path once it holds the folder; or "skip: " and why.
  const std::string& firstLine() const { return firstLine_; }
  // Waits for its end and returns how it ended.
  int Wait() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  std::string firstLine_;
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

TEST_F(FolderLockTest, TwoClocksOnAFolderAndOnALinkToItAreOne) {
  fs::create_symlink(a_.Path() / "clock", b_.Path() / "link");
  FolderLock first(A()), second(QString::fromStdString((b_.Path() / "link").string()));
  EXPECT_TRUE(first.Acquire(nullptr));
  EXPECT_FALSE(second.Acquire(nullptr));
  EXPECT_EQ(first.socketPath(), second.socketPath());
}

// The clock keeps its folder when the folder is renamed under it.
TEST_F(FolderLockTest, AFolderMovedWhileItsClockRunsIsStillItsFolder) {
  FolderLock first(A());
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  fs::rename(a_.Path() / "clock", a_.Path() / "moved");
  const QString moved = QString::fromStdString((a_.Path() / "moved").string());
  EXPECT_FALSE(FolderLock(moved).Acquire(nullptr));
  EXPECT_TRUE(RaiseFromAnotherStart(moved, 5000));
  EXPECT_EQ(raised, 1);
}

// A bind mount shows the folder under another canonical path. The clock
// that holds it that way runs in a process of its own, where the mount is.
TEST_F(FolderLockTest, AFolderSeenThroughABindMountIsTheSameFolder) {
  fs::create_directories(b_.Path() / "bound");
  const std::string bound = (b_.Path() / "bound").string();
  Holder holder({"--bind", A().toStdString(), bound});
  ASSERT_TRUE(holder.started());
  if (holder.firstLine().rfind("skip: ", 0) == 0) {
    holder.Wait();
    GTEST_SKIP() << holder.firstLine().substr(6);
  }
  FolderLock later(A());
  EXPECT_EQ(holder.firstLine(), later.socketPath().toStdString());
  EXPECT_FALSE(later.Acquire(nullptr)) << "a second clock would run on the folder";
  EXPECT_TRUE(later.RaiseRunningClock(5000)) << "the clock behind the bind mount did not answer";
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
  Holder holder({A().toStdString()});
  ASSERT_TRUE(holder.started());
  FolderLock later(A());
  EXPECT_EQ(holder.firstLine(), later.socketPath().toStdString());
  ASSERT_FALSE(later.Acquire(nullptr));
  EXPECT_TRUE(later.RaiseRunningClock(5000)) << "the clock in the other process did not answer";
  const Answer spoken = later.Ask(request::kSpeak, 5000);
  EXPECT_EQ(spoken.outcome, Outcome::Answered);
  EXPECT_EQ(spoken.text, request::kSpoken);

  ASSERT_EQ(::kill(holder.pid(), SIGKILL), 0);
  ASSERT_TRUE(WIFSIGNALED(holder.Wait()));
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
  bool inRuntimeFolder;  // else in the user's private one
};

void PrintTo(const RuntimePath& path, std::ostream* os) { *os << path.name; }

class RuntimePathTest : public FolderLockTest, public ::testing::WithParamInterface<RuntimePath> {};

TEST_P(RuntimePathTest, ALongRuntimeFolderStillGivesTheFolderOneClock) {
  const RuntimePath& want = GetParam();
  const int shortest = int(FolderLock(A()).socketPath().toLocal8Bit().size());
  const int pad = want.socketPathLength - shortest - 1;
  if (pad < 1 || pad > 255) GTEST_SKIP() << "the temporary folder's path is too long for this case";
  const fs::path runtime = runtime_.Path() / std::string(std::size_t(pad), 'r');
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  qputenv("XDG_RUNTIME_DIR", runtime.c_str());

  FolderLock first(A());
  EXPECT_EQ(Parent(first.socketPath()), want.inRuntimeFolder ? runtime : Private());
  EXPECT_LT(first.socketPath().toLocal8Bit().size(), qsizetype(sizeof(sockaddr_un::sun_path)));
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  EXPECT_FALSE(FolderLock(A()).Acquire(nullptr));
  EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(fs::is_empty(runtime), !want.inRuntimeFolder);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RuntimePathTest,
                         ::testing::Values(RuntimePath{"Longest", 107, true},
                                           RuntimePath{"OneTooLong", 108, false},
                                           RuntimePath{"FarTooLong", 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A runtime folder no clock can use, as the environment gives it.
struct UnusableRuntime {
  const char* name;
  // Sets XDG_RUNTIME_DIR (or not), given a scratch folder of the test's.
  void (*arrange)(const fs::path& scratch);
};

void PrintTo(const UnusableRuntime& r, std::ostream* os) { *os << r.name; }

const UnusableRuntime kUnusableRuntimes[] = {
    {"Unset", [](const fs::path&) { qunsetenv("XDG_RUNTIME_DIR"); }},
    {"Empty", [](const fs::path&) { qputenv("XDG_RUNTIME_DIR", ""); }},
    {"Missing", [](const fs::path& d) { qputenv("XDG_RUNTIME_DIR", (d / "gone").c_str()); }},
    {"NotAFolder",
     [](const fs::path& d) {
       std::ofstream(d / "file") << "x";
       qputenv("XDG_RUNTIME_DIR", (d / "file").c_str());
     }},
    {"Relative", [](const fs::path&) { qputenv("XDG_RUNTIME_DIR", "run"); }},
    {"OpenToEveryone",
     [](const fs::path& d) {
       fs::create_directory(d / "open");
       fs::permissions(d / "open", fs::perms::all, fs::perm_options::replace);
       qputenv("XDG_RUNTIME_DIR", (d / "open").c_str());
     }},
};

class UnusableRuntimeTest : public FolderLockTest, public ::testing::WithParamInterface<UnusableRuntime> {};

TEST_P(UnusableRuntimeTest, TheUsersPrivateFolderHoldsTheOneLock) {
  GetParam().arrange(runtime_.Path());
  FolderLock first(A());
  EXPECT_EQ(Parent(first.lockPath()), Private());
  EXPECT_EQ(Parent(first.socketPath()), Private());
  int raised = 0;
  ASSERT_TRUE(first.Acquire(Raises(&raised)));
  EXPECT_FALSE(FolderLock(A()).Acquire(nullptr)) << "a second clock would run on the folder";
  EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
  EXPECT_EQ(raised, 1);
  // Made for the user alone.
  struct stat st {};
  ASSERT_EQ(::lstat(Private().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Runtimes, UnusableRuntimeTest, ::testing::ValuesIn(kUnusableRuntimes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderLockTest, APrivateFolderMadeWithATightUmaskIsStillUsable) {
  qunsetenv("XDG_RUNTIME_DIR");
  const mode_t was = ::umask(0277);
  FolderLock first(A());
  ::umask(was);
  EXPECT_EQ(Parent(first.lockPath()), Private());
  ASSERT_TRUE(first.Acquire(nullptr));
  EXPECT_FALSE(FolderLock(A()).Acquire(nullptr));
}

// What lies where the private folder would be, when it is not one the
// user alone controls.
struct UnsafePrivate {
  const char* name;
  // Puts it at `at`, given a scratch folder; false to skip, with why.
  bool (*arrange)(const fs::path& at, const fs::path& scratch, std::string* why);
};

void PrintTo(const UnsafePrivate& u, std::ostream* os) { *os << u.name; }

const UnsafePrivate kUnsafePrivates[] = {
    {"ALinkToTheUsersOwnFolder",
     [](const fs::path& at, const fs::path& scratch, std::string*) {
       fs::create_directory(scratch / "elsewhere");
       fs::permissions(scratch / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
       fs::create_directory_symlink(scratch / "elsewhere", at);
       return true;
     }},
    {"AnotherUsersFolder",
     [](const fs::path& at, const fs::path&, std::string* why) {
       fs::create_directory(at);
       fs::permissions(at, fs::perms::owner_all, fs::perm_options::replace);
       const uid_t other = ::getuid() == 0 ? 65534 : 0;
       if (::chown(at.c_str(), other, ::getgid()) == 0) return true;
       *why = "only root can give a folder to another user here";
       return false;
     }},
    {"OpenToOthers",
     [](const fs::path& at, const fs::path&, std::string*) {
       fs::create_directory(at);
       fs::permissions(at, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec,
                       fs::perm_options::replace);
       return true;
     }},
    {"AFile",
     [](const fs::path& at, const fs::path&, std::string*) {
       std::ofstream(at) << "x";
       return true;
     }},
};

class UnsafePrivateTest : public FolderLockTest, public ::testing::WithParamInterface<UnsafePrivate> {};

// Nowhere safe for a lock: the clock runs, unguarded, and says so.
TEST_P(UnsafePrivateTest, IsNotUsedAndClocksRunUnguarded) {
  qunsetenv("XDG_RUNTIME_DIR");
  std::string why;
  if (!GetParam().arrange(Private(), runtime_.Path(), &why)) GTEST_SKIP() << why;
  Warnings warnings;
  FolderLock first(A()), second(A());
  EXPECT_EQ(first.lockPath(), "");
  EXPECT_EQ(first.socketPath(), "");
  EXPECT_TRUE(first.Acquire(nullptr));
  EXPECT_TRUE(second.Acquire(nullptr));
  ASSERT_EQ(warnings.lines().size(), 2u);
  EXPECT_NE(warnings.lines()[0].find(Private().string()), std::string::npos) << warnings.lines()[0];
  EXPECT_NE(warnings.lines()[0].find("will not be stopped"), std::string::npos) << warnings.lines()[0];
  // Nothing was made in it, through it or in its place.
  if (fs::is_directory(runtime_.Path() / "elsewhere")) {
    EXPECT_TRUE(fs::is_empty(runtime_.Path() / "elsewhere"));
  }
  if (fs::is_directory(fs::symlink_status(Private()))) {
    EXPECT_TRUE(fs::is_empty(Private()));
  }
  // A start that asks finds no clock and speaks itself, at once.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FolderLock(A()).Ask(request::kSpeak, 10000).outcome, Outcome::NoClock);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnsafePrivateTest, ::testing::ValuesIn(kUnsafePrivates),
                         [](const auto& info) { return std::string(info.param.name); });

// A runtime folder too long for a socket address, and a temporary folder
// too long for one as well: nowhere for the lock, so clocks run unguarded.
TEST_F(FolderLockTest, WithNoShortEnoughPlaceClocksRunUnguarded) {
  const fs::path runtime = runtime_.Path() / std::string(120, 'r');
  const fs::path tmp = tmp_.Path() / std::string(120, 't');
  fs::create_directory(runtime);
  fs::create_directory(tmp);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  qputenv("XDG_RUNTIME_DIR", runtime.c_str());
  qputenv("TMPDIR", tmp.c_str());
  Warnings warnings;
  FolderLock first(A()), second(A());
  EXPECT_TRUE(first.Acquire(nullptr));
  EXPECT_TRUE(second.Acquire(nullptr));
  EXPECT_EQ(warnings.lines().size(), 2u);
  // Nothing is left behind that would stop a later clock.
  EXPECT_TRUE(fs::is_empty(runtime));
  EXPECT_TRUE(fs::is_empty(tmp));
  // A later start asking anyway gives up at once rather than at its deadline.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(second.RaiseRunningClock(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A start on a folder: what TakeTheFolder decides, by what holds the folder.
TEST_F(FolderLockTest, AStartTakesAFreeFolderAndOtherwiseEndsAsTheRunningClockAnswers) {
  struct Case {
    const char* what;
    bool held;
    FolderLock::Handler holder;  // how the running clock answers a raise
    std::optional<int> exitCode;
    bool saysSo;  // a line on the error stream
  };
  int raised = 0;
  const Case cases[] = {
      {"no clock", false, nullptr, std::nullopt, false},
      {"a clock that comes forward", true, Raises(&raised), 0, false},
      {"a clock that does not answer", true, [](std::string_view) { return std::string(); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderLock first(A());
    if (c.held) {
      ASSERT_TRUE(first.Acquire(c.holder));
    }
    const int raisedBefore = raised;
    std::ostringstream err;
    FolderLock later(A());
    int laterRaised = 0;
    // A start that finds the folder held asks from a thread of its own, as
    // its clock answers from this thread's event loop.
    const std::optional<int> code =
        c.held ? WhileTheLoopTurns([&] { return TakeTheFolder(later, Raises(&laterRaised), err, 5000); }, 5000)
               : TakeTheFolder(later, Raises(&laterRaised), err, 5000);
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(!err.str().empty(), c.saysSo) << err.str();
    if (c.saysSo) {
      EXPECT_NE(err.str().find(A().toStdString()), std::string::npos) << err.str();
    }
    if (c.holder && c.exitCode == 0) {
      EXPECT_EQ(raised, raisedBefore + 1);
    }
    // A start that took the folder is its clock: the next start reaches it.
    if (!code) {
      EXPECT_TRUE(RaiseFromAnotherStart(A(), 5000));
      EXPECT_EQ(laterRaised, 1);
    } else {
      EXPECT_EQ(laterRaised, 0);
    }
  }
}

}  // namespace
}  // namespace zuno::launch

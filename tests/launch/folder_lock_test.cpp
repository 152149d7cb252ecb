#include "launch/folder_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;

// The running clock answers from the event loop, so a later start is run
// on its own thread while this one turns the loop.
bool RaiseFromAnotherStart(const QString& folder, int timeoutMs) {
  std::promise<bool> answered;
  auto done = answered.get_future();
  std::thread later([&] {
    FolderLock lock(folder);
    if (lock.Acquire(nullptr)) {
      answered.set_value(false);  // no clock seemed to run
      return;
    }
    answered.set_value(lock.RaiseRunningClock(timeoutMs));
  });
  const QDeadlineTimer deadline(timeoutMs + 5000);
  while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  later.join();
  return done.get();
}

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
  ASSERT_TRUE(first.Acquire([&] { ++raised; }));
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
  ASSERT_TRUE(first.Acquire([&] { ++raised; }));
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

}  // namespace
}  // namespace zuno::launch

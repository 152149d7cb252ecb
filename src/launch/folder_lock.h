#pragma once
// One clock per folder. The first clock started on a folder holds a lock
// file and listens on a local socket, both named after the folder's
// canonical path in the user's runtime folder; a later start on the same
// folder finds the lock taken and asks the running clock, over the socket,
// to come to the front.

#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

namespace zuno::launch {

class FolderLock {
 public:
  // Needs a QCoreApplication. `folder` is made canonical here.
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when this process now is the folder's clock (or no lock can be
  // made at all); it then answers later starts by calling `onRaise`.
  bool Acquire(std::function<void()> onRaise);
  // For a later start: asks the folder's clock to come to the front; true
  // once it has answered within `timeoutMs`.
  bool RaiseRunningClock(int timeoutMs);

  const QString& folder() const { return folder_; }
  const QString& socketPath() const { return socketPath_; }

 private:
  void Answer();

  QString folder_, socketPath_, lockPath_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onRaise_;
};

}  // namespace zuno::launch

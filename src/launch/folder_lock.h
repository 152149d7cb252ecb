#pragma once
// One clock per folder. The first clock started on a folder holds a lock
// file and listens on a local socket, both named after the folder's
// canonical path in the user's runtime folder; a later start on the same
// folder finds the lock taken and asks the running clock, over the socket,
// to come to the front.
//
// The socket is a plain Unix one watched from the event loop: linking a
// network module for it would load a Kerberos and proxy stack at every start.

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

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
  struct Peer;

  bool Listen();
  void AcceptAll();
  void Read(Peer& peer);
  std::unique_ptr<Peer> Take(Peer& peer);
  void Bury(std::unique_ptr<Peer> peer);
  void Drop(Peer& peer);

  QString folder_, socketPath_, lockPath_;
  QByteArray address_;  // socketPath_ in the file system's encoding
  QLockFile lock_;
  int listener_ = -1;
  std::unique_ptr<QSocketNotifier> listenerNotifier_;
  // Dropped peers are freed from the event loop, not inside their own
  // notifier's or timer's signal.
  std::vector<std::unique_ptr<Peer>> peers_, dropped_;
  std::unique_ptr<QTimer> reaper_;
  std::function<void()> onRaise_;
};

}  // namespace zuno::launch

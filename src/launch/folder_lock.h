#pragma once
// One clock per folder. The first clock started on a folder holds a lock
// file and listens on a local socket, both named after the folder itself
// (its device and inode, so every path to it meets them) in the user's
// runtime folder, or without one in a folder of the user's own in the
// temporary folder; a later start on the same folder finds the lock taken
// and sends the running clock a request over the socket (requests.h): come
// to the front, speak the time, stop the alarm.
//
// The socket is a plain Unix one watched from the event loop: linking a
// network module for it would load a Kerberos and proxy stack at every start.

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace zuno::launch {

// How a request to the folder's clock went.
enum class Outcome {
  Answered,  // the clock answered; Answer::text says what
  NoClock,   // no clock holds the folder
  NoAnswer,  // a clock holds it but gave no answer in time
};

struct Answer {
  Outcome outcome = Outcome::NoAnswer;
  std::string text;  // for Answered: the answer's line without its end
};

class FolderLock {
 public:
  // A later start's request, its line without the end. Returns the answer's
  // line (without its end), or nothing for a request this clock does not
  // know: that connection is closed unanswered. It runs from the event loop
  // and may take its time (speaking does); later requests wait meanwhile.
  using Handler = std::function<std::string(std::string_view request)>;

  // Acquire needs a QCoreApplication, Ask does not. `folder` is made
  // canonical here.
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when this process now is the folder's clock (or no lock can be
  // made at all, or nowhere safe: then with a warning); it then answers
  // later starts by `onRequest`.
  bool Acquire(Handler onRequest);

  // For a process that is not the folder's clock: sends `request` (a line
  // without its end) to the clock and waits up to `timeoutMs` for its
  // answer. A clock that holds its lock but does not listen yet is waited
  // for; one that ends meanwhile leaves no clock.
  Answer Ask(std::string_view request, int timeoutMs);
  // Ask(request::kRaise): true once the clock has come to the front.
  bool RaiseRunningClock(int timeoutMs);

  const QString& folder() const { return folder_; }
  // Both empty where no folder is safe for them.
  const QString& socketPath() const { return socketPath_; }
  const QString& lockPath() const { return lockPath_; }

 private:
  struct Peer;

  bool Listen();
  bool Held();
  void AcceptAll();
  bool Read(Peer& peer);
  std::unique_ptr<Peer> Take(Peer& peer);
  void Bury(std::unique_ptr<Peer> peer);
  void Drop(Peer& peer);

  QString folder_, socketPath_, lockPath_;
  QString problem_;     // why there is no lockPath_, if there is none
  QByteArray address_;  // socketPath_ in the file system's encoding
  std::unique_ptr<QLockFile> lock_;
  int listener_ = -1;
  std::unique_ptr<QSocketNotifier> listenerNotifier_;
  // Dropped peers are freed from the event loop, not inside their own
  // notifier's or timer's signal.
  std::vector<std::unique_ptr<Peer>> peers_, dropped_;
  std::unique_ptr<QTimer> reaper_;
  Handler onRequest_;
};

}  // namespace zuno::launch

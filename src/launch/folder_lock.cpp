#include "launch/folder_lock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "launch/requests.h"

namespace zuno::launch {
namespace {

// The longest line either side sends, its end included; a longer one is
// no request, and no answer.
constexpr std::size_t kMaxLine = 64;

// A later start writes its request right after connecting; a peer still
// silent after this long is not one.
constexpr int kQuietMs = 2000;
// Connections waiting for their request at one time; more drop the oldest.
constexpr std::size_t kMaxPeers = 16;
// Between attempts to reach a clock that has its lock but does not listen yet.
constexpr int kRetryMs = 50;
// A clock that takes a request and hangs up unanswered may only have been
// crowded (kMaxPeers); one that keeps doing so does not know the request.
constexpr int kHangUpsTried = 5;

QString Canonical(const QString& folder) {
  const QString c = QFileInfo(folder).canonicalFilePath();
  return c.isEmpty() ? QDir(folder).absolutePath() : c;
}

// Named after the folder itself, not a path to it: by a link, a bind mount
// or after a rename, a start meets the clock already on it. The user id is
// in it because the temporary folder a fallback may lie in is shared.
QString BaseName(const QString& folder) {
  const QString uid = QString::number(::getuid());
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
    return QStringLiteral("zuno-%1-%2-%3")
        .arg(uid, QString::number(quint64(st.st_dev), 16), QString::number(quint64(st.st_ino), 16));
  // A folder that is not there has no other path to it either.
  const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("zuno-%1-%2").arg(uid, QString::fromLatin1(hash.left(24)));
}

// Room for `name` and its suffix in a socket address under `dir`.
bool Fits(const QByteArray& dir, const QString& name) {
  const qsizetype longest = dir.size() + 1 + QFile::encodeName(name).size() + qsizetype(sizeof ".socket") - 1;
  return std::size_t(longest) < sizeof(sockaddr_un::sun_path);
}

// The user's runtime folder, where it is one a lock and socket can live
// in: the user's, written by no one else, short enough for an address.
QString UserRuntimeFolder(const QString& name) {
  const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (dir.isEmpty() || dir.front() != '/' || ::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
      ::access(dir.constData(), W_OK | X_OK) != 0 || !Fits(dir, name))
    return {};
  return QFile::decodeName(dir);
}

// Without a runtime folder: one of the user's own in the temporary folder,
// made at the first start. One that is there already is taken only if it
// is a folder (not a link to one), the user's, and closed to everyone
// else: otherwise another user could hold the lock, or answer as the clock.
QString PrivateFolder(const QString& name, QString* problem) {
  const QByteArray tmp = qgetenv("TMPDIR");
  const QByteArray dir = (!tmp.isEmpty() && tmp.front() == '/' ? tmp : QByteArray("/tmp")) + "/zuno-" +
                         QByteArray::number(::getuid());
  const QString shown = QFile::decodeName(dir);
  if (!Fits(dir, name)) {
    *problem = QStringLiteral("the socket path in %1 would be too long").arg(shown);
    return {};
  }
  if (::mkdir(dir.constData(), S_IRWXU) == 0) {
    ::chmod(dir.constData(), S_IRWXU);  // whatever the umask took away
  } else if (errno != EEXIST) {
    *problem = QStringLiteral("cannot make %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
  }
  struct stat st {};
  if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 07777) != S_IRWXU) {
    *problem = QStringLiteral("%1 is not a folder of this user's alone").arg(shown);
    return {};
  }
  return shown;
}

// False when the path does not fit an address (with its terminating zero).
bool ToAddress(const QByteArray& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.isEmpty() || std::size_t(path.size()) >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.constData(), std::size_t(path.size()));
  return true;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Milliseconds left for poll(): -1 (forever) only for a deadline that never comes.
int PollTimeout(const QDeadlineTimer& deadline) {
  if (deadline.isForever()) return -1;
  return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT32_MAX));
}

// Waits for `events` on `fd` until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, PollTimeout(deadline));
    if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

void Pause(int ms) {
  if (ms > 0) ::poll(nullptr, 0, ms);
}

enum class Asked { Answered, Unanswered, Unreached, HungUp };

// One attempt on a fresh connection. Unreached: no clock listens yet.
// HungUp: it took the request and closed without answering.
Asked AskOnce(const sockaddr_un& addr, std::string_view line, const QDeadlineTimer& deadline,
              std::string* answer) {
  const int fd = NewSocket();
  if (fd < 0) return Asked::Unanswered;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return Asked::Unreached;
    if (!WaitFor(fd, POLLOUT, deadline)) return Asked::Unanswered;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return Asked::Unreached;
  }

  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += std::size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return Asked::Unanswered;
    } else {
      return Asked::HungUp;
    }
  }

  answer->clear();
  while (answer->empty() || answer->back() != '\n') {
    if (answer->size() >= kMaxLine) return Asked::Unanswered;
    char buf[kMaxLine];
    const ssize_t n = ::recv(fd, buf, kMaxLine - answer->size(), 0);
    if (n > 0) {
      answer->append(buf, std::size_t(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(fd, POLLIN, deadline)) return Asked::Unanswered;
    } else if (answer->empty()) {
      return Asked::HungUp;
    } else {
      return Asked::Unanswered;  // a line cut short
    }
  }
  answer->pop_back();
  return Asked::Answered;
}

}  // namespace

struct FolderLock::Peer {
  explicit Peer(int socket) : fd(socket), notifier(socket, QSocketNotifier::Read) {
    quiet.setSingleShot(true);
  }
  ~Peer() {
    notifier.setEnabled(false);
    if (fd >= 0) ::close(fd);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int fd;
  QSocketNotifier notifier;
  QTimer quiet;
  QByteArray request;
};

FolderLock::FolderLock(const QString& folder) : folder_(Canonical(folder)) {
  const QString name = BaseName(folder_);
  QString place = UserRuntimeFolder(name);
  if (place.isEmpty()) place = PrivateFolder(name, &problem_);
  if (!place.isEmpty()) {
    socketPath_ = place + "/" + name + ".socket";
    lockPath_ = place + "/" + name + ".lock";
    address_ = QFile::encodeName(socketPath_);
  }
  lock_ = std::make_unique<QLockFile>(lockPath_);
  // Held for the whole run, however long: only a dead owner frees it.
  lock_->setStaleLockTime(0);
}

FolderLock::~FolderLock() {
  peers_.clear();
  dropped_.clear();
  if (listener_ < 0) return;
  listenerNotifier_.reset();
  ::close(listener_);
  // Still ours: the lock is released only after this.
  ::unlink(address_.constData());
}

bool FolderLock::Acquire(Handler onRequest) {
  if (lockPath_.isEmpty()) {
    // Nowhere safe for a lock: run unguarded rather than not at all.
    qWarning("zuno: %s; a second clock on this folder will not be stopped", qPrintable(problem_));
    return true;
  }
  if (!lock_->tryLock(0)) {
    if (lock_->error() == QLockFile::LockFailedError) return false;
    // No place for a lock: run unguarded rather than not at all.
    qWarning("zuno: cannot make the lock %s; a second clock on this folder will not be stopped",
             qPrintable(lockPath_));
    return true;
  }
  onRequest_ = std::move(onRequest);
  // Without the socket this clock still runs; later starts then only exit.
  if (!Listen())
    qWarning("zuno: cannot listen on %s: %s", qPrintable(socketPath_), std::strerror(errno));
  return true;
}

bool FolderLock::Listen() {
  sockaddr_un addr;
  ToAddress(address_, &addr);
  // The lock is ours, so a socket file here was left by a clock that was
  // killed; it would refuse our bind.
  ::unlink(address_.constData());
  const int fd = NewSocket();
  if (fd < 0) return false;
  // Owner only, set before listen() so that no one else can ever connect.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(address_.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(address_.constData());
    errno = error;
    return false;
  }
  listener_ = fd;
  reaper_ = std::make_unique<QTimer>();
  reaper_->setSingleShot(true);
  QObject::connect(reaper_.get(), &QTimer::timeout, reaper_.get(), [this] { dropped_.clear(); });
  listenerNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(listenerNotifier_.get(), &QSocketNotifier::activated, listenerNotifier_.get(),
                   [this] { AcceptAll(); });
  return true;
}

void FolderLock::AcceptAll() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Out of descriptors, say: the connection stays pending and would wake
      // us at once, again and again; rest a moment instead.
      QSocketNotifier* notifier = listenerNotifier_.get();
      notifier->setEnabled(false);
      QTimer::singleShot(kRetryMs, notifier, [notifier] { notifier->setEnabled(true); });
      return;
    }
    // The socket file is the owner's only, but the folder it is in may not be.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      ::close(fd);
      continue;
    }
    if (peers_.size() >= kMaxPeers) Drop(*peers_.front());
    peers_.push_back(std::make_unique<Peer>(fd));
    Peer& peer = *peers_.back();
    QObject::connect(&peer.notifier, &QSocketNotifier::activated, &peer.notifier, [this, &peer] { Read(peer); });
    // A request that came in while the clock was busy is still taken.
    QObject::connect(&peer.quiet, &QTimer::timeout, &peer.quiet, [this, &peer] {
      if (Read(peer)) Drop(peer);
    });
    peer.quiet.start(kQuietMs);
    // The request is usually there already.
    Read(peer);
  }
}

bool FolderLock::Read(Peer& peer) {
  // Peeked first, so that nothing after the request's line is taken off the
  // socket; what is taken is what was there, so the second recv gets it all.
  char buf[kMaxLine];
  const ssize_t n = ::recv(peer.fd, buf, kMaxLine - std::size_t(peer.request.size()), MSG_PEEK);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (n <= 0) {
    Drop(peer);
    return false;
  }
  const void* end = std::memchr(buf, '\n', std::size_t(n));
  const std::size_t take = end ? std::size_t(static_cast<const char*>(end) - buf) + 1 : std::size_t(n);
  if (::recv(peer.fd, buf, take, 0) != ssize_t(take)) {
    Drop(peer);
    return false;
  }
  peer.request.append(buf, qsizetype(take));
  if (!end) {
    // No line this long is a request.
    if (std::size_t(peer.request.size()) < kMaxLine) return true;
    Drop(peer);
    return false;
  }
  // Out of the list first, so nothing that runs while it is answered (a
  // window coming up, a box's own event loop) drops it under our feet.
  std::unique_ptr<Peer> asked = Take(peer);
  const std::string_view request(asked->request.constData(), std::size_t(asked->request.size() - 1));
  std::string answer = onRequest_ ? onRequest_(request) : std::string();
  if (!answer.empty() && answer.size() < kMaxLine && answer.find('\n') == std::string::npos) {
    answer += '\n';
    // A fresh socket's buffer always has room for these few bytes.
    (void)::send(asked->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  Bury(std::move(asked));
  return false;
}

std::unique_ptr<FolderLock::Peer> FolderLock::Take(Peer& peer) {
  const auto it = std::find_if(peers_.begin(), peers_.end(), [&](const auto& p) { return p.get() == &peer; });
  std::unique_ptr<Peer> taken = std::move(*it);
  peers_.erase(it);
  taken->notifier.setEnabled(false);
  taken->quiet.stop();
  return taken;
}

void FolderLock::Bury(std::unique_ptr<Peer> peer) {
  ::close(peer->fd);
  peer->fd = -1;
  dropped_.push_back(std::move(peer));
  reaper_->start(0);
}

void FolderLock::Drop(Peer& peer) { Bury(Take(peer)); }

// Whether a clock holds the folder: a free lock is taken and let go at once.
// A start that finds it taken in that instant asks, finds no clock and tries
// again (TakeTheFolder).
bool FolderLock::Held() {
  // With no place for a lock, or one that cannot be made at all, it is
  // held by no one: clocks run unguarded then.
  if (lockPath_.isEmpty()) return false;
  if (lock_->tryLock(0)) {
    lock_->unlock();
    return false;
  }
  return lock_->error() == QLockFile::LockFailedError;
}

Answer FolderLock::Ask(std::string_view request, int timeoutMs) {
  // The folder's own clock would wait for itself.
  if (lock_->isLocked()) return {};
  if (!Held()) return {Outcome::NoClock, {}};
  sockaddr_un addr;
  if (!ToAddress(address_, &addr)) return {};
  std::string line(request);
  line += '\n';
  const QDeadlineTimer deadline(timeoutMs);
  int hangUps = 0;
  for (;;) {
    std::string text;
    switch (AskOnce(addr, line, deadline, &text)) {
      case Asked::Answered: return {Outcome::Answered, std::move(text)};
      case Asked::Unanswered: return {};
      case Asked::HungUp: ++hangUps; break;
      case Asked::Unreached: break;
    }
    // The running clock takes its lock just before it listens: try again
    // until it does, or until it has ended.
    if (!Held()) return {Outcome::NoClock, {}};
    if (hangUps >= kHangUpsTried) return {};
    if (deadline.hasExpired()) return {};
    const int left = PollTimeout(deadline);
    Pause(left < 0 ? kRetryMs : std::min(kRetryMs, left));
  }
}

bool FolderLock::RaiseRunningClock(int timeoutMs) {
  const Answer a = Ask(request::kRaise, timeoutMs);
  return a.outcome == Outcome::Answered && a.text == request::kRaised;
}

}  // namespace zuno::launch

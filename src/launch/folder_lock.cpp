#include "launch/folder_lock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace zuno::launch {
namespace {

constexpr QByteArrayView kRaise = "raise\n";
constexpr QByteArrayView kDone = "raised\n";

QString Canonical(const QString& folder) {
  const QString c = QFileInfo(folder).canonicalFilePath();
  return c.isEmpty() ? QDir(folder).absolutePath() : c;
}

// Short enough for a socket address (108 bytes) under any runtime folder
// of sane length. The user id is in it because, without XDG_RUNTIME_DIR,
// all users share the temporary folder.
QString BaseName(const QString& folder) {
  const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("zuno-%1-%2").arg(QString::number(::getuid()), QString::fromLatin1(hash.left(24)));
}

// The user's runtime folder, else the temporary one.
QString RuntimeFolder() {
  const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QDir::tempPath();
}

}  // namespace

FolderLock::FolderLock(const QString& folder)
    : folder_(Canonical(folder)),
      socketPath_(RuntimeFolder() + "/" + BaseName(folder_) + ".socket"),
      lockPath_(RuntimeFolder() + "/" + BaseName(folder_) + ".lock"),
      lock_(lockPath_) {
  // Held for the whole run, however long: only a dead owner frees it.
  lock_.setStaleLockTime(0);
}

FolderLock::~FolderLock() {
  if (server_) server_->close();
}

bool FolderLock::Acquire(std::function<void()> onRaise) {
  if (!lock_.tryLock(0)) {
    if (lock_.error() == QLockFile::LockFailedError) return false;
    // No place for a lock: run unguarded rather than not at all.
    qWarning("zuno: cannot make the lock %s; a second clock on this folder will not be stopped",
             qPrintable(lockPath_));
    return true;
  }
  onRaise_ = std::move(onRaise);
  // A socket left by a clock that crashed would refuse our listen.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { Answer(); });
  // Without the socket this clock still runs; later starts then only exit.
  server_->listen(socketPath_);
  return true;
}

void FolderLock::Answer() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
      while (s->canReadLine()) {
        if (s->readLine() != kRaise) continue;
        if (onRaise_) onRaise_();
        s->write(kDone.data(), kDone.size());
        s->flush();
      }
    });
  }
}

bool FolderLock::RaiseRunningClock(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  // The running clock takes its lock just before it listens: try again
  // until it does.
  while (!deadline.hasExpired()) {
    QLocalSocket s;
    s.connectToServer(socketPath_);
    if (!s.waitForConnected(int(deadline.remainingTime()))) {
      QThread::msleep(50);
      continue;
    }
    s.write(kRaise.data(), kRaise.size());
    if (!s.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    QByteArray answer;
    while (!answer.endsWith('\n') && s.waitForReadyRead(int(deadline.remainingTime())))
      answer += s.readAll();
    return answer == kDone;
  }
  return false;
}

}  // namespace zuno::launch

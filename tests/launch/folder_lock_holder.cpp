// Holds a folder as its running clock does, answering later starts, until
// it is killed. Prints the socket path once it listens.
#include <QCoreApplication>

#include <cstdio>

#include "launch/folder_lock.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  zuno::launch::FolderLock lock(QString::fromLocal8Bit(argv[1]));
  if (!lock.Acquire([] {})) return 1;
  std::printf("%s\n", qPrintable(lock.socketPath()));
  std::fflush(stdout);
  return app.exec();
}

// Holds a folder as its running clock does, answering later starts, until
// it is killed. Prints the socket path once it listens. It comes to the
// front as a clock does and, asked to speak, says it has.
#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <string_view>

#include "launch/folder_lock.h"
#include "launch/requests.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  namespace request = zuno::launch::request;
  zuno::launch::FolderLock lock(QString::fromLocal8Bit(argv[1]));
  const bool holds = lock.Acquire([](std::string_view asked) -> std::string {
    if (asked == request::kRaise) return std::string(request::kRaised);
    if (asked == request::kSpeak) return std::string(request::kSpoken);
    return {};
  });
  if (!holds) return 1;
  std::printf("%s\n", qPrintable(lock.socketPath()));
  std::fflush(stdout);
  return app.exec();
}

// Holds a folder as its running clock does, answering later starts, until
// it is killed. Prints the socket path once it listens. It comes to the
// front as a clock does and, asked to speak, says it has.
//
//   folder_lock_holder FOLDER
//   folder_lock_holder --bind SOURCE FOLDER
//
// With --bind it holds SOURCE as seen through a bind mount on FOLDER, made
// in a mount namespace of its own so that nothing stays mounted after it.
// Where that cannot be done it prints "skip: " and why, and exits with 3.
#include <QCoreApplication>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "launch/folder_lock.h"
#include "launch/requests.h"

int main(int argc, char** argv) {
  const char* folder = nullptr;
  if (argc == 2) {
    folder = argv[1];
  } else if (argc == 4 && std::string_view(argv[1]) == "--bind") {
    // Before any thread starts. Private first: a bind made under a shared
    // root would show in the tests' own namespace too.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(argv[2], argv[3], nullptr, MS_BIND, nullptr) != 0) {
      std::printf("skip: cannot bind %s on %s here: %s\n", argv[2], argv[3], std::strerror(errno));
      return 3;
    }
    folder = argv[3];
  } else {
    return 2;
  }
  QCoreApplication app(argc, argv);
  namespace request = zuno::launch::request;
  zuno::launch::FolderLock lock(QString::fromLocal8Bit(folder));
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

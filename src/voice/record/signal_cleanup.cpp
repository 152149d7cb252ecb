#include "voice/record/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zuno::voice {
namespace {

const int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> gFd{-1};
std::atomic<bool> gStopping{false};  // put back for a stop not yet followed by a continue
termios gSaved{}, gRaw{};
// A path is written while its flag is false, so a handler reads whole ones.
char gPaths[kCleanupSlots][PATH_MAX];
std::atomic<bool> gPathSet[kCleanupSlots];

void PutBack() {
  if (const int fd = gFd.load(); fd >= 0) ::tcsetattr(fd, TCSANOW, &gSaved);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction a {};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  ::sigaction(sig, &a, nullptr);
}

// The signal is blocked while its handler runs: raised again with its own
// action, it takes effect as the handler returns.
void Reraise(int sig) {
  Install(sig, SIG_DFL);
  ::raise(sig);
}

void OnEnd(int sig) {
  PutBack();
  for (int i = 0; i < kCleanupSlots; ++i)
    if (gPathSet[i].load()) ::unlink(gPaths[i]);
  Reraise(sig);
}

void OnStop(int sig) {
  PutBack();
  gStopping = true;
  Reraise(sig);
}

void Rearm() {
  if (const int fd = gFd.load(); fd >= 0) ::tcsetattr(fd, TCSANOW, &gRaw);
  Install(SIGTSTP, OnStop);
}

void OnContinue(int) {
  gStopping = false;
  Rearm();
}

void InstallOnce() {
  static const bool installed = [] {
    for (int sig : kEnding) Install(sig, OnEnd);
    Install(SIGTSTP, OnStop);
    Install(SIGCONT, OnContinue);
    return true;
  }();
  (void)installed;
}

}  // namespace

void RestoreTerminalOnSignal(int fd, const termios* saved, const termios* raw) {
  InstallOnce();
  gFd = -1;
  if (fd < 0 || saved == nullptr || raw == nullptr) return;
  gSaved = *saved;
  gRaw = *raw;
  gFd = fd;
}

void KeepRawAfterIgnoredStop() {
  if (gStopping.exchange(false)) Rearm();
}

void RemoveOnSignal(int slot, const std::string& path) {
  if (slot < 0 || slot >= kCleanupSlots) return;
  InstallOnce();
  gPathSet[slot] = false;
  if (path.empty() || path.size() >= PATH_MAX) return;
  std::memcpy(gPaths[slot], path.c_str(), path.size() + 1);
  gPathSet[slot] = true;
}

}  // namespace zuno::voice

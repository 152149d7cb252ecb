/*
 * Switches a terminal to unbuffered, unechoed input for the life of one object and reduces what
 * arrives to one int per key press. The constructor saves the old settings and hands them to the
 * signal handlers; the destructor puts them back. In between, reads go through a poll, so a caller
 * can wait for a set time or just look.
 */
#include "voice/record/raw_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "voice/record/signal_cleanup.h"
#include "voice/voice_error.h"

namespace zuno::voice {
namespace {

constexpr unsigned char kCtrlD = 4;
constexpr unsigned char kEscape = 27;

bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    // An ignored stop leaves the terminal in its old mode; checked before each poll, so an
    // interrupted wait goes on in raw mode.
    KeepRawAfterIgnoredStop();
    const int n = ::poll(&p, 1, timeoutMs);
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (!::isatty(fd) || ::tcgetattr(fd, &saved_) != 0)
    throw VoiceError("record reads single keys from a terminal: run it in one (a recording made elsewhere comes "
                     "in with --from-file WAV --as NAME)");
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Before tcsetattr, so that a signal arriving between the two still finds the saved settings to
  // restore.
  RestoreTerminalOnSignal(fd_, &saved_, &raw);
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
    RestoreTerminalOnSignal(-1, nullptr, nullptr);
    throw VoiceError(std::string("cannot set the terminal to single keys: ") + std::strerror(errno));
  }
}

RawTerminal::~RawTerminal() {
  ::tcsetattr(fd_, TCSANOW, &saved_);
  RestoreTerminalOnSignal(-1, nullptr, nullptr);
}

void RawTerminal::DropRestOfKey() {
  unsigned char c = 0;
  while (Readable(fd_, 0) && ::read(fd_, &c, 1) == 1) {
  }
}

int RawTerminal::Next(int timeoutMs) {
  if (!Readable(fd_, timeoutMs)) return kNoKey;
  unsigned char c = 0;
  ssize_t n = 0;
  do {
    n = ::read(fd_, &c, 1);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || c == kCtrlD) return kEndOfInput;
  if (c == '\r' || c == '\n') return kEnter;
  // The up arrow sends 27, '[', 'A': 27 is returned and the rest dropped, so no 'A' follows as a
  // key of its own.
  if (c == kEscape || c >= 0x80) DropRestOfKey();
  return c;
}

void RawTerminal::Discard() { ::tcflush(fd_, TCIFLUSH); }

}  // namespace zuno::voice

/*
 * Sends one request through a FolderLock and turns the outcome, then the answer's text, into an
 * exit code, with a line on `err` for all but plain success.
 */
#include "launch/remote.h"

#include <QDir>
#include <QFile>

#include <string>
#include <string_view>

#include "launch/folder_lock.h"
#include "launch/requests.h"

namespace zuno::launch {

int AskTheClock(Action action, const std::function<bool()>& speakHere, std::ostream& err,
                int timeoutMs) {
  // Never acquired here: Ask gives NoAnswer at once when its own object holds the lock.
  FolderLock lock(QDir::currentPath());
  const std::string folder = QFile::encodeName(lock.folder()).toStdString();
  const bool speak = action == Action::Speak;
  const Answer a = lock.Ask(speak ? request::kSpeak : request::kStopAlarm, timeoutMs);
  switch (a.outcome) {
    case Outcome::NoClock:
      // With no clock no alarm can ring, so a stop has nothing left to do and counts as done.
      if (!speak) {
        err << "zuno: no clock runs in " << folder << "\n";
        return kExitOk;
      }
      if (speakHere && speakHere()) return kExitOk;
      err << "zuno: cannot speak the time in " << folder << "\n";
      return kExitFailed;
    // Can come well before the timeout: Ask gives up after five hang-ups without an answer.
    case Outcome::NoAnswer:
      err << "zuno: the clock in " << folder << " does not answer\n";
      return kExitFailed;
    case Outcome::Answered:
      break;
  }
  const std::string_view said = a.text;
  if (said == (speak ? request::kSpoken : request::kStopped)) return kExitOk;
  if (speak && said == request::kBusy) {
    err << "zuno: the clock in " << folder << " cannot speak now\n";
    return kExitFailed;
  }
  if (!speak && said == request::kNotRinging) {
    err << "zuno: no alarm rings in " << folder << "\n";
    return kExitOk;
  }
  // Also reached by an answer that fits only the other request, such as kNotRinging to a speak.
  err << "zuno: the clock in " << folder << " answered \"" << a.text << "\"\n";
  return kExitFailed;
}

}  // namespace zuno::launch

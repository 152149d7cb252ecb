#include "launch/one_clock.h"

#include "launch/requests.h"

namespace zuno::launch {
namespace {

// Starts on one folder meet only for an instant each (folder_lock.h): a
// few tries settle which of them is its clock.
constexpr int kTriesForTheFolder = 3;

}  // namespace

std::optional<int> TakeTheFolder(FolderLock& lock, const FolderLock::Handler& onRequest, std::ostream& err,
                                 int raiseTimeoutMs) {
  for (int i = 0; i < kTriesForTheFolder; ++i) {
    if (lock.Acquire(onRequest)) return std::nullopt;
    const Answer a = lock.Ask(request::kRaise, raiseTimeoutMs);
    if (a.outcome == Outcome::NoClock) continue;
    if (a.outcome == Outcome::Answered && a.text == request::kRaised) return 0;
    break;
  }
  err << "zuno: a clock runs in " << lock.folder().toStdString() << " already but does not answer\n";
  return 1;
}

}  // namespace zuno::launch

#pragma once
// One clock per folder, as a start sees it: it becomes the folder's clock,
// or has the clock that holds the folder come to the front and ends.

#include <optional>
#include <ostream>

#include "launch/folder_lock.h"

namespace zuno::launch {

// Long enough for a clock busy speaking an utterance to answer.
inline constexpr int kRaiseTimeoutMs = 10000;

// Nothing when this process is the clock of `lock`'s folder now (later
// starts get their answers from `onRequest`); otherwise the exit code: 0 once
// the running clock came to the front, 1 (said on `err`) when it holds the
// folder but does not answer. A clock that ends while this start asks it
// leaves the folder free: this start takes it then. Needs a
// QCoreApplication.
std::optional<int> TakeTheFolder(FolderLock& lock, const FolderLock::Handler& onRequest, std::ostream& err,
                                 int raiseTimeoutMs = kRaiseTimeoutMs);

}  // namespace zuno::launch

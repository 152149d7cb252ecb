/*
 * Writes a take to a part file, syncs it, renames it to the clip's name and then syncs the folder.
 * The order matters: a rename that reached the disk before the data could leave a broken clip
 * after a power cut. RemoveOnSignal gets the part's name before the file exists and an empty one
 * once it is renamed or removed.
 */
#include "voice/record/clip_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "voice/record/signal_cleanup.h"
#include "voice/voice_error.h"
#include "voice/wav_file.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

constexpr int kPartSlot = 0;

bool Sync(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Renames without replacing: the kernel's own check, or a hard link where
// the file system has no such rename.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two say that the flag is not supported; any other error, such as EEXIST, is the answer
  // itself.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // link also fails with EEXIST when the name is taken, so the fallback does not replace a clip
  // either.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

void StoreClip(const fs::path& folder, const std::string& clip, const std::vector<float>& sound, int rate,
               int channels, bool replace) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) throw VoiceError("cannot make folder " + folder.string() + ": " + ec.message());
  const fs::path file = folder / clip;
  // In the same folder, so the rename stays within one file system; the process id keeps two
  // running sessions apart.
  const fs::path part = folder / ("." + clip + "." + std::to_string(::getpid()) + ".part");
  RemoveOnSignal(kPartSlot, part.string());
  std::string error;
  int failed = 0;
  if (!WriteMono16(part.string(), sound, rate, error, channels)) {
    // -1 means the reason is in `error`; a positive value is an errno.
    failed = -1;
  } else if (!Sync(part)) {
    failed = errno;
  } else if (replace) {
    failed = ::rename(part.c_str(), file.c_str()) == 0 ? 0 : errno;
  } else {
    failed = RenameNoReplace(part, file);
  }
  if (failed != 0) {
    fs::remove(part, ec);
    RemoveOnSignal(kPartSlot, "");
    if (failed == EEXIST)
      throw VoiceError(file.string() + " turned up meanwhile; it is left as it is (--redo " + clip +
                       " records it anew)");
    throw VoiceError("cannot write " + file.string() + ": " + (failed > 0 ? std::strerror(failed) : error));
  }
  RemoveOnSignal(kPartSlot, "");
  Sync(folder);  // the rename itself
}

}  // namespace zuno::voice

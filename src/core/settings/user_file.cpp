#include "core/settings/user_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zuno {
namespace {

constexpr int kMaxLinks = 40;                   // as the kernel's own limit for a path
constexpr std::string_view kTempMark = ".tmp";  // then kTempLetters letters or digits
constexpr std::size_t kTempLetters = 6;
constexpr off_t kRestoreLimit = off_t{1} << 20;  // old bytes kept to undo a failed rewrite

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::string Reason(int error) { return std::strerror(error); }

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string Base(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links of path's last part. On success target is the
// file they lead to, which need not exist yet (exists tells, st describes
// it); on failure errno says why.
bool ResolveLinks(const std::string& path, std::string& target, bool& exists, struct stat& st) {
  target = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    if (::lstat(target.c_str(), &st) != 0) {
      exists = false;
      return errno == ENOENT;  // a dangling link or a new file: created at its place
    }
    exists = true;
    if (!S_ISLNK(st.st_mode)) return true;
    std::string link(PATH_MAX + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (n > PATH_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    // A relative link is relative to the folder that holds it.
    const size_t slash = target.rfind('/');
    target = (link.empty() || link[0] == '/' || slash == std::string::npos) ? link : target.substr(0, slash + 1) + link;
  }
  errno = ELOOP;
  return false;
}

bool IsTempName(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + kTempMark.size() + kTempLetters) return false;
  if (name.substr(0, base.size()) != base || name.substr(base.size(), kTempMark.size()) != kTempMark) return false;
  for (char c : name.substr(base.size() + kTempMark.size())) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

std::string TempName(const std::string& target) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char r[kTempLetters];
  if (::getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    // No entropy to be had: the time and the process still make clashes rare,
    // and a clash only costs another try.
    static std::uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      (++counter * 0x9E3779B97F4A7C15ull);
    for (unsigned char& c : r) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9ull;
      c = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string name = target + std::string(kTempMark);
  for (unsigned char c : r) name += kLetters[c % (sizeof kLetters - 1)];
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A new temporary file beside target, mode 0666 less the umask, locked for
// as long as it is open so that no other save takes it for stale. -1 with
// errno on failure.
int CreateTemp(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TempName(target);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A file system without locks still gets its temporary; only a lock
    // held by a cleaner means the name is already being removed.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    struct stat mine {};
    struct stat there {};
    if (locked && ::fstat(fd, &mine) == 0 && ::lstat(name.c_str(), &there) == 0 && SameFile(mine, there)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool WriteAllAt(int fd, const char* data, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void SyncFolder(const std::string& path) {
  const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Whether the file's mode forbids this process to write it where privilege
// would let it: write bits taken away made the file read-only on purpose.
// Root, which the kernel lets write anything, counts as read-only a file no
// one may write (as it may run a file that anyone may run); an owner goes by
// the owner's bits. For anyone else the kernel's answer, which also knows
// access lists, stands.
bool ModeForbidsWriting(const struct stat& st) {
  const uid_t me = ::geteuid();
  if (me == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return me == st.st_uid && (st.st_mode & S_IWUSR) == 0;
}

enum class Replaced { kDone, kFailed, kNeedsInPlace };

// The crash-safe way: a temporary beside target that takes the old file's
// owner, group and mode, flushed, then renamed over it.
Replaced ReplaceByTemporary(const std::string& target, const std::string& bytes, const struct stat* old,
                            std::string& reason) {
  std::string temp;
  const Fd fd(CreateTemp(target, temp));
  if (fd.get() < 0) {
    const int e = errno;
    reason = Reason(e);
    // The folder refuses new files, yet the file itself may still be written.
    return (old && (e == EACCES || e == EPERM || e == EROFS)) ? Replaced::kNeedsInPlace : Replaced::kFailed;
  }
  auto drop = [&temp](Replaced r) {
    ::unlink(temp.c_str());
    return r;
  };
  if (old) {
    struct stat mine {};
    if (::fstat(fd.get(), &mine) != 0) {
      reason = Reason(errno);
      return drop(Replaced::kFailed);
    }
    // Owner first: a change of owner clears set-id bits that fchmod then restores.
    if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0)
      return drop(Replaced::kNeedsInPlace);
    if (::fchmod(fd.get(), old->st_mode & 07777) != 0) return drop(Replaced::kNeedsInPlace);
  }
  if (!WriteAllAt(fd.get(), bytes.data(), bytes.size(), 0) || ::fsync(fd.get()) != 0) {
    reason = Reason(errno);
    return drop(Replaced::kFailed);
  }
  // Renamed while still open and locked, so no cleaner can take it first.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    reason = Reason(e);
    // EBUSY, EXDEV: the file is a mount of its own; EPERM, EACCES: a sticky folder.
    const bool inPlace = old && (e == EBUSY || e == EXDEV || e == EPERM || e == EACCES);
    return drop(inPlace ? Replaced::kNeedsInPlace : Replaced::kFailed);
  }
  SyncFolder(target);
  return Replaced::kDone;
}

// Rewrites the file through fd: keeps the inode and with it owner, group,
// mode and every hard link. Space is reserved first, so that a full disk
// fails before any old byte is touched; a failure later puts the old bytes
// back where they could be read.
void RewriteInPlace(int fd, bool readable, const struct stat& old, const std::string& bytes, FileWrite& result) {
  std::string before;
  bool canRestore = readable && old.st_size <= kRestoreLimit;
  if (canRestore) {
    before.resize(static_cast<size_t>(old.st_size));
    size_t got = 0;
    while (got < before.size()) {
      const ssize_t n = ::pread(fd, before.data() + got, before.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    canRestore = got == before.size();
  }
  if (!bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    result.error = Reason(errno);
    return;
  }
  if (WriteAllAt(fd, bytes.data(), bytes.size(), 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
      ::fsync(fd) == 0)
    return;
  result.error = Reason(errno);
  result.oldKept = canRestore && WriteAllAt(fd, before.data(), before.size(), 0) &&
                   ::ftruncate(fd, static_cast<off_t>(before.size())) == 0 && ::fsync(fd) == 0;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& target) {
  const std::string base = Base(target);
  DIR* dir = ::opendir(Folder(target).c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempName(entry->d_name, base)) continue;
    struct stat there {};
    if (::fstatat(dfd, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) continue;
    const Fd fd(::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) continue;
    // A save in progress holds the lock; a killed save lost it with its process.
    struct stat mine {};
    if (::fstat(fd.get(), &mine) != 0 || !SameFile(mine, there) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(dfd, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, there))
      ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(dir);
}

FileWrite WriteUserFile(const std::string& path, const std::string& bytes) {
  FileWrite result;
  bool exists = false;
  struct stat old {};
  if (!ResolveLinks(path, result.target, exists, old)) {
    result.error = Reason(errno);
    return result;
  }
  const std::string& target = result.target;
  RemoveStaleTemporaries(target);
  if (exists && !S_ISREG(old.st_mode)) {
    result.error = "It is not a regular file.";
    return result;
  }
  // Whether this process may write the file is the kernel's answer to an
  // open, and then the file's mode where privilege would override it.
  Fd fd(-1);
  bool readable = false;
  if (exists) {
    fd.Reset(::open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    readable = fd.get() >= 0;
    if (fd.get() < 0 && errno == EACCES)
      fd.Reset(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
      const int e = errno;
      if (e == EACCES || e == EPERM)
        result.error = "The file is read-only.";
      else if (e == EROFS)
        result.error = "The file is read-only (" + Reason(e) + ").";
      else if (e != ENOENT)
        result.error = Reason(e);
      if (e != ENOENT) return result;
      exists = false;  // removed since we looked: a new file
    } else if (::fstat(fd.get(), &old) != 0 || !S_ISREG(old.st_mode)) {
      result.error = S_ISREG(old.st_mode) ? Reason(errno) : "It is not a regular file.";
      return result;
    } else if (ModeForbidsWriting(old)) {
      result.error = "The file is read-only.";
      return result;
    }
  }
  // Another name for the same file would be cut off by a rename.
  if (exists && old.st_nlink > 1) {
    RewriteInPlace(fd.get(), readable, old, bytes, result);
    return result;
  }
  std::string reason;
  switch (ReplaceByTemporary(target, bytes, exists ? &old : nullptr, reason)) {
    case Replaced::kDone:
      return result;
    case Replaced::kFailed:
      result.error = reason;
      return result;
    case Replaced::kNeedsInPlace:
      RewriteInPlace(fd.get(), readable, old, bytes, result);
      return result;
  }
  return result;
}

}  // namespace zuno

#pragma once
// Writing a file that belongs to the user: whatever the user chose for it
// (a symbolic link, read-only, its owner, group and mode, other hard links)
// stays as it was, and a write that fails leaves the old bytes.

#include <string>

namespace zuno {

struct FileWrite {
  std::string target;   // the file written: the path, or where its links lead
  std::string error;    // empty on success, else the reason for the user
  bool oldKept = true;  // on failure: the file still holds its old bytes
};

// Replaces the content of path (through its symbolic links) by bytes.
// Normally a temporary file beside the target, flushed and renamed over it,
// so that a crash leaves the old or the new file. Where that would change
// the file's owner or group, break a hard link, or the folder may not be
// written, the file is rewritten in place instead. A file this process may
// not write is left alone, and so is one whose mode grants its owner no
// writing, or, to root, grants no one writing. A new file takes the mode the
// umask gives.
FileWrite WriteUserFile(const std::string& path, const std::string& bytes);

// Removes the temporary files that writes of target killed part-way left
// beside it ("<name>.tmp" and six letters or digits). A temporary that a
// write still in progress holds is kept.
void RemoveStaleTemporaries(const std::string& target);

}  // namespace zuno

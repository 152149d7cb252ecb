/*
 * Replaces every backslash in a copy; letter case and drive letters stay untouched.
 */
#include "audio/clip_path.h"

#include <algorithm>

namespace zuno {

std::string ClipPathToNative(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace zuno

#include <gtest/gtest.h>

#include <string>

#include "audio/clip_path.h"

namespace zuno {
namespace {

struct PathCase {
  const char* given;
  const char* native;
};

TEST(ClipPathTest, BackslashesBecomeSlashesAndNothingElseChanges) {
  const PathCase cases[] = {
      {"Japanese\\08h.wav", "Japanese/08h.wav"},
      {"a\\b\\c.wav", "a/b/c.wav"},
      {"already/native.wav", "already/native.wav"},
      {"mixed/dir\\clip.wav", "mixed/dir/clip.wav"},
      {"\\\\double.wav", "//double.wav"},
      {"", ""},
      {"name with spaces\\\xe6\x99\x82.wav", "name with spaces/\xe6\x99\x82.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipPathToNative(c.given), c.native) << c.given;
}

}  // namespace
}  // namespace zuno

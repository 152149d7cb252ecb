// Clip paths come written with "\" (e.g. "Japanese\08h.wav"); what matters
// is that the file they name opens here, where "/" separates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/clip_path.h"
#include "temp_dir.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;

// Makes `native` (with "/") under the temp dir, holding its own name.
void Make(const zuno::test::TempDir& dir, const std::string& native) {
  fs::create_directories(fs::path(dir.File(native)).parent_path());
  std::ofstream(dir.File(native)) << native;
}

// What the file a clip path names holds, or "(none)" if nothing opens.
std::string Opened(const std::string& clipPath) {
  std::ifstream in(ClipPathToNative(clipPath));
  if (!in) return "(none)";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ClipPathTest, ADesignPathOpensTheFileAtTheSamePlaceWithSlashes) {
  zuno::test::TempDir dir;
  Make(dir, "Japanese/08h.wav");
  // A file whose name holds the backslash must not be the one opened.
  std::ofstream(dir.File("Japanese\\08h.wav")) << "the name with a backslash";
  EXPECT_EQ(Opened(dir.Path().string() + "\\Japanese\\08h.wav"), "Japanese/08h.wav");
  EXPECT_EQ(Opened(dir.Path().string() + "/Japanese\\08h.wav"), "Japanese/08h.wav");
}

TEST(ClipPathTest, EverySeparatorOfADeepPathIsFollowed) {
  zuno::test::TempDir dir;
  Make(dir, "a/b/c/d.wav");
  Make(dir, "a/b.wav");
  EXPECT_EQ(Opened(dir.Path().string() + "\\a\\b\\c\\d.wav"), "a/b/c/d.wav");
  EXPECT_EQ(Opened(dir.Path().string() + "/a/b\\c/d.wav"), "a/b/c/d.wav") << "mixed separators";
  EXPECT_EQ(Opened(dir.Path().string() + "\\\\a\\\\b.wav"), "a/b.wav") << "doubled separators";
  EXPECT_EQ(Opened(dir.Path().string() + "\\a\\b\\missing.wav"), "(none)");
}

TEST(ClipPathTest, NamesWithoutSeparatorsOrWithSpacesAndJapaneseOpenAsTheyAre) {
  zuno::test::TempDir dir;
  Make(dir, "08h.wav");
  Make(dir, "name with spaces/\xe6\x99\x82.wav");
  const auto old = fs::current_path();
  fs::current_path(dir.Path().string());
  const std::string bare = Opened("08h.wav");
  const std::string relative = Opened("name with spaces\\\xe6\x99\x82.wav");
  fs::current_path(old);
  EXPECT_EQ(bare, "08h.wav");
  EXPECT_EQ(relative, "name with spaces/\xe6\x99\x82.wav");
  EXPECT_EQ(Opened(""), "(none)");
}

}  // namespace
}  // namespace zuno

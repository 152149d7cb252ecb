#include "launch/clock_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;

GetEnv Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(UserFolderTest, FollowsTheXdgDataHomeRule) {
  struct Case {
    std::map<std::string, std::string> env;
    fs::path folder;
  };
  const Case cases[] = {
      {{{"HOME", "/home/ann"}}, "/home/ann/.local/share/zuno"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data/ann"}}, "/data/ann/zuno"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", ""}}, "/home/ann/.local/share/zuno"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "rel/data"}}, "/home/ann/.local/share/zuno"},
      {{{"XDG_DATA_HOME", "/data/ann"}}, "/data/ann/zuno"},
      {{}, ""},
      {{{"HOME", ""}}, ""},
  };
  for (const Case& c : cases) {
    std::string env;
    for (const auto& [k, v] : c.env) env += k + "=" + v + " ";
    EXPECT_EQ(UserFolder(Env(c.env)), c.folder) << env;
  }
}

TEST(StarterPlacesTest, BesideTheProgramFirstThenTheDataDirs) {
  EXPECT_EQ(StarterPlaces("/opt/z/bin/zuno", Env({})),
            (std::vector<fs::path>{"/opt/z/share/zuno", "/usr/local/share/zuno", "/usr/share/zuno"}));
  EXPECT_EQ(StarterPlaces("/opt/z/bin/zuno", Env({{"XDG_DATA_DIRS", "/a:rel::/b/"}})),
            (std::vector<fs::path>{"/opt/z/share/zuno", "/a/zuno", "/b/zuno"}));
  EXPECT_EQ(StarterPlaces("", Env({{"XDG_DATA_DIRS", "/a"}})), (std::vector<fs::path>{"/a/zuno"}));
}

class FillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(starter_.Path() / "voices" / "English");
    fs::create_directories(starter_.Path() / "voices" / "Japanese");
    starter_.Write("voices/English/08h.wav", "en 8");
    starter_.Write("voices/English/35.wav", "en 35");
    starter_.Write("voices/Japanese/08h.wav", "ja 8");
    starter_.Write("voices/en.txt", "word table");
    fs::create_directories(starter_.Path() / "starter");
    starter_.Write("starter/zuno01.ini", "starter settings");
  }
  fs::path Folder() const { return home_.Path() / "share" / "zuno"; }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  test::TempDir starter_, home_;
};

TEST_F(FillTest, FirstStartCopiesTheVoiceFoldersAndTheSettings) {
  const FillResult r = FillFromStarter(Folder(), starter_.Path());
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.copied, 4);
  EXPECT_EQ(Read(Folder() / "English" / "08h.wav"), "en 8");
  EXPECT_EQ(Read(Folder() / "English" / "35.wav"), "en 35");
  EXPECT_EQ(Read(Folder() / "Japanese" / "08h.wav"), "ja 8");
  EXPECT_EQ(Read(Folder() / "zuno01.ini"), "starter settings");
  EXPECT_FALSE(fs::exists(Folder() / "en.txt")) << "word tables are the voice tool's";
}

TEST_F(FillTest, AFolderWithSettingsIsLeftAlone) {
  fs::create_directories(Folder());
  std::ofstream(Folder() / "zuno01.ini") << "mine";
  const FillResult r = FillFromStarter(Folder(), starter_.Path());
  EXPECT_EQ(r.copied, 0);
  EXPECT_EQ(Read(Folder() / "zuno01.ini"), "mine");
  EXPECT_FALSE(fs::exists(Folder() / "English"));
}

TEST_F(FillTest, AFirstStartCutShortIsCompletedWithoutReplacingAnything) {
  // Left by an earlier start that stopped before the settings, or put
  // there by the user.
  fs::create_directories(Folder() / "English");
  std::ofstream(Folder() / "English" / "08h.wav") << "my own 8";
  const FillResult r = FillFromStarter(Folder(), starter_.Path());
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.copied, 3);
  EXPECT_EQ(Read(Folder() / "English" / "08h.wav"), "my own 8");
  EXPECT_EQ(Read(Folder() / "English" / "35.wav"), "en 35");
  EXPECT_EQ(Read(Folder() / "zuno01.ini"), "starter settings");
}

TEST_F(FillTest, ADanglingLinkIsNotReplacedEither) {
  fs::create_directories(Folder() / "English");
  fs::create_symlink("/nonexistent/clip.wav", Folder() / "English" / "35.wav");
  FillFromStarter(Folder(), starter_.Path());
  EXPECT_TRUE(fs::is_symlink(Folder() / "English" / "35.wav"));
}

TEST_F(FillTest, WhatCannotBeCopiedIsReportedAndTheRestIsCopied) {
  fs::create_directories(Folder());
  // A file where the Japanese folder should be.
  std::ofstream(Folder() / "Japanese") << "in the way";
  const FillResult r = FillFromStarter(Folder(), starter_.Path());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("Japanese"), std::string::npos) << r.problems[0];
  EXPECT_EQ(Read(Folder() / "English" / "35.wav"), "en 35");
  EXPECT_EQ(Read(Folder() / "zuno01.ini"), "starter settings");
}

TEST_F(FillTest, InstalledIntoTheUsersOwnFolderItStillFillsIt) {
  // cmake --install --prefix ~/.local: share/zuno is the user's folder.
  const FillResult r = FillFromStarter(starter_.Path(), starter_.Path());
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(Read(starter_.Path() / "English" / "35.wav"), "en 35");
  EXPECT_EQ(Read(starter_.Path() / "zuno01.ini"), "starter settings");
}

TEST_F(FillTest, FindStarterTakesTheFirstPlaceWithSettings) {
  test::TempDir empty;
  EXPECT_EQ(FindStarter({empty.Path(), starter_.Path()}), starter_.Path());
  EXPECT_EQ(FindStarter({empty.Path()}), std::nullopt);
}

}  // namespace
}  // namespace zuno::launch

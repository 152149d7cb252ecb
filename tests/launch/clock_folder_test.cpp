/*
 * Checks where the clock keeps its files and how a new folder gets its first contents. UserFolder
 * and DataPlaces compute paths from an environment passed in as a function, so those tests need
 * neither real variables nor real folders. DataFolderClash and FillFromStarter do work on disk,
 * inside temporary folders: the first explains why a chosen folder collides with the program's
 * data, the second copies voices and settings without replacing what is there. A folder that
 * already has zuno01.ini counts as set up and is not filled.
 */
#include "launch/clock_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;

// Stands in for getenv: a missing name gives null, a variable set to "" gives an empty string, and
// the two can be told apart. The pointer leads into the map held by the returned function, so it
// must not be used after that function is gone.
GetEnv Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// An absolute XDG_DATA_HOME wins, even without HOME. An empty or relative one is ignored in favour
// of HOME/.local/share, and with no usable HOME either the result is an empty path.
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

TEST(DataPlacesTest, BesideTheProgramFirstThenTheDataDirs) {
  EXPECT_EQ(DataPlaces("/opt/z/bin/zuno", Env({})),
            (std::vector<fs::path>{"/opt/z/share/zuno-data", "/usr/local/share/zuno-data",
                                   "/usr/share/zuno-data"}));
  // Of the four entries in "/a:rel::/b/" the relative and the empty one are dropped, and the
  // trailing slash of "/b/" leaves no trace in the result. Setting the variable replaces the /usr
  // defaults instead of adding to them.
  EXPECT_EQ(DataPlaces("/opt/z/bin/zuno", Env({{"XDG_DATA_DIRS", "/a:rel::/b/"}})),
            (std::vector<fs::path>{"/opt/z/share/zuno-data", "/a/zuno-data", "/b/zuno-data"}));
  // With no program path there is no folder beside it to offer, so the data dirs stand alone.
  EXPECT_EQ(DataPlaces("", Env({{"XDG_DATA_DIRS", "/a"}})), (std::vector<fs::path>{"/a/zuno-data"}));
}

// With this prefix both folders land in the same share directory, and only the names zuno and
// zuno-data keep the user's files apart from the installed ones.
TEST(DataPlacesTest, UnderTheUsersOwnPrefixTheDataIsNotTheClockFolder) {
  // cmake --install --prefix ~/.local: bin/ and share/ are the user's own.
  const auto env = Env({{"HOME", "/home/ann"}});
  const auto places = DataPlaces("/home/ann/.local/bin/zuno", env);
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.front(), "/home/ann/.local/share/zuno-data");
  EXPECT_EQ(UserFolder(env), "/home/ann/.local/share/zuno");
  for (const auto& p : places) EXPECT_NE(p, UserFolder(env));
}

class DataFolderClashTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Data()); }
  fs::path Data() const { return root_.Path() / "share" / "zuno-data"; }
  // The first place does not exist, so a clash has to be found past it in the second. Pass own as
  // true for the user's own folder, which has the extra rule that it may not contain the data.
  std::optional<std::string> Clash(const fs::path& folder, bool own) const {
    return DataFolderClash(folder, {root_.Path() / "nowhere" / "zuno-data", Data()}, own);
  }

  test::TempDir root_;
};

TEST_F(DataFolderClashTest, ApartFoldersAreFine) {
  EXPECT_EQ(Clash(root_.Path() / "share" / "zuno", true), std::nullopt);
  // A name that begins like the data folder's is another folder.
  EXPECT_EQ(Clash(root_.Path() / "share" / "zuno-data2", true), std::nullopt);
  EXPECT_EQ(Clash(root_.Path() / "share" / "zuno-dat", true), std::nullopt);
  // Only the user's own folder may not hold the data.
  EXPECT_EQ(Clash(root_.Path(), false), std::nullopt);
}

TEST_F(DataFolderClashTest, TheDataFolderItselfIsRefused) {
  for (bool own : {true, false}) {
    const auto clash = Clash(Data(), own);
    ASSERT_TRUE(clash.has_value());
    // The message names the resolved path, so the expectation is resolved too; the temporary
    // folder may itself be reached through a link.
    EXPECT_EQ(*clash, "it is the program's data folder " + fs::canonical(Data()).string());
  }
}

TEST_F(DataFolderClashTest, AFolderInsideTheDataIsRefusedThoughItDoesNotExistYet) {
  // None of these exist, and "a/b" lacks two levels, so the check cannot rely on the whole path
  // being resolvable.
  for (const fs::path& inside : {Data() / "voices", Data() / "zuno", Data() / "a" / "b"}) {
    const auto clash = Clash(inside, true);
    ASSERT_TRUE(clash.has_value()) << inside;
    EXPECT_EQ(clash->rfind("it lies inside the program's data folder ", 0), 0u) << *clash;
  }
}

TEST_F(DataFolderClashTest, TheUsersOwnFolderMayNotHoldTheData) {
  // Installed with a prefix inside the user's clock folder.
  const auto clash = Clash(root_.Path(), true);
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(*clash, "it holds the program's data folder " + fs::canonical(Data()).string());
}

// Covers a link to the data folder, a path going through that link, a ".." after share/zuno, which
// does not exist here, and a trailing slash.
TEST_F(DataFolderClashTest, NoSpellingGetsPast) {
  fs::create_directories(root_.Path() / "elsewhere");
  fs::create_directory_symlink(Data(), root_.Path() / "elsewhere" / "zuno");
  EXPECT_TRUE(Clash(root_.Path() / "elsewhere" / "zuno", true).has_value());
  EXPECT_TRUE(Clash(root_.Path() / "elsewhere" / "zuno" / "English", false).has_value());
  EXPECT_TRUE(Clash(root_.Path() / "share" / "zuno" / ".." / "zuno-data" / ".", false).has_value());
  EXPECT_TRUE(Clash(Data() / "", false).has_value());
}

class FillTest : public ::testing::Test {
 protected:
  // Builds a starter with three clips, one settings file and two decoys: a loose file among the
  // voice folders and a word table. A complete fill therefore copies exactly 4 files.
  void SetUp() override {
    fs::create_directories(starter_.Path() / "voices" / "English");
    fs::create_directories(starter_.Path() / "voices" / "Japanese");
    starter_.Write("voices/English/08h.wav", "en 8");
    starter_.Write("voices/English/35.wav", "en 35");
    starter_.Write("voices/Japanese/08h.wav", "ja 8");
    starter_.Write("voices/stray.txt", "not a voice");
    fs::create_directories(starter_.Path() / "tables");
    starter_.Write("tables/en.txt", "word table");
    fs::create_directories(starter_.Path() / "starter");
    starter_.Write("starter/zuno01.ini", "starter settings");
  }
  // SetUp does not create this folder or its parent, so a first start has to make both.
  fs::path Folder() const { return home_.Path() / "share" / "zuno"; }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  test::TempDir starter_, home_;
};

TEST_F(FillTest, FirstStartCopiesTheVoiceFoldersAndTheSettings) {
  const FillResult r = FillFromStarter(Folder(), starter_.Path());
  // The streamed message is evaluated only when the check fails, that is, when problems has a
  // first element.
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.copied, 4);
  EXPECT_EQ(Read(Folder() / "English" / "08h.wav"), "en 8");
  EXPECT_EQ(Read(Folder() / "English" / "35.wav"), "en 35");
  EXPECT_EQ(Read(Folder() / "Japanese" / "08h.wav"), "ja 8");
  EXPECT_EQ(Read(Folder() / "zuno01.ini"), "starter settings");
  EXPECT_FALSE(fs::exists(Folder() / "stray.txt")) << "only voice folders are copied";
  EXPECT_FALSE(fs::exists(Folder() / "tables")) << "word tables are the voice tool's";
  EXPECT_FALSE(fs::exists(Folder() / "en.txt"));
}

TEST_F(FillTest, AFolderWithSettingsIsLeftAlone) {
  fs::create_directories(Folder());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // fill looks at it.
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
  // Of the 4 starter files the existing 08h.wav is skipped, which leaves 35.wav, the Japanese clip
  // and the settings.
  EXPECT_EQ(r.copied, 3);
  EXPECT_EQ(Read(Folder() / "English" / "08h.wav"), "my own 8");
  EXPECT_EQ(Read(Folder() / "English" / "35.wav"), "en 35");
  EXPECT_EQ(Read(Folder() / "zuno01.ini"), "starter settings");
}

TEST_F(FillTest, ADanglingLinkIsNotReplacedEither) {
  fs::create_directories(Folder() / "English");
  // An existence test that follows links reports a dangling link as absent; the fill must still
  // treat the name as taken.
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

TEST_F(FillTest, FindStarterTakesTheFirstPlaceWithSettings) {
  test::TempDir empty;
  // The empty folder exists and comes first, yet is passed over: being there is not enough to be a
  // starter.
  EXPECT_EQ(FindStarter({empty.Path(), starter_.Path()}), starter_.Path());
  EXPECT_EQ(FindStarter({empty.Path()}), std::nullopt);
}

}  // namespace
}  // namespace zuno::launch

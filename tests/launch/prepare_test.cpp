// The start as a user installed it under the prefix ~/.local, where the
// program's data and the user's clock folder ($XDG_DATA_HOME/zuno) are both
// in ~/.local/share: they stay two folders, and a clock folder that would
// be one with the data, or nest with it, is refused.

#include "launch/prepare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;

// Every file below `dir`, relative to it.
std::set<std::string> Files(const fs::path& dir) {
  std::set<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir).string());
  return files;
}

class DotLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    home_ = tmp_.Path() / "home";
    Install(home_ / ".local");
    vars_ = {{"HOME", home_.string()}, {"XDG_DATA_DIRS", (tmp_.Path() / "no-data-dirs").string()}};
  }
  void TearDown() override { fs::current_path(start_); }

  // What cmake --install puts into the program's data folder.
  static void Install(const fs::path& prefix) {
    const fs::path data = prefix / "share" / "zuno-data";
    fs::create_directories(data / "voices" / "English");
    fs::create_directories(data / "starter");
    fs::create_directories(data / "tables");
    std::ofstream(data / "voices" / "English" / "08h.wav") << "eight";
    std::ofstream(data / "starter" / "zuno01.ini") << "starter settings";
    std::ofstream(data / "tables" / "en.txt") << "voice = en\n";
  }

  Prepared Start(const std::vector<std::string>& args, const fs::path& prefix) {
    out_.str("");
    err_.str("");
    auto env = [this](const char* name) -> const char* {
      auto it = vars_.find(name);
      return it == vars_.end() ? nullptr : it->second.c_str();
    };
    return Prepare(args, (prefix / "bin" / "zuno").string(), env, out_, err_);
  }

  test::TempDir tmp_;
  fs::path start_, home_;
  std::map<std::string, std::string> vars_;
  std::ostringstream out_, err_;
};

TEST_F(DotLocalTest, TheClockFolderAndTheProgramsDataAreTwoFolders) {
  const fs::path data = home_ / ".local/share/zuno-data", own = home_ / ".local/share/zuno";
  const auto installed = Files(data);
  const Prepared p = Start({"--home"}, home_ / ".local");
  EXPECT_EQ(p.exitCode, std::nullopt) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), own));
  // The user's folder has the voices and the settings, nothing else of the
  // program's; the data folder is as installed.
  EXPECT_EQ(Files(own), (std::set<std::string>{"English/08h.wav", "zuno01.ini"}));
  EXPECT_EQ(Files(data), installed);
  // Saved settings and a voice of the user's own stay theirs.
  std::ofstream(own / "zuno01.ini") << "mine";
  fs::create_directory(own / "Mine");
  fs::current_path(start_);
  EXPECT_EQ(Start({"--home"}, home_ / ".local").exitCode, std::nullopt) << err_.str();
  EXPECT_EQ(Files(data), installed);
}

TEST_F(DotLocalTest, APrefixInsideTheClockFolderIsRefused) {
  const fs::path own = home_ / ".local/share/zuno";
  Install(own);
  const Prepared p = Start({"--home"}, own);
  EXPECT_EQ(p.exitCode, kExitFailed);
  EXPECT_NE(err_.str().find("zuno: will not use " + own.string() + " as your clock folder: it holds the "
                            "program's data folder " +
                            fs::canonical(own / "share/zuno-data").string()),
            std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(own / "zuno01.ini"));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), start_));
}

TEST_F(DotLocalTest, AClockFolderInsideTheDataIsRefused) {
  const fs::path data = home_ / ".local/share/zuno-data";
  vars_["XDG_DATA_HOME"] = data.string();
  const Prepared p = Start({"--home", "--speak"}, home_ / ".local");
  EXPECT_EQ(p.exitCode, kExitFailed);
  EXPECT_NE(err_.str().find("it lies inside the program's data folder"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("set XDG_DATA_HOME to another folder"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(data / "zuno"));
}

TEST_F(DotLocalTest, NoClockRunsInTheData) {
  const fs::path data = home_ / ".local/share/zuno-data";
  EXPECT_EQ(Start({"--folder", data.string()}, home_ / ".local").exitCode, kExitFailed);
  EXPECT_NE(err_.str().find("zuno: will not run in " + data.string() + ": it is the program's data folder"),
            std::string::npos)
      << err_.str();
  fs::current_path(data / "voices");
  EXPECT_EQ(Start({}, home_ / ".local").exitCode, kExitFailed);
  EXPECT_NE(err_.str().find("lies inside the program's data folder"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(data / "zuno01.ini"));
  // Beside it, and in a folder that holds it, a clock runs as ever.
  fs::current_path(start_);
  EXPECT_EQ(Start({"--folder", (home_ / ".local/share").string()}, home_ / ".local").exitCode, std::nullopt)
      << err_.str();
  fs::current_path(home_);
  EXPECT_EQ(Start({}, home_ / ".local").exitCode, std::nullopt) << err_.str();
}

}  // namespace
}  // namespace zuno::launch

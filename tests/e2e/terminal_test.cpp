// The real zuno binary on a terminal with no display at all: help, version
// and usage errors come without Qt ever starting (it would abort for want
// of a display).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "temp_dir.h"
#include "launched_program.h"

namespace zuno::e2e {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::vector<std::string> args;
  int exitCode;
  std::string out;  // the start of stdout
  std::string err;  // part of stderr
};

TEST(TerminalTest, AnswersWithoutADisplay) {
  const std::string usage = "usage: zuno [--folder DIR | --home]\n";
  // One line and a hint, GNU style, never the whole help.
  const auto bad = [](const std::string& error) {
    return "zuno: " + error + "\nTry 'zuno --help' for more information.\n";
  };
  const Case cases[] = {
      {{"--version"}, 0, std::string("zuno ") + ZUNO_VERSION + "\n", ""},
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--home", "--version"}, 0, std::string("zuno ") + ZUNO_VERSION + "\n", ""},
      {{"--bogus"}, 2, "", bad("unrecognized option '--bogus'")},
      {{"--folder"}, 2, "", bad("option '--folder' requires an argument")},
      {{"tomorrow"}, 2, "", bad("unexpected argument \"tomorrow\"")},
      {{"--folder", "/nonexistent/zuno"}, 1, "", "zuno: cannot run in /nonexistent/zuno"},
  };
  for (const Case& c : cases) {
    zuno::test::TempDir dir;
    const std::string home = dir.File("home");
    fs::create_directory(home);
    std::vector<std::string> argv = {ZUNO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    const std::string out = dir.File("out"), err = dir.File("err");
    // No display of any kind, and a home the program may not fill.
    const auto env = Environment({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HOME",
                                  "XDG_DATA_HOME"},
                                 {"HOME=" + home});
    const pid_t pid = Launch(argv, env, dir.Path().string(), out, err);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(pid, &status, std::chrono::seconds(30))) << line;
    ASSERT_TRUE(WIFEXITED(status)) << line << " status " << status << "\n" << ReadFile(err);
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << line << "\n" << ReadFile(err);
    EXPECT_EQ(ReadFile(out).rfind(c.out, 0), 0u) << line << " printed:\n" << ReadFile(out);
    if (c.out.empty()) {
      EXPECT_EQ(ReadFile(out), "") << line;
    }
    if (c.exitCode == 2) {
      EXPECT_EQ(ReadFile(err), c.err) << line;
    }
    EXPECT_NE(ReadFile(err).find(c.err), std::string::npos) << line << " said:\n" << ReadFile(err);
    if (c.err.empty()) {
      EXPECT_EQ(ReadFile(err), "") << line;
    }
    EXPECT_TRUE(fs::is_empty(home)) << line << " touched the home folder";
  }
}

}  // namespace
}  // namespace zuno::e2e

/*
 * Tests the command line in two ways. The Cli tests go through RunTool and look at parsing,
 * messages and statuses; the Program tests start the built executable with RunProgram, which
 * catches its output in files of a temporary folder and reads them back after it ends. A status of
 * 2 means the command line was wrong, 1 that the line was fine but the work failed, and 0 success.
 * What was asked for goes to stdout and complaints go to stderr.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "launch/installation.h"
#include "voice_fixture.h"

// Handed on to the started program, so a variable changed in this process with setenv reaches it.
extern char** environ;

namespace zuno::voice::test {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Cli, HelpGoesToStdout) {
  // Only the first element spells out its type: the list's element type is deduced from it, and
  // bare braces alone would not deduce. The last case asks for help after a command that lacks its
  // folder and time, and still gets it.
  for (auto args : {std::vector<std::string>{"--help"}, {"-h"}, {"say", "--help"}}) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: zuno-voice make", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(Cli, ArgumentErrorsGiveStatusAndMessage) {
  TempDir dir;
  MakeUpFolder(dir.Path(), "En");
  const std::string f = dir.Path().string(), none = (dir.Path() / "none").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // The message may be just the start of what is printed, as the test looks for it as a part.
  // "-1:00" begins with a dash and is therefore taken for an option, not for a bad time. Types are
  // matched by case, so "en" is unknown while "En" is not. The last five cases have status 1 or,
  // for "../en", 2: a language name of the wrong form is a usage error, one without a table is
  // not.
  const Case cases[] = {
      {{}, 2, "no command given"},
      {{"speak", f}, 2, "unknown command \"speak\""},
      {{"--bogus"}, 2, "unrecognized option '--bogus'"},
      {{"say", f, "--type", "En", "24:00"}, 2, "\"24:00\" is not a time HH:MM"},
      {{"say", f, "--type", "En", "8:60"}, 2, "\"8:60\" is not a time"},
      {{"say", f, "--type", "En", "8:5"}, 2, "\"8:5\" is not a time"},
      {{"say", f, "--type", "En", "835"}, 2, "\"835\" is not a time"},
      {{"say", f, "--type", "En", "-1:00"}, 2, "say has no option -1:00"},
      {{"say", f, "--type", "En"}, 2, "say needs a FOLDER and a time"},
      {{"say", f, "--type", "Xx", "8:35"}, 2, "unknown speech type \"Xx\""},
      {{"check", f, "--type", "en"}, 2, "unknown speech type \"en\""},
      {{"check", f}, 2, "check needs --type T"},
      {{"check", "--type", "En"}, 2, "check needs a FOLDER"},
      {{"check", f, "g", "--type", "En"}, 2, "unexpected argument \"g\""},
      {{"check", f, "--type", "En", "--type", "Ja"}, 2, "--type is given twice"},
      {{"check", f, "--type"}, 2, "option '--type' requires an argument"},
      {{"make", f, "--type", "En", "--lang", "en", "--force=yes"}, 2, "option '--force' doesn't allow an argument"},
      {{"check", f, "--type", "En", "-o", "x.wav"}, 2, "check has no option -o"},
      {{"make", f, "--type", "En"}, 2, "make needs either --lang L or --table FILE"},
      {{"make", f, "--type", "En", "--lang", "en", "--table", "t"}, 2, "make needs either --lang L or --table FILE"},
      {{"make", f, "--type", "En", "--lang", "../en"}, 2, "--lang wants a language name"},
      {{"make", f, "--type", "En", "--lang", "qq"}, 1, "no word table for language \"qq\""},
      {{"make", f, "--type", "En", "--table", none}, 1, "no word table " + none},
      {{"check", none, "--type", "En"}, 1, "no folder " + none},
      {{"say", none, "--type", "En", "8:35"}, 1, "no folder " + none},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    EXPECT_TRUE(Has(run.err, "zuno-voice: " + c.message)) << line << "\n" << run.err;
    // A bad line gets a hint, not the whole help.
    EXPECT_FALSE(Has(run.err, "usage: zuno-voice")) << line << "\n" << run.err;
    // Compares two truths, so the hint must appear with status 2 and must be absent with status 1,
    // where the help would not solve the problem.
    EXPECT_EQ(Has(run.err, "\nTry 'zuno-voice --help' for more information.\n"), c.status == 2)
        << line << "\n" << run.err;
  }
}

TEST(Cli, VersionIsTheClocksAndGoesToStdout) {
  for (auto args : {std::vector<std::string>{"--version"}, {"make", "--version"}}) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 0);
    // ZUNO_VERSION is a string literal that the compiler joins with its neighbours, so it has to
    // be defined with its quotes.
    EXPECT_EQ(run.out, "zuno-voice " ZUNO_VERSION "\n");
    EXPECT_EQ(run.err, "");
  }
  // Help comes first, as the clock's does.
  EXPECT_EQ(RunTool({"--version", "--help"}).out.rfind("usage: zuno-voice", 0), 0u);
}

TEST(Cli, OptionsTakeEqualsAndDoubleDashEndsThem) {
  TempDir dir;
  MakeUpFolder(dir.Path() / "-odd", "En");
  // A value joined with = has to work like one given separately, and the bare -- must not be taken
  // for the folder.
  const ToolRun run = RunTool({"check", "--type=En", "--", (dir.Path() / "-odd").string()});
  EXPECT_EQ(run.status, 0) << run.err;
}

// The built program, as a user runs it.
ToolRun RunProgram(const std::vector<std::string>& args, const TempDir& dir) {
  // The arguments are copied because argv wants writable char pointers. The pointers are taken
  // only once the vector is full, since growing it could move the strings and leave them dangling.
  std::vector<std::string> all = {ZUNO_VOICE_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Files need no reader while the program runs, whereas a full pipe would block it. Each run in
  // the same folder truncates the last one's output, which is already copied into its ToolRun.
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ToolRun r;
  // Returns an error number instead of setting errno, and does no PATH search, so argv[0] has to
  // be a usable path.
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  EXPECT_EQ(spawned, 0) << argv[0];
  if (spawned != 0) return r;
  int status = 0;
  // The output files are read only after this wait, when the program has written all it will.
  waitpid(pid, &status, 0);
  // A program killed by a signal has no exit status; -1 makes it fail a comparison with 0, 1 or 2.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = dir.Read("stdout");
  r.err = dir.Read("stderr");
  return r;
}

TEST(Program, HelpAndBadArguments) {
  TempDir dir;
  const ToolRun help = RunProgram({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: zuno-voice", 0), 0u) << help.out;
  EXPECT_TRUE(Has(help.out, "Languages: de, en, it, ja")) << help.out;

  const ToolRun version = RunProgram({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zuno-voice " ZUNO_VERSION "\n");

  const ToolRun bad = RunProgram({"say", dir.Path().string(), "--type", "En", "25:00"}, dir);
  EXPECT_EQ(bad.status, 2);
  // Compared whole, unlike in the table of cases above, so this pins the full wording and shows
  // that nothing else reaches stderr.
  EXPECT_EQ(bad.err, "zuno-voice: \"25:00\" is not a time HH:MM (0:00 to 23:59)\n"
                     "Try 'zuno-voice --help' for more information.\n");
  EXPECT_EQ(bad.out, "");

  const ToolRun bogus = RunProgram({"--bogus"}, dir);
  EXPECT_EQ(bogus.status, 2);
  EXPECT_EQ(bogus.err, "zuno-voice: unrecognized option '--bogus'\nTry 'zuno-voice --help' for more information.\n");
}

// The shipped table is found at run time, beside the program or in the
// source tree.
TEST(Program, MakeCheckAndSay) {
  TempDir dir;
  const std::string folder = (dir.Path() / "English").string(), out = dir.File("835.wav");
  const ToolRun made = RunProgram({"make", folder, "--type", "En", "--lang", "en"}, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  const ToolRun checked = RunProgram({"check", folder, "--type", "En"}, dir);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  // 8:35 is spoken as 08h, 30 and 05m, so this takes away the middle clip of the time said below.
  fs::remove(fs::path(folder) / "30.wav");
  const ToolRun incomplete = RunProgram({"check", folder, "--type", "En"}, dir);
  EXPECT_EQ(incomplete.status, 1);
  EXPECT_TRUE(Has(incomplete.out, "missing: 30.wav")) << incomplete.out;

  // A missing clip only earns a warning here: say leaves it out, still writes the file and exits
  // with 0, whereas check gave 1 for the same folder.
  const ToolRun said = RunProgram({"say", folder, "--type", "En", "8:35", "-o", out}, dir);
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_TRUE(Has(said.err, "missing clip")) << said.err;
  Pcm expected = ReadPcm(fs::path(folder) / "08h.wav").samples;
  const Pcm five = ReadPcm(fs::path(folder) / "05m.wav").samples;
  expected.insert(expected.end(), five.begin(), five.end());
  // Sample for sample the hour followed directly by the minute, with no gap put in for the skipped
  // clip.
  EXPECT_EQ(ReadPcm(out).samples, expected);
}

// A user who links a recording into another folder and writes there gets
// told, on stderr, and keeps the recording.
TEST(Program, SayRefusesToOverwriteAClipThroughALink) {
  TempDir dir;
  const fs::path v = dir.Path() / "v";
  MakeUpFolder(v, "En");
  fs::create_directory(dir.Path() / "mine");
  // A hard link is a second name for the same file, with no target to resolve, so comparing paths
  // is not enough to recognise it. The symbolic link covers the other route to the same clip.
  fs::create_hard_link(v / "08h.wav", dir.Path() / "mine" / "hard.wav");
  fs::create_symlink(v / "08h.wav", dir.Path() / "mine" / "sym.wav");
  const std::string clip = ReadBytes(v / "08h.wav");
  for (const char* name : {"hard.wav", "sym.wav"}) {
    const std::string out = (dir.Path() / "mine" / name).string();
    const ToolRun run = RunProgram({"say", v.string(), "--type", "En", "8:35", "-o", out}, dir);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_TRUE(Has(run.err, "zuno-voice: will not write " + out + " into the voice folder " + v.string() +
                                 " it reads (through a link it is " + (v / "08h.wav").string() + ")"))
        << run.err;
    // Checked after each attempt, since a refusal that came after opening the file for writing
    // would already have emptied it.
    EXPECT_EQ(ReadBytes(v / "08h.wav"), clip) << name;
  }
}

// The real player with no sound server to reach: the tool a user runs to
// find out why there is no sound says so.
TEST(Program, SayWithoutASoundServerFails) {
  TempDir dir;
  MakeUpFolder(dir.Path() / "v", "En");
  const char* old = std::getenv("PULSE_SERVER");
  // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
  // returned.
  const std::string saved = old != nullptr ? old : "";
  // Nothing creates this socket, so the connection fails whether or not the machine running the
  // test has a sound server.
  const std::string nowhere = "unix:" + dir.File("no-server");
  ::setenv("PULSE_SERVER", nowhere.c_str(), 1);
  const ToolRun run = RunProgram({"say", (dir.Path() / "v").string(), "--type", "En", "8:35"}, dir);
  // Put back before the results are checked, for the tests that follow in this process. A variable
  // that was unset is unset again, as an empty value would not be the same thing.
  if (old != nullptr) {
    ::setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    ::unsetenv("PULSE_SERVER");
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err, "zuno-voice: cannot play: no sound server: ")) << run.err;
  EXPECT_TRUE(Has(run.err, "(PULSE_SERVER is " + nowhere + ")")) << run.err;
}

}  // namespace
}  // namespace zuno::voice::test

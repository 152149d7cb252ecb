#include "launch/command_line.h"

#include <gtest/gtest.h>

namespace zuno::launch {
namespace {

struct Case {
  std::vector<std::string> args;
  Action action;
  Where where;
  std::string folder;
  std::string error;  // part of it, for BadUsage
};

TEST(CommandLineTest, ReadsEveryFormAndRefusesWhatItDoesNotKnow) {
  const Case cases[] = {
      {{}, Action::Run, Where::Here, "", ""},
      {{"--folder", "/srv/clock"}, Action::Run, Where::Folder, "/srv/clock", ""},
      {{"--folder=/srv/clock"}, Action::Run, Where::Folder, "/srv/clock", ""},
      {{"--folder", "-odd name"}, Action::Run, Where::Folder, "-odd name", ""},
      {{"--home"}, Action::Run, Where::Home, "", ""},
      {{"--help"}, Action::Help, Where::Here, "", ""},
      {{"-h"}, Action::Help, Where::Here, "", ""},
      {{"--version"}, Action::Version, Where::Here, "", ""},
      {{"--version", "--help"}, Action::Help, Where::Here, "", ""},
      {{"--home", "--version"}, Action::Version, Where::Home, "", ""},
      // Qt's own options are QApplication's to take.
      {{"-platform", "offscreen", "--home"}, Action::Run, Where::Home, "", ""},
      {{"-style", "fusion", "-reverse"}, Action::Run, Where::Here, "", ""},
      {{"--bogus"}, Action::BadUsage, Where::Here, "", "unknown option --bogus"},
      {{"-x"}, Action::BadUsage, Where::Here, "", "unknown option -x"},
      {{"--help=yes"}, Action::BadUsage, Where::Here, "", "--help takes no value"},
      {{"--version="}, Action::BadUsage, Where::Here, "", "--version takes no value"},
      {{"--bogus=1"}, Action::BadUsage, Where::Here, "", "unknown option --bogus=1"},
      {{"--folder"}, Action::BadUsage, Where::Here, "", "--folder needs a folder"},
      {{"--folder="}, Action::BadUsage, Where::Here, "", "--folder needs a folder"},
      {{"--home=x"}, Action::BadUsage, Where::Here, "", "--home takes no value"},
      {{"--home", "--folder", "a"}, Action::BadUsage, Where::Here, "", "once"},
      {{"--folder", "a", "--folder", "b"}, Action::BadUsage, Where::Here, "", "once"},
      {{"-platform"}, Action::BadUsage, Where::Here, "", "-platform needs a value"},
      {{"clock"}, Action::BadUsage, Where::Here, "", "unexpected argument \"clock\""},
      // A bad line is bad even when it asks for help.
      {{"--help", "--bogus"}, Action::BadUsage, Where::Here, "", "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.action, c.action) << line;
    if (c.action == Action::BadUsage) {
      EXPECT_NE(got.error.find(c.error), std::string::npos) << line << " said: " << got.error;
      continue;
    }
    EXPECT_EQ(got.where, c.where) << line;
    EXPECT_EQ(got.folder, c.folder) << line;
  }
}

TEST(CommandLineTest, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  for (const char* option : {"--folder DIR", "--home", "--help", "--version", "XDG_DATA_HOME"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace zuno::launch

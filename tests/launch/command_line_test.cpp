/*
 * Checks how the launcher's arguments become an action, a place and a folder, and what the usage
 * text tells the user. One table drives ParseCommandLine through accepted and refused lines, and a
 * refused line is judged by its error text alone. The remaining tests search the usage text for
 * phrases instead of comparing it whole, so its layout can change freely.
 */
#include "launch/command_line.h"

#include <gtest/gtest.h>

namespace zuno::launch {
namespace {

// One command line, without the program name, and what it must parse to. For BadUsage the where
// and folder values are placeholders that the loop does not compare.
struct Case {
  std::vector<std::string> args;
  Action action;
  Where where;
  std::string folder;
  std::string error;  // part of it, for BadUsage
};

TEST(CommandLineTest, ReadsEveryFormAndRefusesWhatItDoesNotKnow) {
  // The rows fix an order of precedence: a usage error beats everything, then help, then version,
  // then speak or stop-alarm, and a plain run is what remains. So "--version --help" is Help, but
  // "--speak --stop-alarm --help" is BadUsage. An option that takes a value uses up the next
  // argument whatever it looks like, which is why "-odd name" is a folder and "offscreen" is not
  // an unexpected argument. "--home" and "--folder" share one choice of place, so a second one of
  // either is refused.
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
      {{"--speak"}, Action::Speak, Where::Here, "", ""},
      {{"--home", "--speak"}, Action::Speak, Where::Home, "", ""},
      {{"--stop-alarm", "--folder", "/srv/clock"}, Action::StopAlarm, Where::Folder, "/srv/clock", ""},
      {{"--folder=/srv/clock", "--stop-alarm"}, Action::StopAlarm, Where::Folder, "/srv/clock", ""},
      // Help and version come first, whatever is asked of the clock.
      {{"--speak", "--help"}, Action::Help, Where::Here, "", ""},
      {{"--stop-alarm", "--version"}, Action::Version, Where::Here, "", ""},
      {{"-platform", "offscreen", "--speak"}, Action::Speak, Where::Here, "", ""},
      // Qt's own options are QApplication's to take.
      {{"-platform", "offscreen", "--home"}, Action::Run, Where::Home, "", ""},
      {{"-style", "fusion", "-reverse"}, Action::Run, Where::Here, "", ""},
      {{"--bogus"}, Action::BadUsage, Where::Here, "", "unrecognized option '--bogus'"},
      {{"-x"}, Action::BadUsage, Where::Here, "", "unrecognized option '-x'"},
      {{"--help=yes"}, Action::BadUsage, Where::Here, "", "option '--help' doesn't allow an argument"},
      {{"--version="}, Action::BadUsage, Where::Here, "", "option '--version' doesn't allow an argument"},
      {{"--bogus=1"}, Action::BadUsage, Where::Here, "", "unrecognized option '--bogus=1'"},
      {{"--folder"}, Action::BadUsage, Where::Here, "", "option '--folder' requires an argument"},
      {{"--folder="}, Action::BadUsage, Where::Here, "", "option '--folder' requires an argument"},
      {{"--home=x"}, Action::BadUsage, Where::Here, "", "option '--home' doesn't allow an argument"},
      {{"--speak=now"}, Action::BadUsage, Where::Here, "", "option '--speak' doesn't allow an argument"},
      {{"--stop-alarm="}, Action::BadUsage, Where::Here, "", "option '--stop-alarm' doesn't allow an argument"},
      {{"--speak", "--stop-alarm"}, Action::BadUsage, Where::Here, "", "--speak or --stop-alarm, not both"},
      {{"--stop-alarm", "--home", "--speak"}, Action::BadUsage, Where::Here, "", "not both"},
      {{"--speak", "--speak"}, Action::BadUsage, Where::Here, "", "give --speak once"},
      {{"--stop-alarm", "--stop-alarm"}, Action::BadUsage, Where::Here, "", "give --stop-alarm once"},
      {{"--speak", "--stop-alarm", "--help"}, Action::BadUsage, Where::Here, "", "not both"},
      {{"-speak"}, Action::BadUsage, Where::Here, "", "unrecognized option '-speak'"},
      {{"--home", "--folder", "a"}, Action::BadUsage, Where::Here, "", "once"},
      {{"--folder", "a", "--folder", "b"}, Action::BadUsage, Where::Here, "", "once"},
      {{"-platform"}, Action::BadUsage, Where::Here, "", "option '-platform' requires an argument"},
      {{"clock"}, Action::BadUsage, Where::Here, "", "unexpected argument \"clock\""},
      // A bad line is bad even when it asks for help.
      {{"--help", "--bogus"}, Action::BadUsage, Where::Here, "", "unrecognized option '--bogus'"},
  };
  for (const Case& c : cases) {
    // The arguments are joined again to label failures, since the rows have no names.
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.action, c.action) << line;
    if (c.action == Action::BadUsage) {
      // Matching a part keeps short entries such as "once" usable for several messages; the full
      // text is printed when nothing matches.
      EXPECT_NE(got.error.find(c.error), std::string::npos) << line << " said: " << got.error;
      // Skips the comparisons below, because where and folder carry no promise after an error.
      continue;
    }
    EXPECT_EQ(got.where, c.where) << line;
    EXPECT_EQ(got.folder, c.folder) << line;
  }
}

TEST(CommandLineTest, UsageSentencesAreWhole) {
  // The --home text once ended mid-sentence ("the menu entry starts the
  // clock so").
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("as the menu entry does"), std::string::npos) << usage;
  // Looks for "so" at the end of a line, the mark of the broken sentence; the phrase checked just
  // before is the wording that replaced it.
  EXPECT_EQ(usage.find(" so\n"), std::string::npos) << usage;
  EXPECT_EQ(UsageHint(), "Try 'zuno --help' for more information.\n");
}

TEST(CommandLineTest, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  // Besides the options, the list holds an environment variable and a full example command, so
  // dropping either from the help fails here as well.
  for (const char* option : {"--folder DIR", "--home", "--speak", "--stop-alarm", "--help", "--version",
                             "XDG_DATA_HOME", "zuno --home --speak"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace zuno::launch

/*
 * Turns the program's arguments into a CommandLine saying what to do and in which folder, and
 * supplies the texts for help, usage hint and version. ParseCommandLine goes through the arguments
 * once and returns through Bad at the first mistake. Qt's own options are recognised only so that
 * they can be passed over, since Qt reads them from argv itself.
 */
#include "launch/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "launch/installation.h"

namespace zuno::launch {
namespace {

// QGuiApplication's and QApplication's own options, which they take out of
// argv themselves.
constexpr std::array<std::string_view, 14> kQtWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-display", "-geometry", "-style", "-stylesheet",
    "-session", "-name", "-title"};
// These stand alone. An option that takes a value belongs in the list above, or its value would be
// refused as an unexpected argument.
constexpr std::array<std::string_view, 4> kQtFlags = {"-reverse", "-widgetcount", "-nograb",
                                                      "-dograb"};

// A template because the two lists differ in length, which is part of an array's type.
template <std::size_t N>
bool IsOneOf(const std::string& arg, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), arg) != names.end();
}

// Starts from a fresh CommandLine, so nothing parsed before the mistake reaches the caller.
CommandLine Bad(std::string error) {
  CommandLine c;
  c.action = Action::BadUsage;
  c.error = std::move(error);
  return c;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  // Help and version are only noted here and the scan goes on, so a mistake later in the line
  // still wins: "--help --bogus" is bad usage.
  bool help = false, version = false, placed = false;
  Action request = Action::Run;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A copy, because the part from "=" on is cut off below; args[i] stays whole for the error
    // messages.
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first "=" only: "--folder=/a=b" gives the value "/a=b".
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        hasValue = true;
      }
    }
    // Only --folder takes a value this way. "--home=x" is told that it allows none, while
    // "--foo=x" is reported whole as unknown.
    if (hasValue && arg != "--folder") {
      if (arg == "--help" || arg == "--version" || arg == "--home" || arg == "--speak" ||
          arg == "--stop-alarm")
        return Bad("option '" + arg + "' doesn't allow an argument");
      return Bad("unrecognized option '" + args[i] + "'");
    }
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--speak" || arg == "--stop-alarm") {
      const Action asked = arg == "--speak" ? Action::Speak : Action::StopAlarm;
      // Run stands for no request so far. Repeating the same request and mixing the two get
      // different messages.
      if (request == asked) return Bad("give " + arg + " once");
      if (request != Action::Run) return Bad("give --speak or --stop-alarm, not both");
      request = asked;
    } else if (arg == "--folder" || arg == "--home") {
      // One flag serves both options, so "--home --folder DIR" is refused just like either of them
      // given twice.
      if (placed) return Bad("give --folder or --home once");
      placed = true;
      if (arg == "--home") {
        c.where = Where::Home;
        continue;
      }
      if (!hasValue) {
        if (i + 1 >= args.size()) return Bad("option '--folder' requires an argument");
        // Takes the next argument as it stands, even with a leading dash: "--folder --home" names
        // a folder called "--home".
        value = args[++i];
      }
      // Catches "--folder=" as well as an empty argument after --folder.
      if (value.empty()) return Bad("option '--folder' requires an argument");
      c.where = Where::Folder;
      c.folder = value;
    } else if (IsOneOf(arg, kQtWithValue)) {
      if (i + 1 >= args.size()) return Bad("option '" + arg + "' requires an argument");
      // Steps over the value, so that "fusion" in "-style fusion" is not taken for a stray
      // argument.
      ++i;
    } else if (IsOneOf(arg, kQtFlags)) {
      // for QApplication
    } else if (!arg.empty() && arg[0] == '-') {
      return Bad("unrecognized option '" + args[i] + "'");
    } else {
      return Bad("unexpected argument \"" + arg + "\"");
    }
  }
  // Asked for help, the clock helps, whatever else the line says.
  if (help) c.action = Action::Help;
  else if (version) c.action = Action::Version;
  else c.action = request;
  return c;
}

// Written by hand, not derived from the parser, so a change to the options above has to be
// repeated here. The Qt options are accepted but not listed.
std::string UsageText() {
  return "usage: zuno [--folder DIR | --home]\n"
         "       zuno [--folder DIR | --home] --speak | --stop-alarm\n"
         "       zuno --help | --version\n"
         "\n"
         "ZUNO, a desk clock that speaks the time with recorded voices. It runs in\n"
         "the folder it is started in: zuno01.ini and the voice folders are there.\n"
         "\n"
         "  --folder DIR  run in DIR instead\n"
         "  --home        run in your own clock folder, $XDG_DATA_HOME/zuno\n"
         "                (~/.local/share/zuno), as the menu entry does; while it\n"
         "                has no zuno01.ini, it is filled with English, Japanese,\n"
         "                German and Italian voices and a zuno01.ini that speaks\n"
         "                English every 15 minutes (nothing there is ever\n"
         "                overwritten)\n"
         "  --speak       have the clock that runs in the folder speak the time now,\n"
         "                and exit once it has been spoken; with no clock running\n"
         "                there, speak it by the folder's zuno01.ini, with no window\n"
         "  --stop-alarm  stop the alarm that rings in the clock that runs in the\n"
         "                folder\n"
         "  -h, --help    show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "One clock runs per folder: started again on the same folder, zuno brings\n"
         "the running clock to the front and exits. Bind \"zuno --home --speak\" to a\n"
         "key in the desktop's keyboard settings to hear the time from anywhere.\n"
         "Make, check and try out voice folders with zuno-voice (zuno-voice --help).\n"
         "Exit status: 0 done, 1 the folder cannot be used or its clock did not do\n"
         "it, 2 bad arguments.\n";
}

std::string UsageHint() { return "Try 'zuno --help' for more information.\n"; }

// ZUNO_VERSION has to be a string literal: the compiler joins it with its neighbours, and a bare
// number would not compile.
std::string VersionText() { return "zuno " ZUNO_VERSION "\n"; }

}  // namespace zuno::launch

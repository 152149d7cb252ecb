#include "launch/prepare.h"

#include <system_error>

#include "core/settings/settings_file_name.h"

namespace zuno::launch {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> HomeFolder(const std::vector<fs::path>& places, const GetEnv& env, std::ostream& err) {
  const fs::path folder = UserFolder(env);
  if (folder.empty()) {
    err << "zuno: neither XDG_DATA_HOME nor HOME is set; use --folder DIR\n";
    return std::nullopt;
  }
  // Filled from the program's data, and written to by the clock, the
  // user's folder must be apart from it.
  if (const auto clash = DataFolderClash(folder, places, true)) {
    err << "zuno: will not use " << folder.string() << " as your clock folder: " << *clash
        << "; your settings and voices are kept apart from the installed files: set XDG_DATA_HOME"
           " to another folder, or install zuno under another prefix\n";
    return std::nullopt;
  }
  std::error_code ec;
  if (fs::exists(folder / kSettingsFileName, ec)) return folder;
  if (const auto starter = FindStarter(places)) {
    const FillResult r = FillFromStarter(folder, *starter);
    for (const auto& p : r.problems) err << "zuno: " << p << "\n";
  } else {
    err << "zuno: no starter voices found; looked in:\n";
    for (const auto& p : places) err << "  " << p.string() << "\n";
  }
  fs::create_directories(folder, ec);
  if (ec) {
    err << "zuno: cannot create " << folder.string() << ": " << ec.message() << "\n";
    return std::nullopt;
  }
  return folder;
}

}  // namespace

Prepared Prepare(const std::vector<std::string>& args, const std::string& program, const GetEnv& env,
                 std::ostream& out, std::ostream& err) {
  const CommandLine c = ParseCommandLine(args);
  switch (c.action) {
    case Action::Help:
      out << UsageText();
      return {kExitOk};
    case Action::Version:
      out << VersionText();
      return {kExitOk};
    case Action::BadUsage:
      err << "zuno: " << c.error << "\n" << UsageHint();
      return {kExitUsage};
    case Action::Run:
    case Action::Speak:
    case Action::StopAlarm:
      break;
  }
  // A request goes to the clock of the folder it would run in, so a key
  // bound to "zuno --home --speak" finds the clock the menu entry started.
  const Prepared go{std::nullopt, c.action};
  const auto places = DataPlaces(program, env);
  std::error_code ec;
  fs::path folder;
  if (c.where == Where::Home) {
    const auto home = HomeFolder(places, env, err);
    if (!home) return {kExitFailed};
    folder = *home;
  } else {
    folder = c.where == Where::Folder ? fs::path(c.folder) : fs::current_path(ec);
    // Its settings would be saved among the installed files.
    if (const auto clash = DataFolderClash(folder, places, false)) {
      err << "zuno: will not run in " << folder.string() << ": " << *clash
          << "; run the clock in a folder of your own (zuno --home, or zuno --folder DIR)\n";
      return {kExitFailed};
    }
    if (c.where == Where::Here) return go;
  }
  fs::current_path(folder, ec);
  if (ec) {
    err << "zuno: cannot run in " << folder.string() << ": " << ec.message() << "\n";
    return {kExitFailed};
  }
  return go;
}

}  // namespace zuno::launch

#include "launch/prepare.h"

#include <system_error>

#include "launch/command_line.h"

namespace zuno::launch {
namespace fs = std::filesystem;
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFolder = 1;
constexpr int kExitUsage = 2;

std::optional<fs::path> HomeFolder(const std::string& program, const GetEnv& env, std::ostream& err) {
  const fs::path folder = UserFolder(env);
  if (folder.empty()) {
    err << "zuno: neither XDG_DATA_HOME nor HOME is set; use --folder DIR\n";
    return std::nullopt;
  }
  std::error_code ec;
  if (fs::exists(folder / "zuno01.ini", ec)) return folder;
  const auto places = StarterPlaces(program, env);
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

std::optional<int> Prepare(const std::vector<std::string>& args, const std::string& program,
                           const GetEnv& env, std::ostream& out, std::ostream& err) {
  const CommandLine c = ParseCommandLine(args);
  switch (c.action) {
    case Action::Help:
      out << UsageText();
      return kExitOk;
    case Action::Version:
      out << VersionText();
      return kExitOk;
    case Action::BadUsage:
      err << "zuno: " << c.error << "\n\n" << UsageText();
      return kExitUsage;
    case Action::Run:
      break;
  }
  fs::path folder;
  if (c.where == Where::Here) return std::nullopt;
  if (c.where == Where::Folder) {
    folder = c.folder;
  } else if (const auto home = HomeFolder(program, env, err)) {
    folder = *home;
  } else {
    return kExitFolder;
  }
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) {
    err << "zuno: cannot run in " << folder.string() << ": " << ec.message() << "\n";
    return kExitFolder;
  }
  return std::nullopt;
}

std::string ProgramFile() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace zuno::launch

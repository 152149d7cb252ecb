/*
 * Works out which folder the clock may run in and fills a new one from the starter set. DataPlaces
 * lists the candidate data folders, FindStarter picks the first with a starter settings file, and
 * DataFolderClash checks a chosen folder against the same list. FillFromStarter then copies the
 * voices and, last, the settings file, whose presence marks the folder as filled.
 */
#include "launch/clock_folder.h"

#include <algorithm>
#include <system_error>

#include "core/settings/settings_file_name.h"
#include "launch/installation.h"

namespace zuno::launch {
namespace fs = std::filesystem;
namespace {

fs::path StarterSettings(const fs::path& starter) { return starter / "starter" / kSettingsFileName; }

bool IsSet(const char* v) { return v != nullptr && *v != '\0'; }

// Whether `inner` is `outer` or lies below it; both are canonical.
bool Within(const fs::path& inner, const fs::path& outer) {
  // Compares whole path elements, not characters, so /usr/share/zuno-data2 does not count as lying
  // in /usr/share/zuno-data.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last element of "dir/"
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

void CopyIfMissing(const fs::path& from, const fs::path& to, FillResult& r) {
  std::error_code ec;
  // Looks at the link itself, so even a symbolic link that leads nowhere counts as present and is
  // left alone.
  if (fs::exists(fs::symlink_status(to, ec))) return;
  if (fs::copy_file(from, to, fs::copy_options::skip_existing, ec)) ++r.copied;
  if (ec) r.problems.push_back("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

}  // namespace

fs::path UserFolder(const GetEnv& env) {
  const char* data = env("XDG_DATA_HOME");
  if (IsSet(data) && fs::path(data).is_absolute()) return fs::path(data) / "zuno";
  const char* home = env("HOME");
  if (IsSet(home)) return fs::path(home) / ".local" / "share" / "zuno";
  return {};
}

std::vector<fs::path> DataPlaces(const fs::path& program, const GetEnv& env) {
  const fs::path name(kDataFolderName);
  std::vector<fs::path> places;
  if (!program.empty()) places.push_back(DataFolderBeside(program));
  const char* dirs = env("XDG_DATA_DIRS");
  std::string list = IsSet(dirs) ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // With "/a:/b" the starts are 0 and 3; the last end is the length 5, so start becomes 6 and the
  // loop stops.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    const fs::path dir = list.substr(start, end - start);
    // Drops empty entries, as "a::b" has in its middle, along with relative ones.
    if (dir.is_absolute()) places.push_back(dir / name);
    start = end + 1;
  }
  return places;
}

std::optional<fs::path> FindStarter(const std::vector<fs::path>& places) {
  for (const auto& p : places) {
    // The error is not looked at: a place that is missing or cannot be read counts as having no
    // starter.
    std::error_code ec;
    if (fs::is_regular_file(StarterSettings(p), ec)) return p;
  }
  return std::nullopt;
}

std::optional<std::string> DataFolderClash(const fs::path& folder, const std::vector<fs::path>& places,
                                           bool own) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  if (ec) return std::nullopt;  // a folder that cannot be reached is refused where it is entered
  // The weak form also accepts a folder that does not exist yet, as before a first start.
  const fs::path clock = fs::weakly_canonical(absolute, ec);
  if (ec) return std::nullopt;
  for (const auto& place : places) {
    if (!fs::is_directory(place, ec)) continue;
    const fs::path data = fs::canonical(place, ec);
    if (ec) continue;
    // Each lying within the other means they are the same folder. This has to be tested first,
    // because the two checks below also hold for equal paths.
    if (Within(clock, data) && Within(data, clock)) return "it is the program's data folder " + data.string();
    if (Within(clock, data)) return "it lies inside the program's data folder " + data.string();
    if (own && Within(data, clock)) return "it holds the program's data folder " + data.string();
  }
  return std::nullopt;
}

FillResult FillFromStarter(const fs::path& folder, const fs::path& starter) {
  FillResult r;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / kSettingsFileName, ec))) return r;
  fs::create_directories(folder, ec);
  if (ec) {
    r.problems.push_back("cannot create " + folder.string() + ": " + ec.message());
    return r;
  }
  // Voice folders only, whatever else lies there.
  try {
    for (const auto& voice : fs::directory_iterator(starter / "voices")) {
      if (!voice.is_directory(ec)) continue;
      const fs::path target = folder / voice.path().filename();
      fs::create_directories(target, ec);
      if (ec) {
        // One voice folder that cannot be made is reported and the others are still copied.
        r.problems.push_back("cannot create " + target.string() + ": " + ec.message());
        continue;
      }
      for (const auto& clip : fs::directory_iterator(voice.path()))
        if (clip.is_regular_file(ec)) CopyIfMissing(clip.path(), target / clip.path().filename(), r);
    }
  } catch (const fs::filesystem_error& e) {
    r.problems.push_back(e.what());
  }
  CopyIfMissing(StarterSettings(starter), folder / kSettingsFileName, r);
  return r;
}

}  // namespace zuno::launch

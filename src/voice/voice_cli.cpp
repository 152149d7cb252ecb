#include "voice/voice_cli.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <optional>

#include "core/app/time_of_day.h"
#include "voice/rule_clips.h"
#include "voice/voice_commands.h"
#include "voice/voice_error.h"
#include "voice/word_table.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

struct Args {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // by long name

  std::optional<std::string> Get(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
};

// Long names, and the options each command takes.
const std::map<std::string, std::string> kAliases = {{"-o", "--output"}};
const std::map<std::string, std::vector<std::string>> kCommandOptions = {
    {"make", {"--type", "--lang", "--table"}},
    {"check", {"--type"}},
    {"say", {"--type", "--output"}},
};

bool WantsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

Args Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  Args a;
  a.command = args[0];
  auto known = kCommandOptions.find(a.command);
  if (known == kCommandOptions.end()) throw UsageError("unknown command \"" + a.command + "\"");
  bool onlyPositional = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
      a.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    std::optional<std::string> value;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    if (auto alias = kAliases.find(arg); alias != kAliases.end()) arg = alias->second;
    const auto& allowed = known->second;
    if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
      throw UsageError(a.command + " has no option " + args[i]);
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      value = args[++i];
    }
    if (!a.options.emplace(arg, *value).second) throw UsageError(arg + " is given twice");
  }
  return a;
}

std::string RequireType(const Args& a) {
  const auto type = a.Get("--type");
  if (!type) throw UsageError(a.command + " needs --type T (one of " + SpeechTypeList() + ")");
  if (!IsSpeechType(*type))
    throw UsageError("unknown speech type \"" + *type + "\" (one of " + SpeechTypeList() + ")");
  return *type;
}

void RequirePositional(const Args& a, size_t n, const std::string& what) {
  if (a.positional.size() < n) throw UsageError(a.command + " needs " + what);
  if (a.positional.size() > n) throw UsageError("unexpected argument \"" + a.positional[n] + "\"");
}

int Make(const Args& a, std::ostream& out) {
  RequirePositional(a, 1, "a FOLDER");
  const std::string type = RequireType(a);
  const auto lang = a.Get("--lang"), table = a.Get("--table");
  if (lang.has_value() == table.has_value()) throw UsageError("make needs either --lang L or --table FILE");
  const fs::path file = table ? fs::path(*table) : FindLanguageTable(*lang, TableDirs());
  const WordTable words = ReadWordTable(file);
  const fs::path folder = a.positional[0];
  const MakeResult r = MakeFolder(folder, type, words);
  out << folder.string() << ": " << r.clips << " clips for type " << type << " spoken by espeak-ng voice "
      << words.voice << ", " << r.rate << " Hz, " << std::fixed << std::setprecision(1) << r.rmsDb
      << " dBFS RMS\n";
  return kExitOk;
}

int Check(const Args& a, std::ostream& out) {
  RequirePositional(a, 1, "a FOLDER");
  const std::string type = RequireType(a);
  const fs::path folder = a.positional[0];
  const CheckReport r = CheckFolder(folder, type);
  PrintCheckReport(r, folder, type, out);
  return r.Complete() ? kExitOk : kExitFailed;
}

int Say(const Args& a, std::ostream& out, std::ostream& err, const PlayerFactory& makePlayer) {
  RequirePositional(a, 2, "a FOLDER and a time HH:MM");
  const std::string type = RequireType(a);
  const std::string& time = a.positional[1];
  int hour = 0, minute = 0;
  // The same reading of a typed time as the clock's alarm time.
  if (!IsClockTime(time) || !ParseTimeOfDay(time, hour, minute))
    throw UsageError("\"" + time + "\" is not a time HH:MM (0:00 to 23:59)");
  const auto clips = SpokenClipFiles(a.positional[0], type, hour, minute);
  out << time << ":";
  for (const auto& c : clips) out << " " << c.filename().string();
  out << "\n";
  if (const auto output = a.Get("--output")) {
    WriteJoined(clips, *output, err);
    return kExitOk;
  }
  std::unique_ptr<ClipPlayer> player = makePlayer ? makePlayer() : nullptr;
  if (!player) throw VoiceError("no audio player in this build; use -o OUT.wav");
  PlayClips(clips, *player, err);
  return kExitOk;
}

std::string ShippedLanguages() {
  std::vector<std::string> names;
  for (const auto& dir : TableDirs()) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "(none found)" : s;
}

}  // namespace

std::string Usage() {
  return "usage: zuno-voice make FOLDER --type T (--lang L | --table FILE)\n"
         "       zuno-voice check FOLDER --type T\n"
         "       zuno-voice say FOLDER --type T HH:MM [-o OUT.wav]\n"
         "       zuno-voice --help\n"
         "\n"
         "Voice folders for the ZUNO talking clock, by the clock's own speech rules.\n"
         "  make   speak every clip speech type T needs with espeak-ng into FOLDER\n"
         "         (created if missing), using the word table of language L or FILE\n"
         "  check  list the clips of type T that FOLDER lacks, that cannot be decoded,\n"
         "         or whose sample rate or channel count differ from the others\n"
         "  say    speak the time HH:MM (0:00 to 23:59) from FOLDER as the clock does;\n"
         "         with -o, write the joined clips to OUT.wav instead of playing them\n"
         "\n"
         "Speech types: " + SpeechTypeList() + "\n"
         "Languages: " + ShippedLanguages() + "\n"
         "Exit status: 0 done (check: folder complete), 1 failed (check: folder not\n"
         "complete), 2 bad arguments.\n";
}

int RunVoiceTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PlayerFactory& player) {
  if (WantsHelp(args)) {
    out << Usage();
    return kExitOk;
  }
  try {
    const Args a = Parse(args);
    if (a.command == "make") return Make(a, out);
    if (a.command == "check") return Check(a, out);
    return Say(a, out, err, player);
  } catch (const UsageError& e) {
    err << "zuno-voice: " << e.what() << "\n\n" << Usage();
    return kExitBadUsage;
  } catch (const VoiceError& e) {
    err << "zuno-voice: " << e.what() << "\n";
    return kExitFailed;
  } catch (const std::exception& e) {
    err << "zuno-voice: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace zuno::voice

/*
 * Turns a zuno-voice command line into one of four commands, and the outcome into text and an exit
 * status. RunVoiceTool answers help and version first; then Parse sorts the words into an Args,
 * which Make, Check, Say or Record examines through shared helpers such as RequireType. Trouble
 * travels as exceptions: a UsageError becomes kExitBadUsage, a VoiceError or other std::exception
 * kExitFailed. Playback and recording are handed in by the caller as a PlayerFactory and a
 * RecordCommand, and either may be empty.
 */
#include "voice/voice_cli.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>

#include "core/form/time_of_day.h"
#include "launch/installation.h"
#include "voice/rule_clips.h"
#include "voice/voice_commands.h"
#include "voice/voice_error.h"
#include "voice/word_table.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

// A command line after Parse. Options are stored under their long names, and a switch that was
// given holds an empty string, so ask has_value() and not whether there is text.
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
// Options that are switches, with no value.
const std::vector<std::string> kSwitches = {"--force", "--all", "--redo"};
// This is also the list of commands: Parse refuses a name with no entry here. A new entry needs
// its branch in RunVoiceTool too, or it would run as say, the last case there.
const std::map<std::string, std::vector<std::string>> kCommandOptions = {
    {"make", {"--type", "--lang", "--table", "--force"}},
    {"check", {"--type"}},
    {"say", {"--type", "--output"}},
    {"record",
     {"--type", "--lang", "--table", "--all", "--redo", "--from-file", "--as", "--force", "--count-in",
      "--max-length", "--stop-on-silence"}},
};

// --help or --version anywhere before "--", as the clock takes them;
// help comes first.
bool Wants(const std::vector<std::string>& args, const std::vector<std::string>& names) {
  // This looks at the raw words before Parse does, so an option's value counts as well: "make v
  // --table --help" prints the help.
  for (const auto& a : args) {
    if (a == "--") return false;
    if (std::find(names.begin(), names.end(), a) != names.end()) return true;
  }
  return false;
}

// One pass from left to right. "say v -o out.wav 7:05 --type=En" gives the command say, the
// positionals v and 7:05, and the options --output = out.wav and --type = En.
Args Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  Args a;
  a.command = args[0];
  auto known = kCommandOptions.find(a.command);
  if (known == kCommandOptions.end()) {
    if (a.command.size() > 1 && a.command[0] == '-') throw UsageError("unrecognized option '" + a.command + "'");
    throw UsageError("unknown command \"" + a.command + "\"");
  }
  bool onlyPositional = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    // A lone "-" or an empty word is too short for an option and counts as positional. A folder
    // whose name begins with "-" can be given after "--".
    if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
      a.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    std::optional<std::string> value;
    // The first '=' splits, so "--table=a=b.txt" names the file a=b.txt. Short options are not
    // split: "-o=x" stays whole and is refused below as unknown.
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    if (auto alias = kAliases.find(arg); alias != kAliases.end()) arg = alias->second;
    const auto& allowed = known->second;
    if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
      throw UsageError(a.command + " has no option " + args[i]);
    const bool isSwitch = std::find(kSwitches.begin(), kSwitches.end(), arg) != kSwitches.end();
    if (isSwitch && value) throw UsageError("option '" + arg + "' doesn't allow an argument");
    if (isSwitch) value = "";
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("option '" + arg + "' requires an argument");
      // The next word is the value whatever it looks like: "--table --force" asks for a file
      // called --force. Moving i on keeps it from being read twice.
      value = args[++i];
    }
    // emplace leaves an existing entry alone and reports it, so a repeated option is refused, also
    // as "-o a --output b", since both share one name.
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

std::string Names(const std::vector<std::string>& clips) {
  std::string s;
  for (const auto& c : clips) s += " " + c;
  return s;
}

int Make(const Args& a, std::ostream& out, std::ostream& err) {
  RequirePositional(a, 1, "a FOLDER");
  const std::string type = RequireType(a);
  const auto lang = a.Get("--lang"), table = a.Get("--table");
  if (lang.has_value() == table.has_value()) throw UsageError("make needs either --lang L or --table FILE");
  const fs::path file = table ? fs::path(*table) : FindLanguageTable(*lang, TableDirs());
  // Read before MakeFolder runs, so an error thrown here leaves the folder untouched.
  const WordTable words = ReadWordTable(file);
  const fs::path folder = a.positional[0];
  const MakeResult r = MakeFolder(folder, type, words, a.Get("--force").has_value());
  const std::string where = folder.string() + ": ";
  if (!r.kept.empty())
    out << where << "kept " << r.kept.size() << " clips already there (--force remakes them):" << Names(r.kept)
        << "\n";
  if (!r.made.empty()) {
    // std::fixed and the precision stay set on the stream, which is why the steps below set their
    // own: a trimKept of 0.9987 prints as 99.870, and the bend goes back to one decimal.
    out << where << "made " << r.made.size() << (r.made.size() == 1 ? " clip" : " clips") << " for type " << type
        << ", spoken by " << r.spokenBy << ", " << r.rate << " Hz, " << std::fixed << std::setprecision(1)
        << r.rmsDb << " dBFS RMS:" << Names(r.made) << "\n"
        << where << "trim kept " << std::setprecision(3) << 100.0 * r.trimKept << " % of the sound of the word"
        << " that lost most (" << r.trimWorst << ")";
    if (r.quieter > 0) out << "; " << r.quieter << " spoken more quietly, where the engine's own output clipped";
    out << "\n";
    if (!r.bendWorst.empty())
      out << where << "pitch bent to meet at the joins by at most " << std::setprecision(1) << r.bendMost
          << " semitones (" << r.bendWorst << ")\n";
  }
  if (r.made.empty()) out << where << "all " << r.kept.size() << " clips of type " << type << " are there; nothing made\n";
  for (const auto& clip : r.keptUnplayable)
    err << "zuno-voice: warning: kept " << (folder / clip).string()
        << ", which the clock cannot play (see check; --force remakes it)\n";
  return r.keptUnplayable.empty() ? kExitOk : kExitFailed;
}

int Check(const Args& a, std::ostream& out) {
  RequirePositional(a, 1, "a FOLDER");
  const std::string type = RequireType(a);
  const fs::path folder = a.positional[0];
  const CheckReport r = CheckFolder(folder, type);
  PrintCheckReport(r, folder, type, out);
  return r.Complete() ? kExitOk : kExitFailed;
}

// Whether `p` names an entry of `folder` itself (not below it), however
// either is spelled: relative, through linked folders, or "dir/../dir".
bool NamesEntryOf(const fs::path& p, const fs::path& folder) {
  std::error_code ec;
  // parent_path cuts off the last name without following it, so a link, or a file not there yet,
  // is judged by the directory that holds it. For "v/../v/08h.wav" that is "v/../v", which
  // equivalent finds to be v.
  const fs::path parent = fs::absolute(p, ec).parent_path();
  if (ec) return false;
  return fs::equivalent(parent, folder, ec) && !ec;
}

// Where writing `file` would touch `folder`, the folder a say reads: the
// folder's entry it would land on, or none when it is elsewhere. Paths are not
// enough: the file may be a symbolic link into the folder (to a clip, or to a
// name not there yet), or a clip under another name (a hard link).
std::optional<fs::path> LandsInFolder(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  // The links are walked one hop at a time, because one on the way may itself be an entry of the
  // folder, and the last may point to a name that does not exist yet. With out.wav linked to
  // v/08h.wav, the first pass finds out.wav elsewhere and follows it, and the second returns
  // v/08h.wav.
  fs::path p = file;
  for (int hops = 0; hops <= 40; ++hops) {  // the kernel's own limit for a path
    if (NamesEntryOf(p, folder)) return p;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative link is relative to the folder that holds it.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  // The same file as one of the folder's: same device and inode, through
  // any links on either side.
  if (!fs::exists(file, ec)) return std::nullopt;
  // A hard link has no target to follow, so the file is compared with the folder's entries. An
  // entry that cannot be compared is passed over, and a folder that cannot be opened yields an
  // empty loop.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (std::error_code same; fs::equivalent(file, entry.path(), same) && !same) return entry.path();
  return std::nullopt;
}

int Say(const Args& a, std::ostream& out, std::ostream& err, const PlayerFactory& makePlayer) {
  RequirePositional(a, 2, "a FOLDER and a time HH:MM");
  const std::string type = RequireType(a);
  const std::string& time = a.positional[1];
  int hour = 0, minute = 0;
  // The same reading of a typed time as the clock's alarm time.
  if (!IsClockTime(time) || !ParseTimeOfDay(time, hour, minute))
    throw UsageError("\"" + time + "\" is not a time HH:MM (0:00 to 23:59)");
  const fs::path folder = a.positional[0];
  const auto clips = SpokenClipFiles(folder, type, hour, minute);
  const auto output = a.Get("--output");
  if (output) {
    // This must come before WriteJoined: an output that lands on one of the clips could overwrite
    // what the join is read from.
    if (const auto entry = LandsInFolder(*output, folder)) {
      const std::string how = *entry == fs::path(*output) ? "" : " (through a link it is " + entry->string() + ")";
      throw VoiceError("will not write " + *output + " into the voice folder " + folder.string() + " it reads" +
                       how + "; give a file elsewhere");
    }
  }
  out << time << ":";
  for (const auto& c : clips) out << " " << c.filename().string();
  out << "\n";
  if (output) {
    WriteJoined(clips, *output, err);
    return kExitOk;
  }
  std::unique_ptr<ReportingPlayer> player = makePlayer ? makePlayer() : nullptr;
  if (!player) throw VoiceError("no audio player in this build; use -o OUT.wav");
  PlayClips(clips, *player, err);
  return kExitOk;
}

// A clip named as check lists it, with or without ".wav".
std::string ClipOfType(const std::string& name, const std::string& type, const std::vector<std::string>& clips) {
  // "08h" and "08h.wav" both become "08h.wav". The length test comes first because size() - 4
  // would wrap around on a shorter name.
  const std::string clip = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0 ? name : name + ".wav";
  if (std::find(clips.begin(), clips.end(), clip) == clips.end())
    throw UsageError("\"" + name + "\" is not a clip of type " + type + " (check lists their names)");
  return clip;
}

std::string Number(double x) {
  std::ostringstream s;
  s << x;
  return s.str();
}

double Seconds(const Args& a, const std::string& option, double fallback, double least, double most) {
  const auto v = a.Get(option);
  if (!v) return fallback;
  char* end = nullptr;
  const double s = std::strtod(v->c_str(), &end);
  // strtod stops at the first character it cannot use, so "5s" leaves end at the s and is refused.
  // An empty value needs its own test because end then points at the terminator, and so does nan,
  // for which both range comparisons are false.
  if (v->empty() || *end != '\0' || !std::isfinite(s) || s < least || s > most)
    throw UsageError(option + " wants seconds from " + Number(least) + " to " + Number(most) + ", not \"" + *v +
                     "\"");
  return s;
}

// Settles which options go together and hands a finished RecordRequest to `record`, which does the
// work. A wrong combination is refused before the table is read or anything is recorded.
int Record(const Args& a, std::ostream& out, std::ostream& err, const RecordCommand& record) {
  const bool redo = a.Get("--redo").has_value();
  if (a.positional.empty()) throw UsageError("record needs a FOLDER");
  if (redo && a.positional.size() < 2) throw UsageError("--redo needs the NAME of at least one clip");
  if (!redo) RequirePositional(a, 1, "a FOLDER");
  RecordRequest r;
  r.type = RequireType(a);
  r.folder = a.positional[0];
  r.all = a.Get("--all").has_value();
  r.force = a.Get("--force").has_value();
  const auto from = a.Get("--from-file"), as = a.Get("--as");
  if (r.all && redo) throw UsageError("record takes --all or --redo NAME..., not both");
  if (from.has_value() != as.has_value()) throw UsageError("--from-file WAV and --as NAME go together");
  if (from && (r.all || redo)) throw UsageError("--from-file imports one clip, so it takes no --all or --redo");
  for (const char* option : {"--count-in", "--max-length", "--stop-on-silence"})
    if (from && a.Get(option)) throw UsageError("--from-file records nothing, so it takes no " + std::string(option));
  if (r.force && !from)
    throw UsageError("--force is for --from-file; --redo NAME... records clips that are there anew");
  const auto lang = a.Get("--lang"), table = a.Get("--table");
  if (lang && table) throw UsageError("record takes --lang L or --table FILE, not both");

  // ClipSet runs the speech rules for the 1440 minutes of a day, so the list is made once, after
  // the cheaper checks, and shared by the look-ups below.
  const std::vector<std::string> clips = ClipSet(r.type);
  for (size_t i = 1; redo && i < a.positional.size(); ++i) {
    const std::string clip = ClipOfType(a.positional[i], r.type, clips);
    // "--redo 08h 08h.wav" asks for one clip, not two; the order typed is kept.
    if (std::find(r.redo.begin(), r.redo.end(), clip) == r.redo.end()) r.redo.push_back(clip);
  }
  if (from) {
    r.fromFile = *from;
    r.as = ClipOfType(*as, r.type, clips);
  }
  // The request's own initial value is the fallback, so the defaults live in RecordRequest. Usage
  // states them by hand and must be changed with them.
  r.countInS = Seconds(a, "--count-in", r.countInS, 0, 10);
  // The clock's player cuts a clip after 30 s.
  r.maxLengthS = Seconds(a, "--max-length", r.maxLengthS, 0.5, 30);
  r.stopOnSilenceS = Seconds(a, "--stop-on-silence", r.stopOnSilenceS, 0.1, 10);
  if (lang || table) r.words = ReadWordTable(table ? fs::path(*table) : FindLanguageTable(*lang, TableDirs()));
  // Tested last, so wrong arguments are reported as such even where there is no recorder.
  if (!record) throw VoiceError("no recorder in this build");
  return record(r, out, err);
}

std::string ShippedLanguages() {
  std::vector<std::string> names;
  for (const auto& dir : TableDirs()) {
    std::error_code ec;
    // A directory that cannot be opened gives an empty loop here, so help still prints when no
    // tables are installed.
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  }
  // unique removes neighbours only, hence the sort first: en.txt in two table directories is
  // listed once, as en.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "(none found)" : s;
}

}  // namespace

// The compiler joins these pieces, so ZUNO_VERSION must be a string literal.
std::string VersionText() { return "zuno-voice " ZUNO_VERSION "\n"; }

// The speech types and languages are looked up at run time; the options, limits and defaults in
// the text are typed by hand and must follow kCommandOptions and Record.
std::string Usage() {
  return "usage: zuno-voice make FOLDER --type T (--lang L | --table FILE) [--force]\n"
         "       zuno-voice check FOLDER --type T\n"
         "       zuno-voice say FOLDER --type T HH:MM [-o OUT.wav]\n"
         "       zuno-voice record FOLDER --type T [--lang L | --table FILE]\n"
         "                  [--all | --redo NAME...] [--count-in S] [--max-length S]\n"
         "                  [--stop-on-silence S]\n"
         "       zuno-voice record FOLDER --type T --from-file WAV --as NAME [--force]\n"
         "       zuno-voice --help | --version\n"
         "\n"
         "Voice folders for the ZUNO talking clock, by the clock's own speech rules.\n"
         "  make   speak the clips speech type T needs into FOLDER (created if\n"
         "         missing), using the word table of language L or FILE; clips\n"
         "         already there are kept, --force speaks them all anew\n"
         "  check  list the clips of type T that FOLDER lacks, that the clock would\n"
         "         skip as unplayable (with the reason), or whose sample rate or\n"
         "         channel count differ from the others\n"
         "  say    speak the time HH:MM (0:00 to 23:59) from FOLDER as the clock does;\n"
         "         with -o, write the joined clips to OUT.wav (outside FOLDER)\n"
         "         instead of playing them\n"
         "  record record the clips of type T that FOLDER lacks (--all: every clip;\n"
         "         --redo: the clips NAME...) from the default sound source, one by\n"
         "         one in the terminal: it shows the words to say (from the table of\n"
         "         L or FILE, else the clip's name), counts in (--count-in, 1.5 s),\n"
         "         records until Enter, --max-length (10 s) or, with\n"
         "         --stop-on-silence, that long a silence after speech; trims and\n"
         "         levels the take to the folder's other clips, plays it back and\n"
         "         asks: k keep, r record again, s skip, q quit. Kept clips stay\n"
         "         when you quit; run it again for the rest. --from-file imports WAV\n"
         "         as clip NAME the same way (--force replaces a clip there)\n"
         "\n"
         "Speech types: " + SpeechTypeList() + "\n"
         "Languages: " + ShippedLanguages() + "\n"
         "Exit status: 0 done (check: folder complete), 1 failed (check: folder not\n"
         "complete; make: a kept clip is unplayable; say: no sound came out;\n"
         "record: no sound source or terminal, or the take cannot be used),\n"
         "2 bad arguments.\n";
}

int RunVoiceTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PlayerFactory& player, const RecordCommand& record) {
  if (Wants(args, {"--help", "-h"})) {
    out << Usage();
    return kExitOk;
  }
  if (Wants(args, {"--version"})) {
    out << VersionText();
    return kExitOk;
  }
  try {
    const Args a = Parse(args);
    if (a.command == "make") return Make(a, out, err);
    if (a.command == "check") return Check(a, out);
    if (a.command == "record") return Record(a, out, err, record);
    // Parse let through just the names in kCommandOptions, so what is left is say.
    return Say(a, out, err, player);
  } catch (const UsageError& e) {
    // Handlers are tried in order, so this one has to stay ahead of the one for std::exception to
    // add its hint and give its own status.
    err << "zuno-voice: " << e.what() << "\nTry 'zuno-voice --help' for more information.\n";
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

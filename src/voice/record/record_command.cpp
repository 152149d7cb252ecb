/*
 * Carries out a recording request in one of two ways: it imports a given file, or it leads the
 * user through the clips to record. Both measure the folder before shaping a take, so that what is
 * written can match the clips already there. The interactive path works out the clip list and
 * finds a source before it touches the terminal, then hands recorder, keys and a playback callback
 * to RunSession. The folder itself tells which clips are done: no other record is kept between
 * runs.
 */
#include "voice/record/record_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <iomanip>

#include "audio/audio_output_factory.h"
#include "audio/clip_probe.h"
#include "voice/record/clip_store.h"
#include "voice/record/pulse_source.h"
#include "voice/record/raw_terminal.h"
#include "voice/record/record_session.h"
#include "voice/record/resample.h"
#include "voice/record/signal_cleanup.h"
#include "voice/record/take_shaping.h"
#include "voice/rule_clips.h"
#include "voice/say_player.h"
#include "voice/voice_commands.h"
#include "voice/voice_error.h"
#include "voice/wav_file.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

constexpr int kTakeFileSlot = 1;
constexpr int kFallbackRate = 48000;

// symlink_status: a dangling link is there, not missing.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The folder may be missing (the first clip kept makes it), not a file.
void RequireFolderOrNone(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    throw VoiceError(folder.string() + " is not a folder");
}

std::string Names(const std::vector<std::string>& clips) {
  std::string s;
  for (const auto& c : clips) s += " " + c;
  return s;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The file a take is played back from, removed however the session ends.
class TakeFile {
 public:
  // mkstemps fills in the X's and creates the file; 4 is the length of ".wav", the part after
  // them. On failure path_ stays empty, and the session goes on without playback.
  TakeFile() {
    std::string name = (fs::temp_directory_path() / "zuno-voice-take-XXXXXX.wav").string();
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return;
    ::close(fd);
    path_ = name;
    RemoveOnSignal(kTakeFileSlot, path_);
  }
  ~TakeFile() {
    if (path_.empty()) return;
    // Cleared before the unlink, so that a later signal does not remove a name that may by then be
    // another file's.
    RemoveOnSignal(kTakeFileSlot, "");
    ::unlink(path_.c_str());
  }
  TakeFile(const TakeFile&) = delete;
  TakeFile& operator=(const TakeFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Looks at the folder again instead of going by the session's lists, so clips from earlier runs
// count as there.
void PrintSummary(const RecordRequest& r, const SessionResult& done, std::ostream& out) {
  std::vector<std::string> missing;
  for (const std::string& clip : ClipSet(r.type))
    if (!Exists(r.folder / clip)) missing.push_back(clip);
  out << "\n" << r.folder.string() << ": kept " << Plural(done.kept.size(), "clip", "clips") << " this time";
  if (missing.empty())
    out << "; all the clips of type " << r.type << " are there (check --type " << r.type << " tries them)\n";
  else
    out << "; " << missing.size() << " still missing:" << Names(missing) << "\n"
        << "The same command again records just those.\n";
}

}  // namespace

// Names in `redo` win over `all`, and are taken even where no clip exists yet. Words fall back to
// the file's stem: "08h.wav" is asked for as "08h" when there is no table or the table lacks that
// entry.
std::vector<SessionClip> ClipsToRecord(const RecordRequest& r) {
  const std::vector<std::string> chosen = r.redo.empty() ? ClipSet(r.type) : r.redo;
  const bool asked = r.all || !r.redo.empty();
  std::vector<SessionClip> clips;
  for (const std::string& clip : chosen) {
    const bool there = Exists(r.folder / clip);
    if (there && !asked) continue;
    const std::string stem = fs::path(clip).stem().string();
    std::string words = stem;
    if (r.words)
      if (auto w = r.words->words.find(stem); w != r.words->words.end()) words = w->second;
    clips.push_back({clip, words, there});
  }
  return clips;
}

// Each check throws before StoreClip, the step that writes, so a refused import leaves the folder
// as it was.
int ImportRecording(const RecordRequest& r, std::ostream& out) {
  RequireFolderOrNone(r.folder);
  const fs::path from = *r.fromFile, file = r.folder / r.as;
  if (!r.force && Exists(file))
    throw VoiceError(file.string() + " is there already; --force replaces it with " + from.string());
  if (const zuno::ClipProbe p = zuno::ProbeClip(from.string()); !p.Playable())
    throw VoiceError("cannot import " + from.string() + ": " + p.problem);
  ClipSamples c;
  std::string error;
  if (!ReadClip(from.string(), c, error)) throw VoiceError("cannot import " + from.string() + ": " + error);
  const FolderSound sound = MeasureFolder(r.folder, r.type, r.words);
  // With no clips measured, the recording's own rate stands. With clips at 48000 Hz there, a 44100
  // Hz recording is converted first and shaped after, so its length and level are worked out at
  // the rate that gets stored.
  const int rate = sound.clips > 0 ? sound.rate : c.format.rate;
  const ShapedTake t = ShapeTake(Resample(MonoOf(c), c.format.rate, rate), rate, sound);
  if (t.verdict == TakeVerdict::kSilent)
    throw VoiceError(from.string() + " is silent (no sound above " + std::to_string(static_cast<int>(kSilentBelowDb)) +
                     " dBFS, or only a click); nothing written");
  if (t.verdict == TakeVerdict::kClipped)
    throw VoiceError(from.string() + " is clipped: it reached full scale " + std::to_string(t.clippedRuns) +
                     " times, so its loudest sounds are cut off; nothing written");
  StoreClip(r.folder, r.as, t.sound, rate, sound.channels, r.force);
  out << file.string() << ": imported " << from.string() << ", " << std::fixed << std::setprecision(2) << t.seconds
      << " s, level " << std::setprecision(1) << t.rmsDb << " dBFS RMS";
  if (rate != c.format.rate) out << ", converted from " << c.format.rate << " Hz to the folder's " << rate << " Hz";
  out << "\n";
  return kExitOk;
}

int RunRecord(const RecordRequest& r, std::ostream& out, std::ostream& err) {
  if (r.fromFile) return ImportRecording(r, out);
  RequireFolderOrNone(r.folder);
  const std::vector<SessionClip> clips = ClipsToRecord(r);
  const std::string where = r.folder.string() + ": ";
  // Only when missing clips are wanted: an unplayable clip counts as there and is left out of the
  // session, so the user has to be told how to replace it.
  for (const std::string& clip : ClipSet(r.type))
    if (!r.all && r.redo.empty() && Exists(r.folder / clip) && !zuno::ProbeClip((r.folder / clip).string()).Playable())
      err << "zuno-voice: warning: " << (r.folder / clip).string()
          << " is there but the clock cannot play it (see check); --redo " << clip << " records it anew\n";
  if (clips.empty()) {
    out << where << "all the clips of type " << r.type
        << " are there; nothing to record (--all or --redo NAME... records clips anew)\n";
    return kExitOk;
  }

  // Before anything is shown or written: is there anything to record from?
  const SourceInfo source = DefaultSource();
  Session s;
  s.folder = r.folder;
  s.clips = clips;
  s.sound = MeasureFolder(r.folder, r.type, r.words);
  // The folder's rate comes first, so that new clips match the old; then the source's own, if it
  // is known (above 0); then 48000.
  s.rate = s.sound.clips > 0 ? s.sound.rate : source.rate > 0 ? source.rate : kFallbackRate;
  s.take = {r.countInS, r.maxLengthS, r.stopOnSilenceS};

  // Made after the early returns and DefaultSource, so a run with nothing to record needs no
  // terminal. Declared before the take file and the recorder, it is destroyed after them, also
  // when RunSession throws.
  RawTerminal keys(STDIN_FILENO);
  out << "Recording into " << r.folder.string() << " for speech type " << r.type << " from " << source.description
      << " (" << source.name << "), at " << s.rate << " Hz.\n";
  if (source.monitor)
    out << "That source is a monitor: it records what this computer plays, not a microphone.\n";
  out << Plural(clips.size(), "clip", "clips") << " to record:";
  for (const SessionClip& c : clips) out << " " << c.clip;
  out << "\n";
  if (!r.words) out << "Each clip is shown by its name; --lang L or --table FILE shows the words to say.\n";
  out << "Keys: Enter starts a take and ends it. After a take: k keeps it, r records it again, s skips the clip,"
         " q quits. What you keep stays kept when you quit.\n";

  TakeFile takeFile;
  // Failures collect in `error`, and each step runs only if the one before left it empty. A
  // VoiceError from the player becomes a printed line, so a take that cannot be heard can still be
  // kept. The same file is overwritten for each take.
  const TakePlayback playBack = [&](const std::vector<float>& sound, int rate) {
    std::string error;
    if (takeFile.path().empty()) error = "no temporary file for it";
    if (error.empty() && !WriteMono16(takeFile.path(), sound, rate, error)) error = "cannot write it: " + error;
    if (error.empty()) {
      try {
        // Made for each take and gone before the next: its end waits until
        // the take has been heard, so playback never goes into a take.
        SayPlayer player(NewAudioOutput());
        PlayClips({takeFile.path()}, player, err);
      } catch (const VoiceError& e) {
        error = e.what();
      }
    }
    if (!error.empty()) out << "Cannot play the take back: " << error << "\n";
  };
  PulseRecorder recorder(source);
  const SessionResult done = RunSession(s, recorder, keys, playBack, out);
  PrintSummary(r, done, out);
  return kExitOk;
}

}  // namespace zuno::voice

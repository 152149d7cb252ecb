#include "voice/voice_commands.h"

#include <map>

#include "voice/rule_clips.h"
#include "voice/synthesizer.h"
#include "voice/voice_error.h"
#include "voice/wav_file.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

std::string Stem(const std::string& clip) { return fs::path(clip).stem().string(); }

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

void RequireFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw VoiceError("no folder " + folder.string());
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// symlink_status: a dangling link is there but unplayable, not missing.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string Describe(int rate, int channels) {
  return std::to_string(rate) + " Hz, " + (channels == 1 ? std::string("mono") : std::to_string(channels) + " channels");
}

// The value most clips have; on a tie the one of the first clip by name.
int Majority(const std::vector<int>& values) {
  std::map<int, int> count;
  for (int v : values) ++count[v];
  int best = 0, bestCount = 0;
  for (int v : values)
    if (count[v] > bestCount) {
      best = v;
      bestCount = count[v];
    }
  return best;
}

}  // namespace

MakeResult MakeFolder(const fs::path& folder, const std::string& type, const WordTable& table,
                      const ShapeSettings& shape) {
  const std::vector<std::string> clips = ClipSet(type);
  const std::vector<std::string> missing = MissingWords(table, clips);
  if (!missing.empty())
    throw VoiceError("the word table has no words for " + std::to_string(missing.size()) + " of the " +
                     std::to_string(clips.size()) + " clips type " + type + " needs: " + Join(missing));

  // Everything is spoken before anything is written, so a failure leaves
  // the folder as it was.
  Synthesizer synth(table.voice, table.rate);
  std::vector<std::vector<float>> sound;
  for (const std::string& clip : clips) {
    const std::string& words = table.words.at(Stem(clip));
    std::vector<float> s = TrimSilence(synth.Speak(words), synth.SampleRate(), shape);
    if (s.empty()) throw VoiceError("espeak-ng made no sound for " + clip + " (\"" + words + "\")");
    sound.push_back(std::move(s));
  }
  const float rmsDb = NormaliseTogether(sound, shape);

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) throw VoiceError("cannot make folder " + folder.string() + ": " + ec.message());
  for (size_t i = 0; i < clips.size(); ++i) {
    const fs::path file = folder / clips[i];
    std::string error;
    if (!WriteMono16(file.string(), sound[i], synth.SampleRate(), error))
      throw VoiceError("cannot write " + file.string() + ": " + error);
  }
  return {static_cast<int>(clips.size()), synth.SampleRate(), rmsDb};
}

CheckReport CheckFolder(const fs::path& folder, const std::string& type) {
  RequireFolder(folder);
  CheckReport r;
  r.needed = ClipSet(type);
  std::vector<std::pair<std::string, ClipFormat>> playable;
  for (const std::string& clip : r.needed) {
    const fs::path file = folder / clip;
    if (!Exists(file)) {
      r.missing.push_back(clip);
      continue;
    }
    ClipFormat f;
    std::string error;
    if (ProbeClip(file.string(), f, error))
      playable.emplace_back(clip, f);
    else
      r.unplayable.push_back({clip, error});
  }
  std::vector<int> rates, channels;
  for (const auto& [clip, f] : playable) {
    rates.push_back(f.rate);
    channels.push_back(f.channels);
  }
  r.rate = Majority(rates);
  r.channels = Majority(channels);
  for (const auto& [clip, f] : playable)
    if (f.rate != r.rate || f.channels != r.channels) r.odd.push_back({clip, f.rate, f.channels});
  return r;
}

void PrintCheckReport(const CheckReport& r, const fs::path& folder, const std::string& type, std::ostream& out) {
  for (const auto& clip : r.missing) out << "missing: " << clip << "\n";
  for (const auto& u : r.unplayable) out << "cannot decode: " << u.clip << ": " << u.reason << "\n";
  for (const auto& o : r.odd)
    out << "different format: " << o.clip << " is " << Describe(o.rate, o.channels) << ", the others "
        << Describe(r.rate, r.channels) << "\n";
  if (r.Complete()) {
    out << folder.string() << ": complete for type " << type << ", " << r.needed.size() << " clips, "
        << Describe(r.rate, r.channels) << "\n";
  } else {
    out << folder.string() << ": not usable for type " << type << " (" << r.needed.size() << " clips): "
        << r.missing.size() << " missing, " << r.unplayable.size() << " cannot be decoded, " << r.odd.size()
        << " in a different format\n";
  }
}

std::vector<fs::path> SpokenClipFiles(const fs::path& folder, const std::string& type, int hour, int minute) {
  RequireFolder(folder);
  std::vector<fs::path> files;
  for (const std::string& clip : SpokenClips(type, hour, minute)) files.push_back(folder / clip);
  return files;
}

int WriteJoined(const std::vector<fs::path>& clips, const fs::path& out, std::ostream& err) {
  ClipSamples joined;
  fs::path first;
  int used = 0;
  for (const fs::path& clip : clips) {
    if (!Exists(clip)) {
      err << "zuno-voice: warning: missing clip " << clip.string() << ", skipped\n";
      continue;
    }
    ClipSamples c;
    std::string error;
    if (!ReadClip(clip.string(), c, error)) {
      err << "zuno-voice: warning: cannot decode " << clip.string() << " (" << error << "), skipped\n";
      continue;
    }
    if (used == 0) {
      joined.format = c.format;
      first = clip;
    } else if (c.format.rate != joined.format.rate || c.format.channels != joined.format.channels) {
      throw VoiceError("cannot join " + clip.string() + " (" + Describe(c.format.rate, c.format.channels) +
                       ") to " + first.string() + " (" + Describe(joined.format.rate, joined.format.channels) +
                       "): the clips differ in format");
    }
    joined.samples.insert(joined.samples.end(), c.samples.begin(), c.samples.end());
    ++used;
  }
  if (used == 0) throw VoiceError("none of the clips could be read; nothing written");
  std::string error;
  if (!WriteClip(out.string(), joined, error)) throw VoiceError("cannot write " + out.string() + ": " + error);
  return used;
}

void PlayClips(const std::vector<fs::path>& clips, ClipPlayer& player, std::ostream& err) {
  for (const fs::path& clip : clips) {
    if (!Exists(clip)) {
      err << "zuno-voice: warning: missing clip " << clip.string() << ", skipped\n";
      continue;
    }
    if (!IsFile(clip)) {  // the player opens only files, but say why here
      err << "zuno-voice: warning: " << clip.string() << " is not a file, skipped\n";
      continue;
    }
    if (!player.Open(clip.string())) {
      err << "zuno-voice: warning: cannot play " << clip.string() << ", skipped\n";
      continue;
    }
    player.Play();
    player.Stop();
    player.Close();
  }
}

}  // namespace zuno::voice

/*
 * Makes, checks, joins and plays a clock type's voice clips. For making, MakeFolder turns the
 * type's day into a clip list and hands the clips to be made to SpeakClipsOf, which speaks whole
 * sentences, cuts each clip out, bends its pitch where the engine can, and trims it. MakeFolder
 * then levels the results together, adds the pause and writes them. CheckFolder sorts the needed
 * clips into a report that PrintCheckReport words. SpokenClipFiles builds paths in the form
 * WriteJoined and PlayClips take, and those two warn about an unusable clip and go on with the
 * rest. The functions share no state beyond their arguments and the files on disk.
 */
#include "voice/voice_commands.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "audio/clip_probe.h"
#include "voice/carrier_sentences.h"
#include "voice/pitch_match.h"
#include "voice/rule_clips.h"
#include "voice/synthesizer.h"
#include "voice/word_table.h"
#include "voice/voice_error.h"
#include "voice/wav_file.h"
#include "voice/word_cut.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

// The word table is looked up by file name without folder or extension, so "a.wav" is found under
// "a".
std::string Stem(const std::string& clip) { return fs::path(clip).stem().string(); }

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// The error_code form makes a path that cannot be examined end in the same VoiceError as one that
// is not a folder, not in a filesystem_error.
void RequireFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw VoiceError("no folder " + folder.string());
}

// symlink_status: a dangling link is there but unplayable, not missing.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string Describe(int rate, int channels) {
  return std::to_string(rate) + " Hz, " + (channels == 1 ? std::string("mono") : std::to_string(channels) + " channels");
}

}  // namespace

// The second pass runs over the values in the order given, not over the sorted map, and the strict
// comparison lets the first value to reach the top count keep it. {44100, 22050, 22050, 44100}
// counts two of each and gives 44100, though the map holds 22050 first.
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

namespace {

// Sum of squares, multiplied and added in double so that small samples are not lost from a long
// clip's total.
double Energy(const std::vector<float>& s) {
  double e = 0;
  for (float x : s) e += static_cast<double>(x) * x;
  return e;
}

}  // namespace

namespace {

// SpeakClips for the type's `day`, which the caller has run already.
ClipsFromSentences SpeakClipsOf(const std::string& type, const std::vector<std::vector<std::string>>& day,
                                const WordTable& table, const std::vector<std::string>& clips,
                                const ShapeSettings& shape) {
  // Each word is spoken inside a time where the clock says it, and cut
  // out, so it carries the pitch of its place.
  const std::map<std::string, Carrier> carriers = ChooseCarriers(day);
  const std::unique_ptr<Synthesizer> synth = OpenSynthesizer(table);
  std::map<std::string, SpokenSentence> sentences;  // by text: clips share them

  // The clip's carrier, spoken, and where the clip is cut out of it.
  auto cutOut = [&](const std::string& clip) {
    // A clip without a carrier is one the type's day does not contain, so there is no sentence to
    // speak it in.
    const auto found = carriers.find(clip);
    if (found == carriers.end()) throw VoiceError("type " + type + " never plays " + clip);
    const Carrier& carrier = found->second;
    std::vector<std::string> parts;
    // The whole carrier is spoken, so its other clips need words in the table too, even when they
    // were not asked for.
    for (const std::string& c : carrier.clips) {
      const auto words = table.words.find(Stem(c));
      if (words == table.words.end()) throw VoiceError("the word table has no words for " + c);
      parts.push_back(words->second);
    }
    const SentenceText text = JoinParts(parts);
    // Sentences are kept by their text, so clips sharing a carrier, and the measuring and making
    // passes below, have the engine speak it once.
    auto it = sentences.find(text.text);
    if (it == sentences.end()) it = sentences.emplace(text.text, synth->SpeakSentence(text.text)).first;
    SpokenClip c;
    c.clip = clip;
    c.sentence = text.text;
    c.spoken = it->second;
    // carrier.index is the clip's place in the carrier, and parts and text.parts follow the same
    // order, so one index picks both its words and their bytes.
    c.words = parts[carrier.index];
    c.textPart = text.parts[carrier.index];
    return c;
  };
  // Replaces CutRange's error with one naming the engine, the clip and the sentence.
  auto cut = [&](SpokenClip& c) {
    try {
      std::tie(c.cutFrom, c.cutTo) = CutRange(c.spoken, c.textPart.first, c.textPart.second, synth->SampleRate());
    } catch (const VoiceError&) {
      throw VoiceError(synth->Describe() + " spoke no word for " + c.clip + " (\"" + c.words + "\" in \"" +
                       c.sentence + "\")");
    }
  };

  // Where the engine can bend pitch, every clip of the type is measured,
  // made or not, so that a folder made in parts meets as one made whole.
  std::map<std::string, EdgeBend> bends;
  // When the engine cannot bend, bends stays empty and the loop below uses each plain cut as it
  // is.
  if (synth->BendsPitch()) {
    std::map<std::string, EdgePitch> edges;
    for (const auto& [clip, carrier] : carriers) {
      SpokenClip c = cutOut(clip);
      cut(c);
      edges[clip] = EdgePitchOf(c.spoken, c.cutFrom, c.cutTo, synth->SampleRate());
    }
    bends = MatchJoins(day, edges);
  }

  ClipsFromSentences r;
  for (const std::string& clip : clips) {
    SpokenClip c = cutOut(clip);
    cut(c);
    if (const auto b = bends.find(clip); b != bends.end()) {
      const std::vector<BendPoint> points = BendAcross(c.spoken.pitch, c.cutFrom, c.cutTo, b->second);
      if (!points.empty()) {
        c.bend = b->second;
        // The bent speech brings its own samples and word boundaries, so the earlier cut no longer
        // fits and is made again; textPart still holds because the text is the same. c.spoken is
        // this clip's own copy, so the sentence kept in the map stays unbent for the others.
        c.spoken = synth->SpeakBent(c.sentence, points);
        cut(c);
      }
    }
    // Taken only after any bending, since SpeakBent's result replaces the samples this iterator
    // points into.
    const auto from = c.spoken.samples.begin();
    c.sound = TrimSilence({from + static_cast<std::ptrdiff_t>(c.cutFrom), from + static_cast<std::ptrdiff_t>(c.cutTo)},
                          synth->SampleRate(), shape);
    if (c.sound.empty())
      throw VoiceError(synth->Describe() + " made no sound for " + clip + " (\"" + c.words + "\" in \"" +
                       c.sentence + "\")");
    r.clips.push_back(std::move(c));
  }
  r.rate = synth->SampleRate();
  r.spokenBy = synth->Describe();
  r.quieter = synth->QuieterWords();
  return r;
}

}  // namespace

ClipsFromSentences SpeakClips(const std::string& type, const WordTable& table,
                              const std::vector<std::string>& clips, const ShapeSettings& shape) {
  return SpeakClipsOf(type, SpokenDay(type), table, clips, shape);
}

MakeResult MakeFolder(const fs::path& folder, const std::string& type, const WordTable& table, bool force,
                      const ShapeSettings& shape) {
  const std::vector<std::vector<std::string>> day = SpokenDay(type);
  const std::vector<std::string> clips = ClipsOf(day);
  // Checked over all the type's clips before looking at the folder, so the table must have words
  // even for a clip that will be kept, and one error lists every gap.
  const std::vector<std::string> missing = MissingWords(table, clips);
  if (!missing.empty())
    throw VoiceError("the word table has no words for " + std::to_string(missing.size()) + " of the " +
                     std::to_string(clips.size()) + " clips type " + type + " needs: " + Join(missing));

  MakeResult r;
  std::vector<std::string> toMake;
  for (const std::string& clip : clips) {
    if (!force && Exists(folder / clip)) {
      r.kept.push_back(clip);
      if (!zuno::ProbeClip((folder / clip).string()).Playable()) r.keptUnplayable.push_back(clip);
    } else {
      toMake.push_back(clip);
    }
  }
  // Nothing to speak: the engine is not opened, and rate, spokenBy and the loudness keep their
  // defaults.
  if (toMake.empty()) return r;

  // Everything is spoken before anything is written, so a failure leaves
  // the folder as it was.
  ClipsFromSentences spoken = SpeakClipsOf(type, day, table, toMake, shape);
  // Runs parallel to toMake, because SpeakClipsOf returns clips in the order asked; the write loop
  // pairs them by index.
  std::vector<std::vector<float>> sound;
  for (SpokenClip& c : spoken.clips) {
    const auto from = c.spoken.samples.begin();
    // Share of the cut's energy left after trimming: 9.5 out of 10 gives 0.95, which replaces the
    // starting 1.0, and a later 0.97 leaves it. It must be measured before levelling, which would
    // scale only one side, and before the sound is moved out below.
    const double kept = Energy(c.sound) / Energy({from + static_cast<std::ptrdiff_t>(c.cutFrom),
                                                  from + static_cast<std::ptrdiff_t>(c.cutTo)});
    if (kept < r.trimKept) {
      r.trimKept = kept;
      r.trimWorst = c.clip;
    }
    // The size of the larger bend counts, whichever way it goes: ends of -1.5 and 0.5 give 1.5.
    // With no bends bendWorst stays empty.
    if (const float bend = std::max(std::fabs(c.bend.start), std::fabs(c.bend.end)); bend > r.bendMost) {
      r.bendMost = bend;
      r.bendWorst = c.clip;
    }
    sound.push_back(std::move(c.sound));
  }
  r.rate = spoken.rate;
  r.spokenBy = spoken.spokenBy;
  r.quieter = spoken.quieter;
  // Only the clips made in this run are levelled; kept ones take no part. The pause is added
  // afterwards so that it does not enter the loudness.
  r.rmsDb = NormaliseTogether(sound, shape);
  const int pause = PauseMsOf(table);
  for (auto& s : sound) AppendPause(s, r.rate, pause);

  std::error_code ec;
  fs::create_directories(folder, ec);
  // Judged by the folder being there, not by create_directories' return value, which is false when
  // it already existed.
  if (!fs::is_directory(folder)) throw VoiceError("cannot make folder " + folder.string() + ": " + ec.message());
  for (size_t i = 0; i < toMake.size(); ++i) {
    const fs::path file = folder / toMake[i];
    // Written beside it, then renamed over it: the clock never finds half a clip.
    const fs::path part = folder / ("." + toMake[i] + ".part");
    std::string error;
    if (!WriteMono16(part.string(), sound[i], r.rate, error)) {
      fs::remove(part, ec);
      throw VoiceError("cannot write " + file.string() + ": " + error);
    }
    // Both names are in the same folder, so the rename stays within one filesystem. Clips renamed
    // before a failure remain, and a later run without force keeps them.
    fs::rename(part, file, ec);
    if (ec) {
      fs::remove(part, ec);
      throw VoiceError("cannot write " + file.string() + ": " + ec.message());
    }
    r.made.push_back(toMake[i]);
  }
  return r;
}

CheckReport CheckFolder(const fs::path& folder, const std::string& type) {
  RequireFolder(folder);
  CheckReport r;
  r.needed = ClipSet(type);
  std::vector<std::pair<std::string, zuno::ClipInfo>> playable;
  for (const std::string& clip : r.needed) {
    const fs::path file = folder / clip;
    // A clip goes into at most one list: missing, unplayable or, in the second pass, odd.
    if (!Exists(file)) {
      r.missing.push_back(clip);
      continue;
    }
    const zuno::ClipProbe p = zuno::ProbeClip(file.string());
    if (p.Playable())
      playable.emplace_back(clip, p.info);
    else
      r.unplayable.push_back({clip, p.problem});
  }
  std::vector<int> rates, channels;
  for (const auto& [clip, f] : playable) {
    rates.push_back(f.rate);
    channels.push_back(f.channels);
  }
  // The usual format is known only once all playable clips are probed, hence the second pass. Rate
  // and channels are voted on separately: 22050 mono, 22050 stereo and 44100 mono give 22050 and
  // 1, so the last two are odd. With nothing playable both are 0 and odd stays empty.
  r.rate = Majority(rates);
  r.channels = Majority(channels);
  for (const auto& [clip, f] : playable)
    if (f.rate != r.rate || f.channels != r.channels) r.odd.push_back({clip, f.rate, f.channels});
  return r;
}

void PrintCheckReport(const CheckReport& r, const fs::path& folder, const std::string& type, std::ostream& out) {
  for (const auto& clip : r.missing) out << "missing: " << clip << "\n";
  for (const auto& u : r.unplayable) out << "unplayable: " << u.clip << ": " << u.reason << "\n";
  for (const auto& o : r.odd)
    out << "different format: " << o.clip << " is " << Describe(o.rate, o.channels) << ", the others "
        << Describe(r.rate, r.channels) << "\n";
  if (r.Complete()) {
    out << folder.string() << ": complete for type " << type << ", " << r.needed.size() << " clips, "
        << Describe(r.rate, r.channels) << "\n";
  } else {
    out << folder.string() << ": not usable for type " << type << " (" << r.needed.size() << " clips): "
        << r.missing.size() << " missing, " << r.unplayable.size() << " unplayable (the clock skips them), "
        << r.odd.size() << " in a different format\n";
  }
}

// The paths are not checked for existence here; WriteJoined and PlayClips do that clip by clip.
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
    const zuno::ClipProbe p = zuno::ProbeClip(clip.string());
    if (!p.Playable()) {
      err << "zuno-voice: warning: " << clip.string() << " is unplayable (" << p.problem << "), skipped\n";
      continue;
    }
    ClipSamples c;
    std::string error;
    if (!ReadClip(clip.string(), c, error)) {
      err << "zuno-voice: warning: cannot decode " << clip.string() << " (" << error << "), skipped\n";
      continue;
    }
    // The first clip that decodes sets the format, not the first in the list: if the first is
    // missing, the second decides.
    if (used == 0) {
      joined.format = c.format;
      first = clip;
    } else if (c.format.rate != joined.format.rate || c.format.channels != joined.format.channels) {
      throw VoiceError("cannot join " + clip.string() + " (" + Describe(c.format.rate, c.format.channels) +
                       ") to " + first.string() + " (" + Describe(joined.format.rate, joined.format.channels) +
                       "): the clips differ in format");
    }
    // Samples are appended unconverted, which is why the formats must match.
    joined.samples.insert(joined.samples.end(), c.samples.begin(), c.samples.end());
    ++used;
  }
  // Reached before WriteClip, as is the format error above, so in both cases an existing output
  // file is left alone.
  if (used == 0) throw VoiceError("none of the clips could be read; nothing written");
  std::string error;
  if (!WriteClip(out.string(), joined, error)) throw VoiceError("cannot write " + out.string() + ": " + error);
  return used;
}

void PlayClips(const std::vector<fs::path>& clips, ReportingPlayer& player, std::ostream& err) {
  // Asked once up front, so having nowhere to play gives one error and not a warning for every
  // clip.
  if (const std::string why = player.Unavailable(); !why.empty()) throw VoiceError("cannot play: " + why);
  for (const fs::path& clip : clips) {
    if (!Exists(clip)) {
      err << "zuno-voice: warning: missing clip " << clip.string() << ", skipped\n";
      continue;
    }
    // The player skips what the probe rejects, silently; say why here.
    if (const zuno::ClipProbe p = zuno::ProbeClip(clip.string()); !p.Playable()) {
      err << "zuno-voice: warning: " << clip.string() << " is unplayable (" << p.problem << "), skipped\n";
      continue;
    }
    if (!player.Open(clip.string())) {
      err << "zuno-voice: warning: cannot play " << clip.string() << ", skipped\n";
      continue;
    }
    player.Play();
    // Read before Stop and Close and thrown after them, so the player is closed even when the clip
    // failed.
    const std::string failure = player.LastPlayFailure();
    player.Stop();
    player.Close();
    if (!failure.empty()) throw VoiceError("playing " + clip.string() + " failed: " + failure);
  }
}

}  // namespace zuno::voice

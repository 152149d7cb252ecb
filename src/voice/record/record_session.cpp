/*
 * Leads the user through a list of clips, one question and one take at a time. RunSession asks,
 * RecordTake fills a buffer chunk by chunk while looking for keys, ShapeTake judges and levels the
 * result, and Report says what came of it before playback and the next question. The recorder runs
 * only inside RecordTake, so it is stopped while a question is asked or a take is played.
 * Quitting, by q or the end of input, leads straight back out with the lists so far.
 */
#include "voice/record/record_session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "voice/record/clip_store.h"
#include "voice/voice_error.h"

namespace zuno::voice {
namespace {

constexpr int kChunkMs = 20;
constexpr int kCountInBeats = 3;
// Kept from the end of the count-in: a word begun a moment early.
constexpr int kPreRollMs = 250;
// Read after Enter: the word's last sound, if the key came with it.
constexpr int kTailMs = 100;
// Speech, for ending a take on silence: louder than this, and silence
// this far below its loudest stretch.
constexpr float kSpeechDb = -40.0f;
// With the loudest chunk at -20 dBFS, chunks below -50 dBFS count as silence, so the line follows
// the speaker's own loudness.
constexpr float kQuietBelowLoudestDb = 30.0f;

enum class TakeEnd { kKey, kLongest, kSilence, kQuit };

struct RawTake {
  std::vector<float> samples;
  TakeEnd end = TakeEnd::kLongest;
};

// Only ASCII is lowered: the first byte of a longer character, and the negative end of input, pass
// through as they are.
int Lower(int key) { return key > 0 && key < 128 ? std::tolower(key) : key; }
bool IsQuit(int key) { return Lower(key) == 'q' || key == kEndOfInput; }

std::string Fixed(double x, int digits) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(digits) << x;
  return s.str();
}

// A take is read a chunk at a time, with a look for a key after each, so
// a key ends it within a chunk.
class TakeReader {
 public:
  // 20 ms at 48000 Hz is 960 samples. At least 1, since the loops count in chunks and would not
  // advance with 0.
  TakeReader(TakeRecorder& recorder, KeyReader& keys, int rate)
      : recorder_(recorder), keys_(keys), chunk_(static_cast<size_t>(std::max(1, rate * kChunkMs / 1000))) {}

  size_t chunk() const { return chunk_; }

  // One chunk appended; then the key pressed meanwhile, or kNoKey.
  int ReadChunk(std::vector<float>& samples) {
    // An index, not a pointer: the resize may move the buffer.
    const size_t at = samples.size();
    samples.resize(at + chunk_);
    recorder_.Read(samples.data() + at, chunk_);
    return keys_.Next(0);
  }

 private:
  TakeRecorder& recorder_;
  KeyReader& keys_;
  size_t chunk_;
};

RawTake RecordTake(TakeRecorder& recorder, KeyReader& keys, int rate, const TakeSettings& t, std::ostream& out) {
  // Declared before Begin, so End runs on each return and also when Begin or Read throws.
  struct Ending {
    TakeRecorder& r;
    ~Ending() { r.End(); }
  } ending{recorder};
  recorder.Begin(rate);
  TakeReader reader(recorder, keys, rate);
  RawTake take;
  std::vector<float>& samples = take.samples;

  // The count-in's beats are timed by the source's own clock.
  if (t.countInS > 0) {
    const auto preRoll = static_cast<size_t>(rate) * kPreRollMs / 1000;
    // A count-in of 1.5 s at 48000 Hz makes beats of 24000 samples, 25 chunks of 960. A beat that
    // is no whole number of chunks runs on to the end of its last one.
    const auto beat = static_cast<size_t>(t.countInS * rate / kCountInBeats);
    out << "Recording in";
    for (int n = kCountInBeats; n >= 1; --n) {
      out << " " << n << "," << std::flush;
      for (size_t got = 0; got < beat; got += reader.chunk()) {
        if (IsQuit(reader.ReadChunk(samples))) {
          take.end = TakeEnd::kQuit;
          return take;
        }
        // Drops all but the newest 250 ms, 12000 samples at 48000 Hz, after each chunk, so the
        // buffer stays small however long the count-in is.
        if (samples.size() > preRoll)
          samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(preRoll));
      }
    }
    out << " speak now";
  } else {
    out << "Recording: speak now";
  }
  out << "; Enter ends the take";
  if (t.stopOnSilenceS > 0) out << ", as does " << t.stopOnSilenceS << " s of silence after you speak";
  out << ".\n" << std::flush;

  // The length limit counts from here, so the pre-roll does not use it up.
  const size_t start = samples.size();
  const auto longest = static_cast<size_t>(t.maxLengthS * rate);
  const auto silenceEnds = static_cast<size_t>(t.stopOnSilenceS * rate);
  const float speech = FromDb(kSpeechDb);
  const float quietRatio = FromDb(-kQuietBelowLoudestDb);
  bool spoke = false;
  float loudest = 0;
  size_t quiet = 0;
  while (samples.size() - start < longest) {
    const size_t at = samples.size();
    const int key = reader.ReadChunk(samples);
    double energy = 0;
    for (size_t i = at; i < samples.size(); ++i) energy += static_cast<double>(samples[i]) * samples[i];
    const auto rms = static_cast<float>(std::sqrt(energy / static_cast<double>(samples.size() - at)));
    if (rms >= speech) spoke = true;
    loudest = std::max(loudest, rms);
    // Samples of unbroken silence: one louder chunk sets it back to 0. It stays 0 until speech has
    // been heard, so a slow start does not end the take.
    quiet = spoke && rms < loudest * quietRatio ? quiet + reader.chunk() : 0;
    if (IsQuit(key)) {
      take.end = TakeEnd::kQuit;
      return take;
    }
    if (key == kEnter || key == ' ') {
      // What was captured up to the key, and a little after it.
      const size_t rest = recorder.Pending() + static_cast<size_t>(rate) * kTailMs / 1000;
      // With 2000 samples pending at 48000 Hz, 2000 + 4800 more are wanted, but not past the
      // longest length. Reading whole chunks can overshoot that by less than one chunk. In this
      // stretch a quitting key still counts and others are ignored.
      const size_t until = std::min(start + longest, samples.size() + rest);
      while (samples.size() < until)
        if (IsQuit(reader.ReadChunk(samples))) {
          take.end = TakeEnd::kQuit;
          return take;
        }
      take.end = TakeEnd::kKey;
      return take;
    }
    if (silenceEnds > 0 && spoke && quiet >= silenceEnds) {
      take.end = TakeEnd::kSilence;
      return take;
    }
  }
  take.end = TakeEnd::kLongest;
  return take;
}

struct Choice {
  int key;
  const char* says;  // printed once it is pressed: the keys do not echo
};

// Asks until one of `choices` is pressed; the end of input is q.
int Ask(KeyReader& keys, std::ostream& out, const std::string& prompt, const std::vector<Choice>& choices) {
  keys.Discard();
  out << prompt << std::flush;
  for (;;) {
    int key = Lower(keys.Next(-1));
    // The choices passed in need to include q: without it, a closed input would give this answer
    // again and again and the loop would not end.
    if (key == kEndOfInput) key = 'q';
    for (const Choice& c : choices)
      if (c.key == key) {
        out << c.says << "\n" << std::flush;
        return key;
      }
    if (key == kNoKey) continue;
    out << "\n(that key does nothing here) " << prompt << std::flush;
  }
}

void Report(const ShapedTake& t, const Session& s, const FolderSound& sound, TakeEnd end, std::ostream& out) {
  if (end == TakeEnd::kLongest) out << "The take reached its longest, " << s.take.maxLengthS << " s.\n";
  switch (t.verdict) {
    case TakeVerdict::kSilent:
      out << "Nothing was heard: the take is silent (no sound above " << Fixed(kSilentBelowDb, 0)
          << " dBFS, or only a click). Is the microphone on and not muted?\n";
      return;
    case TakeVerdict::kClipped:
      out << "The take is clipped: it reached full scale " << t.clippedRuns
          << (t.clippedRuns == 1 ? " time" : " times")
          << ", so the loudest sounds are cut off. Speak further from the microphone or turn its level down.\n";
      return;
    case TakeVerdict::kUsable:
      out << "Take: " << Fixed(t.seconds, 2) << " s, level " << Fixed(t.rmsDb, 1) << " dBFS RMS ("
          << (sound.rmsDb ? "as the folder's other clips" : "as make levels clips") << "; it came in with peaks at "
          << Fixed(t.inputPeakDb, 1) << " dBFS). Playing it back.\n"
          << std::flush;
      return;
  }
}

}  // namespace

SessionResult RunSession(const Session& s, TakeRecorder& recorder, KeyReader& keys, const TakePlayback& playBack,
                         std::ostream& out) {
  SessionResult r;
  // A copy that AddKeptClip updates after each keep, so later takes are shaped with the kept ones
  // counted; s.sound stays as measured.
  FolderSound sound = s.sound;
  const size_t n = s.clips.size();
  for (size_t i = 0; i < n; ++i) {
    const SessionClip& c = s.clips[i];
    out << "\nClip " << i + 1 << " of " << n << ": " << c.clip << ". Say: " << c.words << "\n";
    if (c.replaces) out << "(There is a " << c.clip << " already; keeping the take replaces it.)\n";
    const int first =
        Ask(keys, out, "Enter record, s skip, q quit: ", {{kEnter, "record"}, {'s', "skip"}, {'q', "quit"}});
    if (first == 'q') {
      r.quit = true;
      return r;
    }
    if (first == 's') {
      out << "Skipped " << c.clip << ".\n";
      r.skipped.push_back(c.clip);
      continue;
    }
    bool next = false;
    while (!next) {
      const RawTake take = RecordTake(recorder, keys, s.rate, s.take, out);
      if (take.end == TakeEnd::kQuit) {
        out << "\nStopped; this take is not kept.\n";
        r.quit = true;
        return r;
      }
      const ShapedTake shaped = ShapeTake(take.samples, s.rate, sound);
      Report(shaped, s, sound, take.end, out);
      const bool usable = shaped.verdict == TakeVerdict::kUsable;
      if (usable) playBack(shaped.sound, s.rate);
      // Repeats only when storing failed. After r, `asked` is true and `next` false, so this loop
      // ends and the outer one records anew.
      for (bool asked = false; !asked;) {
        const int key = usable ? Ask(keys, out, "k keep, r record again, s skip, q quit: ",
                                     {{'k', "keep"}, {'r', "record again"}, {'s', "skip"}, {'q', "quit"}})
                               : Ask(keys, out, "r record again, s skip, q quit: ",
                                     {{'r', "record again"}, {'s', "skip"}, {'q', "quit"}});
        asked = true;
        if (key == 'k') {
          try {
            // If this throws a VoiceError, the take is still in memory and the question comes
            // again, so the user can mend the cause and press k once more.
            StoreClip(s.folder, c.clip, shaped.sound, s.rate, s.sound.channels, c.replaces);
          } catch (const VoiceError& e) {
            out << "Cannot keep it: " << e.what() << "\n";
            asked = false;
            continue;
          }
          // After StoreClip, so a take that could not be stored does not count towards the level
          // of later ones.
          AddKeptClip(sound, shaped.rmsDb);
          out << "Kept " << c.clip << ".\n";
          r.kept.push_back(c.clip);
          next = true;
        } else if (key == 's') {
          out << "Skipped " << c.clip << ".\n";
          r.skipped.push_back(c.clip);
          next = true;
        } else if (key == 'q') {
          r.quit = true;
          return r;
        }
      }
    }
  }
  return r;
}

}  // namespace zuno::voice

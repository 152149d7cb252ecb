#include "voice/synthesizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include <espeak-ng/speak_lib.h>
#include <flite/flite.h>
extern "C" {
#include <flite/cst_cg.h>  // unlike flite.h, it does not say it is C
}

#include "voice/flite_voices.h"
#include "voice/voice_error.h"
#include "voice/word_table.h"

extern "C" {
#define ZUNO_FLITE_VOICE(name) cst_voice* register_cmu_us_##name(const char* voxdir);
ZUNO_FLITE_VOICES
#undef ZUNO_FLITE_VOICE
}

namespace zuno::voice {
namespace {

// Two samples in a row at full scale: the engine's own output clipped.
bool Clipped(const std::vector<float>& s) {
  constexpr float kFull = 32766.0f / 32768.0f;
  for (size_t i = 1; i < s.size(); ++i)
    if (std::fabs(s[i]) >= kFull && std::fabs(s[i - 1]) >= kFull) return true;
  return false;
}

std::atomic<bool> g_espeakActive{false};

// espeak-ng 1.51 hangs in espeak_Terminate once it has been started a second
// time, so it is started once per process and ended at exit.
class EspeakEngine {
 public:
  static int Rate() {
    static EspeakEngine engine;
    return engine.rate_;
  }

 private:
  EspeakEngine() {
    // Synchronous: samples come to the callback and nothing is sent to a
    // sound device. DONT_EXIT: missing data must be an error, not an exit().
    rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate_ <= 0) throw VoiceError("espeak-ng cannot start (is espeak-ng-data installed?)");
  }
  ~EspeakEngine() { espeak_Terminate(); }
  int rate_ = 0;
};

// What espeak-ng hands the callback for one sentence: samples, and where
// each word starts (characters from 1 in the text, ms into the sound).
struct Collected {
  std::vector<float> samples;
  std::vector<std::pair<int, int>> words;
};

int Collect(short* wav, int count, espeak_EVENT* events) {
  auto* out = events ? static_cast<Collected*>(events->user_data) : nullptr;
  if (out == nullptr) return 0;
  if (wav)
    for (int i = 0; i < count; ++i) out->samples.push_back(static_cast<float>(wav[i]) / 32768.0f);
  for (const espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e)
    if (e->type == espeakEVENT_WORD) out->words.emplace_back(e->text_position, e->audio_position);
  return 0;  // go on
}

// Byte offset of each character of UTF-8 text, and one past the end.
std::vector<size_t> CharacterOffsets(const std::string& text) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
  offsets.push_back(text.size());
  return offsets;
}

class Espeak : public Synthesizer {
 public:
  Espeak(const std::string& voice, int wordsPerMinute) : voice_(voice), wpm_(wordsPerMinute) {
    if (g_espeakActive.exchange(true)) throw VoiceError("espeak-ng is already in use in this process");
    try {
      rate_ = EspeakEngine::Rate();
    } catch (...) {
      g_espeakActive = false;
      throw;
    }
    espeak_SetSynthCallback(Collect);
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
      g_espeakActive = false;
      throw VoiceError("espeak-ng has no voice \"" + voice + "\" (see espeak-ng --voices)");
    }
    // espeak-ng's normal rate unless the table asks for one; the engine
    // outlives this object, so a rate from the last table must not linger.
    espeak_SetParameter(espeakRATE, wordsPerMinute > 0 ? wordsPerMinute : espeakRATE_NORMAL, 0);
  }
  ~Espeak() override {
    espeak_SetParameter(espeakVOLUME, kFullVolume, 0);
    g_espeakActive = false;
  }

  int SampleRate() const override { return rate_; }

  SpokenSentence SpeakSentence(const std::string& text) override {
    // The Klatt voices in particular clip at espeak-ng's normal volume.
    for (int volume = kFullVolume;; volume = volume * 3 / 4) {
      espeak_SetParameter(espeakVOLUME, volume, 0);
      Collected out;
      const espeak_ERROR e = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, &out);
      if (e != EE_OK) throw VoiceError("espeak-ng could not speak \"" + text + "\"");
      if (!Clipped(out.samples) || volume < 20) {
        if (volume < kFullVolume) ++quieter_;
        return Marked(text, std::move(out));
      }
    }
  }

  int QuieterWords() const override { return quieter_; }

  std::string Describe() const override {
    return "espeak-ng voice " + voice_ + (wpm_ > 0 ? ", " + std::to_string(wpm_) + " words a minute" : "");
  }

 private:
  // Word events to spans: a word lasts until the next one starts, the
  // last one to the end of the sound.
  SpokenSentence Marked(const std::string& text, Collected out) const {
    const std::vector<size_t> chars = CharacterOffsets(text);
    SpokenSentence s;
    s.samples = std::move(out.samples);
    for (const auto& [position, ms] : out.words) {
      SpokenWord w;
      w.textBegin = chars[std::clamp<size_t>(static_cast<size_t>(std::max(position, 1) - 1), 0, chars.size() - 1)];
      w.begin = std::min(s.samples.size(), static_cast<size_t>(std::lround(std::max(ms, 0) * (rate_ / 1000.0))));
      if (!s.words.empty()) s.words.back().end = std::max(s.words.back().begin, w.begin);
      w.end = s.samples.size();
      s.words.push_back(w);
    }
    return s;
  }

  static constexpr int kFullVolume = 100;
  std::string voice_;
  int wpm_ = 0;
  int rate_ = 0;
  int quieter_ = 0;
};

// flite's English voices, linked in: no program started per word.
struct FliteVoice {
  const char* name;
  cst_voice* (*registerVoice)(const char*);
};
constexpr FliteVoice kFliteVoices[] = {
#define ZUNO_FLITE_VOICE(name) {#name, register_cmu_us_##name},
    ZUNO_FLITE_VOICES
#undef ZUNO_FLITE_VOICE
};

// Where each blank-separated run of the text starts, as flite splits it.
std::vector<size_t> TokenStarts(const std::string& text) {
  std::vector<size_t> starts;
  const char* blank = " \t\n\r";
  for (size_t i = text.find_first_not_of(blank); i != std::string::npos;
       i = text.find_first_not_of(blank, text.find_first_of(blank, i)))
    starts.push_back(i);
  return starts;
}

std::string FliteVoiceNames() {
  std::string names;
  for (const FliteVoice& v : kFliteVoices) names += (names.empty() ? "" : ", ") + std::string(v.name);
  return names;
}

class Flite : public Synthesizer {
 public:
  explicit Flite(const std::string& voice) : name_(voice) {
    static const bool started = (flite_init(), true);
    (void)started;
    for (const FliteVoice& v : kFliteVoices)
      if (voice == v.name) voice_ = v.registerVoice(nullptr);  // registered once, kept by flite
    if (voice_ == nullptr) throw VoiceError("flite has no voice \"" + voice + "\" (one of " + FliteVoiceNames() + ")");
  }

  int SampleRate() const override { return rate_; }

  SpokenSentence SpeakSentence(const std::string& text) override { return Speak(text, nullptr); }

  // The clustergen voices (rms, awb, slt) make their sound from a pitch
  // track; the diphone voice kal16 has none.
  bool BendsPitch() const override { return Clustergen() != nullptr; }

  SpokenSentence SpeakBent(const std::string& text, const std::vector<BendPoint>& bend) override {
    if (!BendsPitch()) return Synthesizer::SpeakBent(text, bend);
    return Speak(text, &bend);
  }

  std::string Describe() const override { return "flite voice " + name_; }

 private:
  using Utterance = std::unique_ptr<cst_utterance, void (*)(cst_utterance*)>;
  using Track = std::unique_ptr<cst_track, void (*)(cst_track*)>;
  using Wave = std::unique_ptr<cst_wave, void (*)(cst_wave*)>;

  // Smoothed parameters are what its vocoder is given; a voice without
  // them is not bent.
  cst_cg_db* Clustergen() const {
    const cst_val* v = feat_val(voice_->features, "cg_db");
    cst_cg_db* db = v ? val_cg_db(v) : nullptr;
    return db && db->do_mlpg ? db : nullptr;
  }

  // Channel 0 of a clustergen track is F0 in Hz. It runs on through
  // voiceless consonants, so a frame counts as voiced only inside a vowel
  // or a voiced consonant by the voice's phone set.
  std::vector<PitchFrame> PitchOf(const cst_track* t, const cst_utterance* utt) const {
    std::vector<std::pair<float, bool>> phones;  // end (s), voiced
    for (const cst_item* seg = utt_rel_head(utt, "Segment"); seg; seg = item_next(seg)) {
      const std::string vowel = ffeature_string(seg, "ph_vc"), voiced = ffeature_string(seg, "ph_cvox");
      const bool pause = std::string(ffeature_string(seg, "name")) == "pau";
      phones.emplace_back(item_feat_float(seg, "end"), !pause && (vowel == "+" || voiced == "+"));
    }
    std::vector<PitchFrame> pitch;
    size_t phone = 0;
    for (int i = 0; i < t->num_frames; ++i) {
      const float time = std::max(0.0f, t->times[i]);
      while (phone < phones.size() && phones[phone].first <= time) ++phone;
      const bool voiced = phone < phones.size() && phones[phone].second;
      pitch.push_back({static_cast<size_t>(std::lround(time * static_cast<float>(rate_))),
                       voiced ? std::max(0.0f, t->frames[i][0]) : 0.0f});
    }
    return pitch;
  }

  // flite's last two steps taken again, with the pitch bent between the
  // smoothing and the vocoder: the durations, and so the words' places,
  // stay those of the plain synthesis.
  Wave Bent(cst_utterance* utt, cst_cg_db* db, const std::vector<BendPoint>& bend, std::vector<PitchFrame>& pitch) {
    const Track smoothed(mlpg(val_track(utt_feat_val(utt, "param_track")), db), delete_track);
    if (!smoothed) return Wave(nullptr, delete_wave);
    pitch = PitchOf(smoothed.get(), utt);
    for (size_t i = 0; i < pitch.size(); ++i) {
      // All of the track is bent, voiced or not: the vocoder's pitch stays smooth.
      const float by = std::exp2(BendAt(bend, pitch[i].at) / 12.0f);
      smoothed->frames[i][0] *= by;
      pitch[i].hz *= by;
    }
    return Wave(mlsa_resynthesis(smoothed.get(), val_track(utt_feat_val(utt, "str_track")), db, nullptr, 0),
                delete_wave);
  }

  // A sentence is analysed and synthesised once: bending it again only
  // vocodes its kept parameters anew.
  cst_utterance* Utter(const std::string& text) {
    if (auto it = spoken_.find(text); it != spoken_.end()) return it->second.get();
    Utterance utt(flite_synth_text(text.c_str(), voice_), delete_utterance);
    if (!utt || utt_wave(utt.get()) == nullptr) throw VoiceError("flite could not speak \"" + text + "\"");
    return spoken_.emplace(text, std::move(utt)).first->second.get();
  }

  SpokenSentence Speak(const std::string& text, const std::vector<BendPoint>* bend) {
    cst_utterance* const utt = Utter(text);
    const cst_wave* w = utt_wave(utt);
    rate_ = w->sample_rate;
    SpokenSentence s;
    cst_cg_db* db = Clustergen();
    const bool tracked = db != nullptr && feat_present(utt->features, "param_track") &&
                         feat_present(utt->features, "str_track");
    Wave bent(nullptr, delete_wave);
    if (bend != nullptr) {
      if (tracked) bent = Bent(utt, db, *bend, s.pitch);
      if (!bent || bent->num_samples != w->num_samples)
        throw VoiceError("flite could not bend the pitch of \"" + text + "\"");
      w = bent.get();
    } else if (tracked) {
      s.pitch = PitchOf(val_track(utt_feat_val(utt, "param_track")), utt);
    }
    s.samples.resize(static_cast<size_t>(w->num_samples));
    for (size_t i = 0; i < s.samples.size(); ++i)
      s.samples[i] = static_cast<float>(w->samples[i * static_cast<size_t>(w->num_channels)]) / 32768.0f;
    // flite's tokens are the text's blank-separated runs, each read as
    // words; each word's segments carry their end times.
    const std::vector<size_t> tokens = TokenStarts(text);
    auto at = [&](const cst_item* segment) {
      const double end = segment ? item_feat_float(segment, "end") : 0.0;
      return std::min(s.samples.size(), static_cast<size_t>(std::lround(std::max(0.0, end) * rate_)));
    };
    size_t t = 0;
    for (const cst_item* token = utt_rel_head(utt, "Token"); token; token = item_next(token), ++t) {
      if (t >= tokens.size()) continue;  // counted, for the error below
      for (const cst_item* word = item_daughter(token); word; word = item_next(word)) {
        const cst_item* syllables = item_as(word, "SylStructure");
        const cst_item* first = item_daughter(item_daughter(syllables));
        const cst_item* last = item_last_daughter(item_last_daughter(syllables));
        if (first == nullptr || last == nullptr) continue;
        SpokenWord sw;
        sw.textBegin = tokens[t];
        sw.begin = at(item_prev(item_as(first, "Segment")));
        sw.end = std::max(sw.begin, at(item_as(last, "Segment")));
        s.words.push_back(sw);
      }
    }
    if (t != tokens.size())
      throw VoiceError("flite read \"" + text + "\" as " + std::to_string(t) + " tokens, not " +
                       std::to_string(tokens.size()));
    return s;
  }

  std::string name_;
  cst_voice* voice_ = nullptr;
  std::map<std::string, Utterance> spoken_;  // by text
  int rate_ = 16000;  // what flite's voices give; set from the first word
};

}  // namespace

float BendAt(const std::vector<BendPoint>& bend, size_t at) {
  if (bend.empty()) return 0.0f;
  if (at <= bend.front().at) return bend.front().semitones;
  for (size_t i = 1; i < bend.size(); ++i)
    if (at <= bend[i].at) {
      const BendPoint& a = bend[i - 1];
      const BendPoint& b = bend[i];
      const float f = static_cast<float>(at - a.at) / static_cast<float>(b.at - a.at);
      return a.semitones + f * (b.semitones - a.semitones);
    }
  return bend.back().semitones;
}

SpokenSentence Synthesizer::SpeakBent(const std::string&, const std::vector<BendPoint>&) {
  throw VoiceError(Describe() + " cannot bend pitch");
}

std::string EngineList() { return "espeak-ng, flite"; }

// Measured on English words cut from sentences (bench/voice_prosody, 60
// times): flite rms with 40 ms between words lasts as long as one synthesis
// of the same words (x 1.01) and is still heard 100 % right, 4.2 % word
// errors as at 100 ms; at 30 ms one time in 60 is misheard. espeak-ng's
// cut words need none: their joins are within 1.07 of one synthesis.
int DefaultPauseMs(const std::string& engine) { return engine == "flite" ? 40 : 0; }

int PauseMsOf(const WordTable& table) { return table.pause >= 0 ? table.pause : DefaultPauseMs(table.engine); }

std::unique_ptr<Synthesizer> OpenSynthesizer(const WordTable& table) {
  if (table.engine == "espeak-ng") return std::make_unique<Espeak>(table.voice, table.rate);
  if (table.engine == "flite") return std::make_unique<Flite>(table.voice);
  throw VoiceError("unknown speech engine \"" + table.engine + "\" (one of " + EngineList() + ")");
}

}  // namespace zuno::voice

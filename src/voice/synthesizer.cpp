#include "voice/synthesizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <espeak-ng/speak_lib.h>
#include <flite/flite.h>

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

  SpokenSentence SpeakSentence(const std::string& text) override {
    const std::unique_ptr<cst_utterance, void (*)(cst_utterance*)> utt(flite_synth_text(text.c_str(), voice_),
                                                                       delete_utterance);
    const cst_wave* w = utt ? utt_wave(utt.get()) : nullptr;
    if (w == nullptr) throw VoiceError("flite could not speak \"" + text + "\"");
    rate_ = w->sample_rate;
    SpokenSentence s;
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
    for (const cst_item* token = utt_rel_head(utt.get(), "Token"); token; token = item_next(token), ++t) {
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

  std::string Describe() const override { return "flite voice " + name_; }

 private:
  std::string name_;
  cst_voice* voice_ = nullptr;
  int rate_ = 16000;  // what flite's voices give; set from the first word
};

}  // namespace

std::string EngineList() { return "espeak-ng, flite"; }

// Measured on English words cut from sentences (bench/voice_prosody, 60
// times): flite rms with 40 ms between words lasts as long as one synthesis
// of the same words (x 1.01) and is still heard 100 % right, 4.2 % word
// errors as at 100 ms; at 30 ms one time in 60 is misheard. espeak-ng's
// cut words need none: their joins are within 1.07 of one synthesis.
int DefaultPauseMs(const std::string& engine) { return engine == "flite" ? 40 : 0; }

std::unique_ptr<Synthesizer> OpenSynthesizer(const WordTable& table) {
  if (table.engine == "espeak-ng") return std::make_unique<Espeak>(table.voice, table.rate);
  if (table.engine == "flite") return std::make_unique<Flite>(table.voice);
  throw VoiceError("unknown speech engine \"" + table.engine + "\" (one of " + EngineList() + ")");
}

}  // namespace zuno::voice

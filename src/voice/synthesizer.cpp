#include "voice/synthesizer.h"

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

int Collect(short* wav, int count, espeak_EVENT* events) {
  auto* out = events ? static_cast<std::vector<float>*>(events->user_data) : nullptr;
  if (wav && out)
    for (int i = 0; i < count; ++i) out->push_back(static_cast<float>(wav[i]) / 32768.0f);
  return 0;  // go on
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

  std::vector<float> Speak(const std::string& words) override {
    // The Klatt voices in particular clip at espeak-ng's normal volume.
    for (int volume = kFullVolume;; volume = volume * 3 / 4) {
      espeak_SetParameter(espeakVOLUME, volume, 0);
      std::vector<float> out;
      const espeak_ERROR e = espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, &out);
      if (e != EE_OK) throw VoiceError("espeak-ng could not speak \"" + words + "\"");
      if (!Clipped(out) || volume < 20) {
        if (volume < kFullVolume) ++quieter_;
        return out;
      }
    }
  }

  int QuieterWords() const override { return quieter_; }

  std::string Describe() const override {
    return "espeak-ng voice " + voice_ + (wpm_ > 0 ? ", " + std::to_string(wpm_) + " words a minute" : "");
  }

 private:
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

  std::vector<float> Speak(const std::string& words) override {
    cst_wave* w = flite_text_to_wave(words.c_str(), voice_);
    if (w == nullptr) throw VoiceError("flite could not speak \"" + words + "\"");
    rate_ = w->sample_rate;
    std::vector<float> out(static_cast<size_t>(w->num_samples));
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(w->samples[i * w->num_channels]) / 32768.0f;
    delete_wave(w);
    return out;
  }

  std::string Describe() const override { return "flite voice " + name_; }

 private:
  std::string name_;
  cst_voice* voice_ = nullptr;
  int rate_ = 16000;  // what flite's voices give; set from the first word
};

}  // namespace

std::string EngineList() { return "espeak-ng, flite"; }

// Measured on English (bench/intelligibility): flite rms is heard best with
// 100 ms between words, espeak-ng en-us+klatt4 with none beyond the margins
// that trimming keeps (100 % exact at 0 ms, 98.3 % at 50, 96.7 % at 100).
int DefaultPauseMs(const std::string& engine) { return engine == "flite" ? 100 : 0; }

std::unique_ptr<Synthesizer> OpenSynthesizer(const WordTable& table) {
  if (table.engine == "espeak-ng") return std::make_unique<Espeak>(table.voice, table.rate);
  if (table.engine == "flite") return std::make_unique<Flite>(table.voice);
  throw VoiceError("unknown speech engine \"" + table.engine + "\" (one of " + EngineList() + ")");
}

}  // namespace zuno::voice

#include "voice/synthesizer.h"

#include <atomic>

#include <espeak-ng/speak_lib.h>

#include "voice/voice_error.h"

namespace zuno::voice {
namespace {

std::atomic<bool> g_active{false};

// espeak-ng 1.51 hangs in espeak_Terminate once it has been started a second
// time, so it is started once per process and ended at exit.
class Engine {
 public:
  static int Rate() {
    static Engine engine;
    return engine.rate_;
  }

 private:
  Engine() {
    // Synchronous: samples come to the callback and nothing is sent to a
    // sound device. DONT_EXIT: missing data must be an error, not an exit().
    rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate_ <= 0) throw VoiceError("espeak-ng cannot start (is espeak-ng-data installed?)");
  }
  ~Engine() { espeak_Terminate(); }
  int rate_ = 0;
};

int Collect(short* wav, int count, espeak_EVENT* events) {
  auto* out = events ? static_cast<std::vector<float>*>(events->user_data) : nullptr;
  if (wav && out)
    for (int i = 0; i < count; ++i) out->push_back(static_cast<float>(wav[i]) / 32768.0f);
  return 0;  // go on
}

}  // namespace

Synthesizer::Synthesizer(const std::string& voice, int wordsPerMinute) {
  if (g_active.exchange(true)) throw VoiceError("espeak-ng is already in use in this process");
  try {
    rate_ = Engine::Rate();
  } catch (...) {
    g_active = false;
    throw;
  }
  espeak_SetSynthCallback(Collect);
  if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
    g_active = false;
    throw VoiceError("espeak-ng has no voice \"" + voice + "\" (see espeak-ng --voices)");
  }
  // espeak-ng's normal rate unless the table asks for one; the engine
  // outlives this object, so a rate from the last table must not linger.
  espeak_SetParameter(espeakRATE, wordsPerMinute > 0 ? wordsPerMinute : espeakRATE_NORMAL, 0);
}

Synthesizer::~Synthesizer() { g_active = false; }

std::vector<float> Synthesizer::Speak(const std::string& words) {
  std::vector<float> out;
  const espeak_ERROR e = espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8, nullptr, &out);
  if (e != EE_OK) throw VoiceError("espeak-ng could not speak \"" + words + "\"");
  return out;
}

}  // namespace zuno::voice

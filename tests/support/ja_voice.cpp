/*
 * Generates a voice folder of noise clips and the settings text that selects it. WriteJaVoice
 * walks the list from JaClipNames, writes each clip and at once decodes it again, so the samples
 * handed back come from the file and not from the generator.
 */
#include "ja_voice.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>

#include "core/settings/settings_keys.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"

namespace zuno::testkit {

std::vector<std::string> JaClipNames() {
  std::vector<std::string> names;
  char name[16];
  for (int h = 1; h <= 12; ++h) {
    std::snprintf(name, sizeof name, "%02dh.wav", h);
    names.emplace_back(name);
  }
  // Tens carry no letter, 10.wav to 50.wav, and the ones follow as 00m.wav to 09m.wav: 12 + 5 + 10
  // = 27 names.
  for (int t = 1; t <= 5; ++t) names.push_back(std::to_string(t) + "0.wav");
  for (int m = 0; m <= 9; ++m) names.push_back("0" + std::to_string(m) + "m.wav");
  return names;
}

bool WriteJaVoice(const std::string& dir, int rate, int ms, JaVoice* voice, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  voice->dir = dir;
  voice->clips.clear();
  unsigned seed = 1000;
  for (const std::string& name : JaClipNames()) {
    const std::string path = dir + "/" + name;
    // The length is worked out in int: 48000 * 200 / 1000 is 9600, and at 48000 the product
    // overflows beyond about 44 s.
    const auto samples = testkit::NoiseBurst(seed++, rate * ms / 1000);
    if (!testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, samples)) {
      *error = "cannot write " + path;
      return false;
    }
    // The reference is what the decoder reads: the 16-bit quantised copy.
    voice->clips[name] = testkit::DecodeAll(path);
    if (voice->clips[name].empty()) {
      *error = "cannot read back " + path;
      return false;
    }
  }
  return true;
}

std::string JaSettings(const std::string& folder, const std::string& interval) {
  constexpr int kUser01 = kNamedSlotCount;
  std::string s = SettingsPair(EnabledSlotKey(kUser01, "Ja"), folder) +
                  SettingsPair(kLanguageKey.name, LanguageItemName(kUser01));
  if (!interval.empty()) s += SettingsPair(kTimeIntervalKey.name, interval);
  return s;
}

}  // namespace zuno::testkit

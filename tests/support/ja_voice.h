#pragma once
// A generated voice folder for speech type Ja: all 27 clips as distinct
// noise bursts, so each one can be told apart in a recording, plus a
// settings file that makes the clock speak from it.

#include <map>
#include <string>
#include <vector>

namespace zuno::testkit {

// The clip files speech type Ja may speak, without their folder.
std::vector<std::string> JaClipNames();

struct JaVoice {
  std::string dir;  // where the clips are
  // Clip name ("08h.wav") -> its samples as the player's decoder reads them.
  std::map<std::string, std::vector<float>> clips;
};

// Writes every Ja clip into `dir` (created if missing) as `ms` of 16-bit
// mono noise at `rate`, each from its own seed. False (and *error) on failure.
bool WriteJaVoice(const std::string& dir, int rate, int ms, JaVoice* voice, std::string* error);

// A zuno01.ini that enables slot User01 with `folder` as speech type Ja and
// selects it; a non-empty `interval` ("1min") also sets the announce interval.
std::string JaSettings(const std::string& folder, const std::string& interval = "");

}  // namespace zuno::testkit

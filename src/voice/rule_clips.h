#pragma once
// The clips the clock's own speech rules ask for. Nothing here knows which
// clips a speech type uses: the core is run and its clip player listens.

#include <string>
#include <vector>

namespace zuno::voice {

bool IsSpeechType(const std::string& type);
// "Ja, En, Th, Da, It, Ge", for messages.
std::string SpeechTypeList();

// The clip file names ("08h.wav") the clock plays for hour:minute, in order.
std::vector<std::string> SpokenClips(const std::string& type, int hour, int minute);

// What the type plays at each minute of a day, from 00:00 to 23:59.
std::vector<std::vector<std::string>> SpokenDay(const std::string& type);

// Every clip file name the type plays over a whole day, sorted.
std::vector<std::string> ClipSet(const std::string& type);
// The same, of a day SpokenDay gave.
std::vector<std::string> ClipsOf(const std::vector<std::vector<std::string>>& day);

}  // namespace zuno::voice

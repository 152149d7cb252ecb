#include "voice/rule_clips.h"

#include <memory>
#include <set>

#include "core/faces/faces.h"
#include "core/form/zuno.h"
#include "core/speech/speech_types.h"
#include "core/platform/headless.h"
#include "core/platform/std_random.h"
#include "core/speech/speak_time.h"

namespace zuno::voice {
namespace {

// The core sees this stand-in folder, never the user's: its paths are
// folder + "\" + clip, and a folder with a "\" in its name or one called
// kRandomCaption would change what it does. The clip names are what we keep.
const std::string kStandIn = "V";

class FixedClock : public Clock {
 public:
  void Set(int hour, int minute) {
    now_.hour = hour;
    now_.minute = minute;
  }
  // Any ordinary day: not the one start-up greets with a box.
  LocalTime Now() override { return now_; }
  std::string MonthName(int) override { return "March"; }

 private:
  LocalTime now_{2026, 3, 10, 0, 0, 0, 0, 3};
};

class RecordingPlayer : public ClipPlayer {
 public:
  bool Open(const std::string& path) override {
    paths.push_back(path);
    return true;
  }
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  std::vector<std::string> paths;
};

// One clock started with no settings file, speaking type `type` from the
// stand-in folder.
class RuleRunner {
 public:
  explicit RuleRunner(const std::string& type) {
    z_.settingsFile.clear();  // nothing from the working directory may change the rules
    z_.Load();
    // The first slot the look-up compares decides the type, whatever the
    // other captions say.
    const int slot = kCaptionSearchOrder[0];
    z_.frm.SlotItem(slot).SetCaption(kStandIn);
    z_.lanSet.Combo1[slot].SetText(type);
    z_.frm.curFolder = kStandIn;
  }

  std::vector<std::string> Speak(int hour, int minute) {
    clock_.Set(hour, minute);
    DisplayTick(z_);  // "Th" picks its hour clips by the half of the day shown
    player_.paths.clear();
    TimeCommand(z_);
    std::vector<std::string> names;
    const std::string prefix = kStandIn + "\\";
    for (const std::string& p : player_.paths)
      names.push_back(p.rfind(prefix, 0) == 0 ? p.substr(prefix.size()) : p);
    return names;
  }

 private:
  FixedClock clock_;
  RecordingPlayer player_;
  DefaultAnswerBoxes boxes_;  // start-up shows one only on a birthday, which FixedClock never is
  CancelledFileDialog dialog_;
  StdRandom random_;
  Zuno z_{Platform{clock_, player_, boxes_, dialog_, random_}};
};

}  // namespace

bool IsSpeechType(const std::string& type) {
  for (const SpeechType& t : kSpeechTypes)
    if (t.code == type) return true;
  return false;
}

std::string SpeechTypeList() {
  std::string s;
  for (const SpeechType& t : kSpeechTypes) {
    if (!s.empty()) s += ", ";
    s += t.code;
  }
  return s;
}

std::vector<std::string> SpokenClips(const std::string& type, int hour, int minute) {
  // Zuno is large; keep it off the stack.
  auto runner = std::make_unique<RuleRunner>(type);
  return runner->Speak(hour, minute);
}

std::vector<std::vector<std::string>> SpokenDay(const std::string& type) {
  auto runner = std::make_unique<RuleRunner>(type);
  std::vector<std::vector<std::string>> day;
  day.reserve(24 * 60);
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m) day.push_back(runner->Speak(h, m));
  return day;
}

std::vector<std::string> ClipSet(const std::string& type) { return ClipsOf(SpokenDay(type)); }

std::vector<std::string> ClipsOf(const std::vector<std::vector<std::string>>& day) {
  std::set<std::string> all;
  for (const std::vector<std::string>& utterance : day) all.insert(utterance.begin(), utterance.end());
  return {all.begin(), all.end()};
}

}  // namespace zuno::voice

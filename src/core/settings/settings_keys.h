#pragma once
// The keys of zuno01.ini: each as the writer spells it, what the reader knows
// it by, and the value a clock that holds no other choice writes for it. The
// reader, the writer and the tests' settings files all take them from here.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/form/interval_table.h"
#include "core/form/slot_table.h"

namespace zuno {

// A key line begins with this; a line that is neither a key nor a key's
// value is skipped.
inline constexpr char kKeyMark = '*';
// The reader knows a key by this many first characters, its head (the whole
// line if shorter): what follows is ignored, so "*ClockType" is read as
// "*ClockT", and a slot's speech type can ride after its head.
inline constexpr std::size_t kKeyHeadLength = 7;
// After every line the writer writes.
inline constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view KeyHead(std::string_view keyLine) { return keyLine.substr(0, kKeyHeadLength); }

struct SettingsKey {
  std::string_view name;      // the key line as the writer spells it
  std::string_view fallback;  // its value while nothing else is chosen, as in a clock started without a file
  constexpr std::string_view Head() const { return KeyHead(name); }
};

// The fixed values the reader looks for and the writer writes.
inline constexpr std::string_view kDigitalFace = "Digital";
inline constexpr std::string_view kAnalogFace = "Analog";
inline constexpr std::string_view kAlarmSwitchOn = "oN";
inline constexpr std::string_view kAlarmSwitchOff = "oFF";

// In the writer's order; the 29 slot lines stand between the interval and
// the language.
inline constexpr SettingsKey kClockTypeKey{"*ClockType", kDigitalFace};
inline constexpr SettingsKey kTimeIntervalKey{"*TimeInterval", kNoInterval.caption};
inline constexpr SettingsKey kLanguageKey{"*Language", kSlots[kDefaultLanguageSlot].slotName};
inline constexpr SettingsKey kAlarmOnKey{"*AlrmoN", kAlarmSwitchOff};
inline constexpr SettingsKey kAlarmTimeKey{"*AlmTim", ""};  // as "hh:mm"; empty while no time was set

// Beyond the design's pairs, after them and in this order, each written only
// while it holds other than its fallback: a file that set none of them is
// written as the design's alone. The design's reader skips keys it does not
// know, value lines included.
inline constexpr SettingsKey kQuietHoursKey{"*QuietHours", ""};  // "hh:mm-hh:mm"
inline constexpr SettingsKey kVolumeAllKey{"*VolumeAll", "100"};  // %
inline constexpr SettingsKey kSnoozeMinKey{"*SnoozeMin", "5"};    // minutes; 0: no snooze
inline constexpr SettingsKey kChimeClipKey{"*ChimeClip", ""};     // relative to the clock folder

// The alarm switch reads as on in any case of the letters, as users type it.
constexpr bool IsAlarmSwitchOn(std::string_view value) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (value.size() != kAlarmSwitchOn.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (lower(value[i]) != lower(kAlarmSwitchOn[i])) return false;
  return true;
}

// A slot's key line: the mark, the slot's stem and its switch, and after the
// switch of an enabled slot its speech type, which the reader takes from the
// line's end. The head ends inside the switch: "*ProgoN", "*ProgoF".
inline constexpr std::string_view kSlotSwitchOn = "oN";
inline constexpr std::string_view kSlotSwitchOff = "oFF";
inline constexpr std::size_t kSlotSwitchHeadLength = 2;

static_assert([] {
  for (const SlotDesign& d : kSlots)
    if (1 + d.stem.size() + kSlotSwitchHeadLength != kKeyHeadLength) return false;
  return kSlotSwitchOn.size() >= kSlotSwitchHeadLength && kSlotSwitchOff.size() >= kSlotSwitchHeadLength &&
         kSlotSwitchOn.substr(0, kSlotSwitchHeadLength) != kSlotSwitchOff.substr(0, kSlotSwitchHeadLength);
}());

inline std::string EnabledSlotKey(int slot, std::string_view type) {
  std::string key(1, kKeyMark);
  key += kSlots[static_cast<std::size_t>(slot)].stem;
  key += kSlotSwitchOn;
  key += type;
  return key;
}

inline std::string DisabledSlotKey(int slot) {
  std::string key(1, kKeyMark);
  key += kSlots[static_cast<std::size_t>(slot)].stem;
  key += kSlotSwitchOff;
  return key;
}

// Whether a key head is that of the slot's enabled (or disabled) key.
constexpr bool IsSlotHead(std::string_view head, int slot, bool enabled) {
  const std::string_view stem = kSlots[static_cast<std::size_t>(slot)].stem;
  const std::string_view switchHead = (enabled ? kSlotSwitchOn : kSlotSwitchOff).substr(0, kSlotSwitchHeadLength);
  return head.size() == kKeyHeadLength && head[0] == kKeyMark && head.substr(1, stem.size()) == stem &&
         head.substr(1 + stem.size()) == switchHead;
}

// A key line and its value line, each ended as the writer ends lines.
inline std::string SettingsPair(std::string_view key, std::string_view value) {
  std::string pair;
  pair.reserve(key.size() + value.size() + 2 * kLineEnd.size());
  pair += key;
  pair += kLineEnd;
  pair += value;
  pair += kLineEnd;
  return pair;
}

}  // namespace zuno

#pragma once
// The speech types: the code a language slot names, and the rule that says
// which clips that language speaks a time with, in which order.

#include <array>
#include <cstddef>
#include <string_view>

namespace zuno {

class Zuno;

void SpeakJa(Zuno& z);
void SpeakEn(Zuno& z);
void SpeakTh(Zuno& z);
void SpeakDa(Zuno& z);
void SpeakIt(Zuno& z);
void SpeakGe(Zuno& z);

// The settings file keeps a slot's type as the last characters of the
// slot's key, and the reader cuts exactly this many: every code has two.
inline constexpr std::size_t kSpeechTypeCodeLength = 2;

struct SpeechType {
  std::string_view code;
  void (*speak)(Zuno& z);
};

// In the order the language window offers them. The first also speaks any
// code that is none of these.
inline constexpr std::array<SpeechType, 6> kSpeechTypes = {{
    {"Ja", SpeakJa},
    {"En", SpeakEn},
    {"Th", SpeakTh},
    {"Da", SpeakDa},
    {"It", SpeakIt},
    {"Ge", SpeakGe},
}};

static_assert([] {
  for (const SpeechType& t : kSpeechTypes)
    if (t.code.size() != kSpeechTypeCodeLength) return false;
  return true;
}());

// The type of this code; the first type for a code that is none of them.
const SpeechType& SpeechTypeOf(std::string_view code);

}  // namespace zuno

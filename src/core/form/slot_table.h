#pragma once
// The 29 fixed language slots and their design values.

#include <array>
#include <string_view>

namespace zuno {

inline constexpr int kSlotCount = 29;

struct SlotDesign {
  std::string_view slotName;  // menu item name without "mnu"; the settings file uses it
  std::string_view stem;      // check box caption and settings key stem
  std::string_view folder;    // design text of txtLanFolder
  std::string_view type;      // design text of Combo1
};

inline constexpr std::array<SlotDesign, kSlotCount> kSlots = {{
    {"Programer", "Prog", "Programer", "Ja"}, {"Japanese", "Japa", "Japanese", "Ja"},
    {"English", "Engl", "English", "En"},     {"German", "Germ", "German", "En"},
    {"Korean", "Kore", "Korean", "Ja"},       {"Chinese", "Chin", "Chinese", "Ja"},
    {"French", "Fren", "French", "En"},       {"Spanish", "Span", "Spanish", "En"},
    {"Italian", "Ital", "Italian", "En"},     {"User01", "Us01", "", "Ja"},
    {"User02", "Us02", "", "Ja"},             {"User03", "Us03", "", "Th"},
    {"User04", "Us04", "", "Ja"},             {"User05", "Us05", "", "Ja"},
    {"User06", "Us06", "", "Ja"},             {"User07", "Us07", "", "Ja"},
    {"User08", "Us08", "", "Ja"},             {"User09", "Us09", "", "Ja"},
    {"User10", "Us10", "", "Ja"},             {"User11", "Us11", "", "En"},
    {"User12", "Us12", "", "En"},             {"User13", "Us13", "", "En"},
    {"User14", "Us14", "", "En"},             {"User15", "Us15", "", "En"},
    {"User16", "Us16", "", "En"},             {"User17", "Us17", "", "En"},
    {"User18", "Us18", "", "En"},             {"User19", "Us19", "", "En"},
    {"User20", "Us20", "", "En"},
}};

// The order in which speaking compares curFolder with the slot captions.
inline constexpr std::array<int, kSlotCount> kCaptionSearchOrder = {
    0, 1, 2, 4, 7, 8, 3, 5, 6, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

}  // namespace zuno

#pragma once
// The 29 fixed language slots and their design values, Random's item after
// them, and the orders in which they are looked for by caption.

#include <array>
#include <cstddef>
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

// Programer to Italian; the user slots, User01 to User20, follow them.
inline constexpr int kNamedSlotCount = 9;
// What the settings file names when no item carries the language's caption,
// and what it selects for a name that is no item's.
inline constexpr int kDefaultLanguageSlot = 0;

// Random's item, mnuUser00, comes after the slot items (as LanguageItems()
// lists them); it has no slot. Its caption is Random's name in the language
// list and in curFolder; the settings file names it as it names a slot, by
// the item's name without "mnu".
inline constexpr int kRandomItem = kSlotCount;
inline constexpr std::string_view kRandomCaption = "Random";
inline constexpr std::string_view kRandomSlotName = "User00";

// The name the settings file gives a Language-menu item: a slot index, or
// kRandomItem.
constexpr std::string_view LanguageItemName(int item) {
  return item == kRandomItem ? kRandomSlotName : kSlots[static_cast<std::size_t>(item)].slotName;
}

// An order in which to look for a language among the items by caption: the
// first item that carries it wins. Every order takes the named slots in an
// order of its own, then, if it looks at Random's item at all, that item,
// then the user slots in slot order.
template <bool withRandom>
constexpr std::array<int, kSlotCount + (withRandom ? 1 : 0)> LanguageOrder(
    const std::array<int, kNamedSlotCount>& named) {
  std::array<int, kSlotCount + (withRandom ? 1 : 0)> order{};
  std::size_t n = 0;
  for (int slot : named) order[n++] = slot;
  if (withRandom) order[n++] = kRandomItem;
  for (int slot = kNamedSlotCount; slot < kSlotCount; ++slot) order[n++] = slot;
  return order;
}

// The two orders differ, on purpose, only in these ways:
// - speaking looks up the speech type in kCaptionSearchOrder: Korean,
//   Spanish and Italian come before German, Chinese and French, and Random,
//   which has no type, takes no part;
// - saving names the language, and loading finds the item it named, in
//   kSlotNameOrder: slot order, with Random between Italian and User01. The
//   names are unique, so for loading the order decides nothing.
inline constexpr auto kCaptionSearchOrder = LanguageOrder<false>({0, 1, 2, 4, 7, 8, 3, 5, 6});
inline constexpr auto kSlotNameOrder = LanguageOrder<true>({0, 1, 2, 3, 4, 5, 6, 7, 8});

// Each item an order looks at, once.
template <std::size_t n>
constexpr bool EachItemOnce(const std::array<int, n>& order) {
  std::array<int, kSlotCount + 1> seen{};
  for (int item : order) {
    if (item < 0 || item > kRandomItem || seen[static_cast<std::size_t>(item)]++) return false;
  }
  return seen[kRandomItem] == (n == kSlotCount ? 0 : 1);
}
static_assert(EachItemOnce(kCaptionSearchOrder) && EachItemOnce(kSlotNameOrder));

}  // namespace zuno

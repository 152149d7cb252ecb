#pragma once
// Language slots, choosing the speaking language, and the Language Setting
// dialog's commands.

#include <string>

namespace zuno {

class Zuno;
class MenuItem;

void ConnectLanguages(Zuno& z);

void ResetLanguageMenu(Zuno& z);
void ActivateLanguage(Zuno& z, int slot, const std::string& folder);
void ActivateRandom(Zuno& z, const std::string& caption);

// The Click of a Language-menu item: one of the 29 slot items or mnuUser00.
void SelectLanguage(Zuno& z, MenuItem& item);

void OpenLanguageSetting(Zuno& z);   // File > "Language Set"
void ApplyLanguageSetting(Zuno& z);  // the dialog's "O.K."
void HideLanguageSetting(Zuno& z);   // "Cancel", "Close" and the close button

}  // namespace zuno

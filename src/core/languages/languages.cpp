/*
 * Keeps three views of the language slots in step: the menu items, the setting dialog's boxes and
 * folder texts, and the language list. The chosen language is held in curFolder as a caption, not
 * as a slot index. Opening the dialog copies the menu state into it, and applying copies it back
 * and rebuilds the list.
 */
#include "core/languages/languages.h"

#include "core/form/zuno.h"
#include "core/form/app_title.h"

namespace zuno {

void ConnectLanguages(Zuno& z) {
  frmZUNO& f = z.frm;
  // The handlers keep a reference to z and the item's address, so both must stay in place as long
  // as a click can arrive.
  for (MenuItem* item : f.LanguageItems()) item->click = [&z, item] { SelectLanguage(z, *item); };
  f.mnuLanguage.click = [] {};
  // Typing and picking both make the list's text the selection.
  f.cmbLanguage.change = [&z] { z.frm.curFolder = z.frm.cmbLanguage.Text(); };
  f.cmbLanguage.click = [&z] { z.frm.curFolder = z.frm.cmbLanguage.Text(); };

  f.mnuLangSet.click = [&z] { OpenLanguageSetting(z); };
  z.lanSet.cmdOK.click = [&z] { ApplyLanguageSetting(z); };
  z.lanSet.cmdCancel.click = [&z] { HideLanguageSetting(z); };
  z.lanSet.mnuClose.click = [&z] { HideLanguageSetting(z); };
  // The types live only in the dialog: closing must never lose them.
  z.lanSet.window.close = [&z] { HideLanguageSetting(z); };
}

void ResetLanguageMenu(Zuno& z) {
  // Captions and the language list are left as they were; only the slot items are switched off,
  // not Random's.
  for (auto& item : z.frm.mnuSlot) item.SetEnabled(false);
  for (auto& item : z.frm.mnuSlot) item.SetVisible(false);
}

void ActivateLanguage(Zuno& z, int slot, const std::string& folder) {
  MenuItem& item = z.frm.SlotItem(slot);
  item.SetEnabled(true);
  item.SetVisible(true);
  item.SetCaption(folder);
  z.lanSet.chkLangSet[slot].SetValue(1);
  z.lanSet.txtLanFolder[slot].SetText(folder);
  // Each call adds an entry, so the order of the calls is the order of the list.
  z.frm.cmbLanguage.AddItem(folder);
}

void ActivateRandom(Zuno& z, const std::string& caption) {
  MenuItem& item = z.frm.mnuUser00;
  item.SetEnabled(true);
  item.SetVisible(true);
  item.SetCaption(caption);
  z.frm.cmbLanguage.AddItem(caption);
}

void SelectLanguage(Zuno& z, MenuItem& item) {
  // Unchecks every other item in the same pass, so one choice at most stays marked.
  for (MenuItem* other : z.frm.LanguageItems()) other->SetChecked(other == &item);
  z.frm.curFolder = item.Caption();
  z.frm.cmbLanguage.SetText(item.Caption());
}

void OpenLanguageSetting(Zuno& z) {
  for (int i = 0; i < kSlotCount; ++i) {
    const MenuItem& item = z.frm.SlotItem(i);
    if (item.Enabled()) {
      z.lanSet.chkLangSet[i].SetValue(1);
      z.lanSet.txtLanFolder[i].SetText(item.Caption());
    } else {
      // Only the tick is reset; the folder text stays in the dialog, so ticking the slot again
      // brings it back.
      z.lanSet.chkLangSet[i].SetValue(0);
    }
  }
  z.lanSet.window.SetVisible(true);
}

void ApplyLanguageSetting(Zuno& z) {
  frmLanSet& d = z.lanSet;
  frmZUNO& f = z.frm;
  int ticked = 0;
  for (const auto& chk : d.chkLangSet) ticked += chk.Value();
  if (ticked == 0) {
    MessageBox box;
    box.text = "選ばれている言語がありません";
    box.title = kAppTitle;
    z.platform.boxes.Show(box);
    // Ticking slot 0 lets the rest run as usual, so the rebuilt list has at least one slot in it.
    d.chkLangSet[0].SetValue(1);
  }
  f.cmbLanguage.Clear();
  for (int i = 0; i < kSlotCount; ++i) {
    MenuItem& item = f.SlotItem(i);
    const bool on = d.chkLangSet[i].Value() == 1;
    item.SetEnabled(on);
    item.SetVisible(on);
    if (on) f.cmbLanguage.AddItem(d.txtLanFolder[i].Text());
    // Set for unticked slots too, so the folder text is kept in the caption while the item is
    // hidden.
    item.SetCaption(d.txtLanFolder[i].Text());
  }
  f.cmbLanguage.AddItem(std::string(kRandomCaption));
  // Puts the current selection back after the list was rebuilt, even when its slot has just been
  // switched off.
  f.cmbLanguage.SetText(f.curFolder);
  d.window.SetVisible(false);
}

void HideLanguageSetting(Zuno& z) { z.lanSet.window.SetVisible(false); }

}  // namespace zuno

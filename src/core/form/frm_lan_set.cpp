/*
 * Lays out the Language Setting dialog in one constructor, which leaves the window hidden. A first
 * pass over kSlots fills a tick box, a folder box and a type box for each slot; headings, ruling
 * lines and buttons follow. A second pass adds the screen reader texts and the tab order. The
 * three control arrays share the slot number as index, so entry i of each belongs to kSlots[i].
 */
#include "core/form/frm_lan_set.h"

#include <string>

#include "core/form/design_fonts.h"

namespace zuno {

frmLanSet::frmLanSet() {
  window.SetCaption("Language Setting");
  window.Move(1365, 3090, 7365, 3825);
  window.SetVisible(false);

  // Three columns of slots 0-8, 9-18 and 19-28; row k has its top at 720 + 240 k.
  struct Column { int first, chk, txt, combo; };
  const Column columns[3] = {{0, 240, 960, 1800}, {9, 2520, 3360, 4200}, {19, 4920, 5760, 6600}};
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotDesign& d = kSlots[static_cast<size_t>(i)];
    // Slot 12 falls in the second column, whose first slot is 9, so its top is 720 + 240 * 3 =
    // 1440.
    const Column& c = columns[i < 9 ? 0 : (i < 19 ? 1 : 2)];
    const int top = 720 + 240 * (i - c.first);
    chkLangSet[i].SetCaption(std::string(d.stem));
    chkLangSet[i].Move(c.chk, top, 735, 255);
    txtLanFolder[i].SetText(std::string(d.folder));
    txtLanFolder[i].Move(c.txt, top, 1215, 270);
    Combo1[i].SetText(std::string(d.type));
    Combo1[i].Move(c.combo, top, 630, 300);
  }

  for (int k = 0; k < 3; ++k) {
    Label1[k].SetCaption("Folder");
    Label1[k].Move(840 + 2400 * k, 120, 855, 375);
    Label1[k].SetBorder(true);
    Label1[k].SetForeColor(0x80FFFF);
    Label1[k].SetFont({kGothic, 12, true, false});
    Label2[k].SetCaption("type");
    // The step of 2400 gives 1800, 4200 and 6600, the combo lefts in columns, so a moved column
    // needs its headings moved too.
    Label2[k].Move(1800 + 2400 * k, 240, 495, 255);
    Label2[k].SetBorder(true);
    Label2[k].SetAlignment(Align::Center);
    Label2[k].SetForeColor(0xFFC0FF);
    Label2[k].SetFont({kGothic, 9, true, false});
  }
  window.Hold({&Line1, &Line2, &Line3, &Shape1});
  Line1.SetStart(120, 600);
  Line1.SetEnd(7200, 600);
  // The upright lines stand 120 left of the next column's tick boxes, at 2520 and 4920.
  Line2.SetStart(2400, 0);
  Line2.SetEnd(2400, 3240);
  Line3.SetStart(4800, 0);
  Line3.SetEnd(4800, 3240);
  for (Line* l : {&Line1, &Line2, &Line3}) l->SetBorderWidth(3);
  Shape1.SetKind(ShapeKind::Rectangle);
  Shape1.Move(120, 0, 7095, 3255);
  Shape1.SetBorderWidth(3);
  cmdOK.SetCaption("O.K.");
  cmdOK.Move(4680, 3360, 975, 375);
  cmdOK.SetFont({kGothic, 12, true, false});
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Move(6000, 3360, 975, 375);
  cmdCancel.SetFont({kGothic, 12, true, false});
  mnuClose.SetCaption("Close");
  menuBar = {&mnuClose};
  cmdOK.SetDefault(true);
  cmdCancel.SetCancel(true);

  // Slot by slot, as each row reads: tick, folder, type; then the buttons.
  for (int i = 0; i < kSlotCount; ++i) {
    const std::string slot(kSlots[static_cast<size_t>(i)].slotName);
    chkLangSet[i].SetAccessibleName(slot);
    chkLangSet[i].SetAccessibleDescription("Offer this language");
    txtLanFolder[i].SetAccessibleName(slot + " folder");
    txtLanFolder[i].SetAccessibleDescription("The voice folder of this language");
    Combo1[i].SetAccessibleName(slot + " type");
    Combo1[i].SetAccessibleDescription("How the voice puts a time together");
    // Controls are reached in the order they are inserted, so the buttons have to wait until after
    // the loop.
    tabOrder.insert(tabOrder.end(), {&chkLangSet[i], &txtLanFolder[i], &Combo1[i]});
  }
  tabOrder.insert(tabOrder.end(), {&cmdOK, &cmdCancel});
}

}  // namespace zuno

#pragma once
// The Language Setting dialog model. Its per-slot boxes hold the slots'
// enabled copies, folder names and speech types (the type lives only here).

#include <vector>

#include "core/form/control_array.h"
#include "core/form/controls.h"
#include "core/form/slot_table.h"

namespace zuno {

class frmLanSet : public Form {
 public:
  frmLanSet();

  Window window{*this, "frmLanSet"};
  ControlArray<CheckBox> chkLangSet{*this, "chkLangSet", kSlotCount};
  ControlArray<TextBox> txtLanFolder{*this, "txtLanFolder", kSlotCount};
  ControlArray<ComboBox> Combo1{*this, "Combo1", kSlotCount};
  ControlArray<Label> Label1{*this, "Label1", 3};
  ControlArray<Label> Label2{*this, "Label2", 3};
  Line Line1{*this, "Line1"};
  Line Line2{*this, "Line2"};
  Line Line3{*this, "Line3"};
  Shape Shape1{*this, "Shape1"};
  Button cmdOK{*this, "cmdOK"};
  Button cmdCancel{*this, "cmdCancel"};
  MenuItem mnuClose{*this, "mnuClose"};

  std::vector<MenuItem*> menuBar;
};

}  // namespace zuno

#pragma once
// Copies one control's properties onto its widget. Setting a widget from the
// model must never read as user input: each function blocks the widget's
// signals and leaves untouched what already matches (a line edit keeps its
// cursor while the user types).

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <string>
#include <unordered_map>

#include "core/form/controls.h"
#include "ui/control_widgets.h"

namespace zuno::ui {

// Place (box: where the window puts it, in pixels), enabled state, font
// and accessible name of any placed control; whether it shows is the
// window's to decide (FormView).
void SyncPlaced(QWidget* w, const Placed& c, const QRect& box);
void SyncAccessible(QWidget* w, const Placed& c);
// shownHeight: twips of the label's top not covered by a control over it
// (labels lie beneath every other control); its caption must fit there.
void SyncLabel(ClickLabel* w, const Label& c, int shownHeight, const QRect& box);
void SyncButton(QPushButton* w, const Button& c, const QRect& box);
// peers: the captions of the check box's control array (it alone if none),
// fitted at one size so a column of boxes reads as one.
void SyncCheckBox(QCheckBox* w, const CheckBox& c, const QStringList& peers, const QRect& box);
void SyncTextBox(QLineEdit* w, const TextBox& c, const QRect& box);
// What a combo box's widget holds of the model's list. The model only ever
// appends or empties, so the widget follows by appending the new tail (or
// refilling after an emptying) and finds an entry's index without a search:
// a list filled line by line stays linear however long it grows.
struct ComboListState {
  int count = 0;                                 // entries copied to the widget
  std::unordered_map<std::string, int> firstAt;  // entry -> its first index
};
void SyncComboBox(QComboBox* w, const ComboBox& c, ComboListState& list, const QRect& box);
void SyncFrame(QGroupBox* w, const Frame& c, const QRect& box);
void SyncPictureBox(ShapeSurface* w, const PictureBox& c, const QRect& box);

}  // namespace zuno::ui

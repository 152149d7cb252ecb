#pragma once
// A screen reader's view of a combo box: its name says what the box is for
// ("Language"), its value is what it holds. Qt on Linux names a combo box by
// its text and leaves the rest to a label's relation, which these boxes lack.

namespace zuno::ui {

// From now on every combo box of the program is exposed so. Idempotent.
void InstallAccessibleComboBoxes();

}  // namespace zuno::ui

/*
 * Passes the open request to the attached dialog; without one, nothing happens.
 */
#include "core/form/common_dialog.h"

namespace zuno {

void CommonDialog::ShowOpen() {
  if (!dialog_) return;
  std::string chosen = dialog_->ShowOpen(filter, filterIndex);
  if (!chosen.empty()) fileName = chosen;
}

}  // namespace zuno

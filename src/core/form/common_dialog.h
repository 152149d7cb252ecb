#pragma once
// The file-open dialog control: a design-time control in front of a
// FileDialog.

#include <string>

#include "core/form/controls.h"
#include "core/platform/file_dialog.h"

namespace zuno {

class CommonDialog : public Control {
 public:
  using Control::Control;
  void AttachDialog(FileDialog* d) { dialog_ = d; }
  std::string filter;
  int filterIndex = 1;
  std::string fileName;
  // Shows the dialog; on cancel fileName keeps what it held.
  void ShowOpen();

 private:
  FileDialog* dialog_ = nullptr;
};

}  // namespace zuno

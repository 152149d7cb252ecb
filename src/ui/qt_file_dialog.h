#pragma once
#include <QString>
#include <string>

#include "core/platform/file_dialog.h"

namespace zuno::ui {

struct QtFilters {
  QString filters;   // "desc (patterns);;desc (patterns)"
  QString selected;  // the entry at the model's 1-based index, or empty
};

// "desc|pattern|desc|pattern|" as the model writes it, in Qt's form.
QtFilters ToQtFilters(const std::string& filter, int filterIndex);

class QtFileDialog : public FileDialog {
 public:
  std::string ShowOpen(const std::string& filter, int filterIndex) override;
};

}  // namespace zuno::ui

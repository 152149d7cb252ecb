#pragma once
#include <string>

namespace zuno {

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // filter: "desc|pattern|desc|pattern|"; filterIndex counts from 1.
  // Returns the chosen file, or an empty string when the user cancels.
  virtual std::string ShowOpen(const std::string& filter, int filterIndex) = 0;
};

}  // namespace zuno

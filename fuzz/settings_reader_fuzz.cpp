// libFuzzer target for the zuno01.ini reader: any bytes must load without
// crashing, and the state they build must save as 68 lines that load back
// to the same file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/form/zuno.h"
#include "core/languages/languages.h"
#include "core/platform/headless.h"
#include "core/platform/std_random.h"
#include "core/settings/settings_file.h"

namespace {

std::string Load(const std::string& bytes) {
  zuno::StoppedClock clock;
  zuno::SilentPlayer player;
  zuno::DefaultAnswerBoxes boxes;
  zuno::CancelledFileDialog dialog;
  zuno::StdRandom random;
  zuno::Zuno z(zuno::Platform{clock, player, boxes, dialog, random});
  zuno::ResetLanguageMenu(z);
  zuno::LoadSettingsText(z, bytes);
  zuno::ActivateRandom(z, std::string(zuno::kRandomCaption));
  return zuno::SettingsText(z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string first = Load(std::string(reinterpret_cast<const char*>(data), size));
  if (zuno::SplitLines(first).size() != 68) std::abort();
  if (Load(first) != first) std::abort();
  return 0;
}

// Every file of the reader's fuzz corpus loads without harm, and what it
// builds saves and loads back to the same file.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/settings_file.h"
#include "harness.h"

namespace zuno::test {
namespace {

TEST(SettingsSeedCorpus, EveryFileLoadsAndItsStateRoundTrips) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZUNO_SEED_CORPUS)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    Harness h;
    h.boxes.AnswerAll(kAnswerOk);
    h.StartWith(bytes);
    EXPECT_EQ(h.frm.cmbLanguage.List().back(), "Random");
    const std::string saved = SettingsText(h.z);
    EXPECT_EQ(SplitLines(saved).size(), 68u);
    Harness again;
    again.StartWith(saved);
    EXPECT_EQ(SettingsText(again.z), saved);
    ++files;
  }
  EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace zuno::test

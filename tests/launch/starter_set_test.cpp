// The first start from the menu in a home that never had a clock, from the
// starter set this build made (share/zuno-data beside its bin/): every
// shipped voice comes into the user's clock folder, complete for its
// speech type, and the starter settings choose each by its language's slot.
// A German or Italian user must not start mute.

#include "launch/prepare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "core/form/slot_table.h"
#include "harness.h"
#include "temp_dir.h"

namespace zuno::launch {
namespace {

namespace fs = std::filesystem;

struct StarterVoice {
  std::string folder;  // also the name of its language's slot
  std::string type;
};
const StarterVoice kStarterVoices[] = {{"English", "En"}, {"Japanese", "Ja"}, {"German", "Ge"}, {"Italian", "It"}};

int SlotNamed(const std::string& name) {
  for (int i = 0; i < kSlotCount; ++i)
    if (kSlots[static_cast<std::size_t>(i)].slotName == name) return i;
  return -1;
}

class StarterSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    home_ = tmp_.Path() / "home";
    // No data folder but the build's own.
    vars_ = {{"HOME", home_.string()}, {"XDG_DATA_DIRS", (tmp_.Path() / "no-data-dirs").string()}};
    auto env = [this](const char* name) -> const char* {
      auto it = vars_.find(name);
      return it == vars_.end() ? nullptr : it->second.c_str();
    };
    std::ostringstream out, err;
    const Prepared p = Prepare({"--home"}, ZUNO_BUILD_PROGRAM, env, out, err);
    ASSERT_EQ(p.exitCode, std::nullopt) << err.str();
    ASSERT_EQ(err.str(), "");
  }
  void TearDown() override { fs::current_path(start_); }

  fs::path Own() const { return home_ / ".local/share/zuno"; }

  test::TempDir tmp_;
  fs::path start_, home_;
  std::map<std::string, std::string> vars_;
};

TEST_F(StarterSetTest, EveryVoiceIsFilledInCompleteForItsType) {
  std::set<std::string> folders, expected;
  for (const auto& e : fs::directory_iterator(Own()))
    if (e.is_directory()) folders.insert(e.path().filename().string());
  for (const StarterVoice& v : kStarterVoices) expected.insert(v.folder);
  EXPECT_EQ(folders, expected);
  for (const StarterVoice& v : kStarterVoices) {
    const std::string log = tmp_.File(v.folder + ".check");
    const std::string check = "'" ZUNO_VOICE_TOOL "' check '" + (Own() / v.folder).string() + "' --type " +
                              v.type + " >'" + log + "' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << tmp_.Read(v.folder + ".check");
  }
}

TEST_F(StarterSetTest, TheSettingsChooseEachVoiceByItsLanguagesSlotAndSpeakFromIt) {
  test::Harness h;
  h.StartWith(tmp_.Read("home/.local/share/zuno/zuno01.ini"));
  EXPECT_EQ(h.frm.curFolder, "English");
  for (const StarterVoice& v : kStarterVoices) {
    const int slot = SlotNamed(v.folder);
    ASSERT_GE(slot, 0) << v.folder;
    MenuItem& item = h.frm.SlotItem(slot);
    EXPECT_TRUE(item.Enabled()) << v.folder;
    EXPECT_EQ(item.Caption(), v.folder);
    EXPECT_EQ(h.lanSet.Combo1[static_cast<std::size_t>(slot)].Text(), v.type) << v.folder;

    // Chosen from the Language menu, it speaks from the folder the first
    // start filled.
    item.click();
    h.clock.SetTime(8, 25, 0);
    h.player.opened.clear();
    h.frm.cmdNowTime.click();
    EXPECT_EQ(h.frm.curType, v.type);
    ASSERT_FALSE(h.player.opened.empty()) << v.folder;
    for (std::string clip : h.player.opened) {
      EXPECT_EQ(clip.rfind(v.folder + "\\", 0), 0u) << clip;
      for (char& c : clip)
        if (c == '\\') c = '/';
      EXPECT_TRUE(fs::is_regular_file(Own() / clip)) << clip;
    }
  }
}

}  // namespace
}  // namespace zuno::launch

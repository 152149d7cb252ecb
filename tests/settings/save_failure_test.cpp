// Saving where the file system refuses: the old file must stay as it was and
// the user must be told which file and why. Real refusals need a mounted
// file system of our own (root) or permissions that bind (not root).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/settings/settings_file.h"
#include "harness.h"

namespace zuno::test {
namespace {

const std::string kOld = "*TimeInterval\r\n5min\r\n*ClockType\r\nAnalog\r\n";

// A tmpfs mounted over a fresh folder, unmounted at the end.
class SmallFs {
 public:
  explicit SmallFs(const std::string& options) {
    ok_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFs() {
    if (ok_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  bool Ok() const { return ok_; }
  const TempDir& Dir() const { return dir_; }
  void Remount(unsigned long flags, const std::string& options) {
    ok_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
  }

 private:
  TempDir dir_;
  bool ok_ = false;
};

// Starts a clock on `folder`'s zuno01.ini, changes a setting and saves.
void ExpectFailedSaveKeepsTheOldFile(const std::string& folder, const char* reasonWord) {
  const std::string file = folder + "/zuno01.ini";
  Harness h;
  h.z.settingsFile = file;
  h.Start();
  ASSERT_EQ(h.frm.announceMinutes, 5);
  h.frm.mnu30Min.click();
  h.boxes.Expect(kAnswerOk);
  EXPECT_FALSE(SaveSettings(h.z));
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  const MessageBox& box = h.boxes.shown[0];
  EXPECT_NE(box.text.find(file), std::string::npos) << box.text;
  EXPECT_NE(box.text.find(reasonWord), std::string::npos) << box.text;
  EXPECT_EQ(box.title, "ZUNO105");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kOld);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.path().filename() != "zuno01.ini";
  EXPECT_EQ(entries, 0);
  // "End(Save Setting)" stays open rather than lose the settings.
  h.boxes.Expect(kAnswerOk);
  h.frm.mnuEndSaveSet.click();
  EXPECT_FALSE(h.z.Ended());
}

TEST(SettingsSaveFailure, ReadOnlyFolder) {
  if (::geteuid() == 0) {
    SmallFs fs("size=1m");
    if (!fs.Ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
    fs.Dir().Write("zuno01.ini", kOld);
    fs.Remount(MS_RDONLY, "size=1m");
    ASSERT_TRUE(fs.Ok());
    ExpectFailedSaveKeepsTheOldFile(fs.Dir().Path().string(), "Read-only");
  } else {
    // A writable file in such a folder is saved in place, so the file is
    // read-only too.
    TempDir dir;
    dir.Write("zuno01.ini", kOld);
    std::filesystem::permissions(dir.File("zuno01.ini"), std::filesystem::perms::owner_read);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ExpectFailedSaveKeepsTheOldFile(dir.Path().string(), "read-only");
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
  }
}

// A file whose mode lets no one write it, in a folder that may be written:
// whoever saves, root included (as the tests may run), it is read-only.
TEST(SettingsSaveFailure, ReadOnlyFileWhoeverSaves) {
  for (const mode_t mode : {0444, 0400, 0440, 0404, 0555}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    dir.Write("zuno01.ini", kOld);
    ASSERT_EQ(::chmod(dir.File("zuno01.ini").c_str(), mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(dir.File("zuno01.ini").c_str(), &before), 0);
    ExpectFailedSaveKeepsTheOldFile(dir.Path().string(), "The file is read-only.");
    struct stat after {};
    ASSERT_EQ(::stat(dir.File("zuno01.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
}

TEST(SettingsSaveFailure, FullFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  SmallFs fs("size=16k");
  if (!fs.Ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
  fs.Dir().Write("zuno01.ini", kOld);
  // Fill every block that is left.
  {
    std::ofstream filler(fs.Dir().File("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 16 && filler; ++i) filler << block;
  }
  const std::string folder = fs.Dir().Path().string();
  const std::string file = folder + "/zuno01.ini";
  Harness h;
  h.z.settingsFile = file;
  h.Start();
  h.frm.mnu30Min.click();
  h.boxes.Expect(kAnswerOk);
  EXPECT_FALSE(SaveSettings(h.z));
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  EXPECT_NE(h.boxes.shown[0].text.find("No space left"), std::string::npos) << h.boxes.shown[0].text;
  EXPECT_NE(h.boxes.shown[0].text.find(file), std::string::npos);
  EXPECT_EQ(fs.Dir().Read("zuno01.ini"), kOld);
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

// A single file mounted into the folder (as containers and sandboxes do): it
// can be neither renamed over nor given a sibling, but it can be written.
TEST(SettingsSave, AFileMountedOnItsOwnIsSavedInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  struct Case {
    const char* name;
    bool folderReadOnly;  // temporary refused (EROFS) or rename refused (EBUSY)
  };
  for (const Case& c : {Case{"in a read-only folder", true}, Case{"in a writable folder", false}}) {
    SCOPED_TRACE(c.name);
    SmallFs source("size=1m"), folder("size=1m");
    if (!source.Ok() || !folder.Ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
    source.Dir().Write("zuno01.ini", kOld);
    folder.Dir().Write("zuno01.ini", "");
    if (c.folderReadOnly) {
      folder.Remount(MS_RDONLY, "size=1m");
      ASSERT_TRUE(folder.Ok());
    }
    const std::string file = folder.Dir().File("zuno01.ini");
    ASSERT_EQ(::mount(source.Dir().File("zuno01.ini").c_str(), file.c_str(), nullptr, MS_BIND, nullptr), 0);
    Harness h;
    h.z.settingsFile = file;
    h.Start();
    h.frm.mnu30Min.click();
    EXPECT_TRUE(SaveSettings(h.z));
    EXPECT_TRUE(h.boxes.shown.empty());
    const std::string saved = SettingsText(h.z);
    EXPECT_EQ(folder.Dir().Read("zuno01.ini"), saved);
    EXPECT_EQ(source.Dir().Read("zuno01.ini"), saved) << "the mounted file itself was written";
    ::umount2(file.c_str(), MNT_DETACH);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Dir().Path()))
      entries += e.path().filename() != "zuno01.ini";
    EXPECT_EQ(entries, 0);
  }
}

TEST(SettingsSaveFailure, MissingFolderIsReportedToo) {
  Harness h;
  h.z.settingsFile = h.dir.File("no/such/folder/zuno01.ini");
  h.Start();
  h.boxes.Expect(kAnswerOk);
  EXPECT_FALSE(SaveSettings(h.z));
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  EXPECT_NE(h.boxes.shown[0].text.find("No such file"), std::string::npos);
}

TEST(SettingsSave, ReplacesTheFileAndLeavesNoTemporary) {
  Harness h;
  h.StartWith(kOld);
  h.frm.mnu30Min.click();
  ASSERT_TRUE(SaveSettings(h.z));
  EXPECT_EQ(SplitLines(h.SavedSettings())[3], "30min");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(h.dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace zuno::test

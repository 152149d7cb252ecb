// Saving respects what the user chose for zuno01.ini: links stay links,
// read-only and other users' files are not replaced, owner, group, mode
// and hard links survive, a writable file in a folder that may not be
// written is saved in place, and temporaries of a killed save go away.
// Each save runs in a child as an ordinary user (nobody when the tests run
// as root), so that permissions bind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "save_child.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

// These 41 bytes fit under the 100-byte file-size limit that some cases set, so the old contents
// can be written back where the new ones do not fit. The interval is 5min, so a save after
// choosing 30min shows.
const std::string kOld = "*TimeInterval\r\n5min\r\n*ClockType\r\nAnalog\r\n";

// kUser stands for whatever UserIds() gives, kOther for uid 0 and gid 0. The difference takes
// effect only when the tests run as root; otherwise Own() changes nothing.
enum class Owner { kUser, kOther };

// A tree of folders, files and links for one case, owned as the case says.
class Sandbox {
 public:
  // Group and others get search permission only. A child that has become nobody can then reach
  // "home" below this folder, but can neither list nor change the folder itself.
  Sandbox() { fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec); }
  // Folders a case made read-only must open again for the tree to go.
  ~Sandbox() {
    // Errors go to ec because a destructor must not throw; the first one ends the walk.
    std::error_code ec;
    // The loop body runs before the iterator descends, so a closed folder is opened before its
    // entries are visited. Links are passed over because chmod would follow them to their target.
    // All this happens before dir_, a member, is destroyed.
    for (auto it = fs::recursive_directory_iterator(dir_.Path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
  }

  std::string Path(const std::string& rel) const { return dir_.File(rel); }

  // Missing parents are created too, but only the last folder gets the owner and mode. A case that
  // needs files in a read-only folder makes it 0755 first and closes it after filling it, since an
  // ordinary user could not create files there otherwise.
  void Folder(const std::string& rel, mode_t mode, Owner owner = Owner::kUser) const {
    fs::create_directories(Path(rel));
    Own(rel, owner);
    ::chmod(Path(rel).c_str(), mode);
  }
  // The bytes are written before the mode is set, so a mode such as 0444 cannot stop the test from
  // making its own file.
  void File(const std::string& rel, const std::string& bytes, mode_t mode, Owner owner = Owner::kUser) const {
    dir_.Write(rel, bytes);
    Own(rel, owner);
    ::chmod(Path(rel).c_str(), mode);
  }
  // The text of `to` is stored as given, so a relative target counts from the link's own folder:
  // "home/zuno01.ini" with "../dotfiles/zuno01.ini" leads to "dotfiles/zuno01.ini". The target
  // need not exist.
  void Link(const std::string& rel, const std::string& to) const {
    fs::create_symlink(to, Path(rel));
    const Ids ids = UserIds();
    if (IsRoot()) {
      // lchown changes the link itself; chown would go through to the target, or fail where that
      // is missing.
      EXPECT_EQ(::lchown(Path(rel).c_str(), ids.uid, ids.gid), 0) << rel;
    }
  }
  std::string Read(const std::string& rel) const { return dir_.Read(rel); }
  // Unlike Read(), this does not follow a link in the last part of the path: it describes the
  // link. If nothing is there, the result stays all zero.
  struct stat Stat(const std::string& rel) const {
    struct stat st {};
    ::lstat(Path(rel).c_str(), &st);
    return st;
  }
  // Every entry of the tree that looks like a save's temporary.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    // The walk covers the whole tree, so a temporary beside a link's target is found as well as
    // one beside the link. Folders reached through links are not entered.
    for (const auto& e : fs::recursive_directory_iterator(dir_.Path()))
      if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    return found;
  }

 private:
  void Own(const std::string& rel, Owner owner) const {
    // Without root, everything the test creates already belongs to the user who will save, and it
    // could not be given away.
    if (!IsRoot()) return;
    const Ids ids = owner == Owner::kUser ? UserIds() : Ids{0, 0};
    EXPECT_EQ(::chown(Path(rel).c_str(), ids.uid, ids.gid), 0) << rel;
  }
  TempDir dir_;
};

// One row of the tables below, filled in by position, so the order of the fields matters.
// RunSaveCase() builds a new Sandbox for each row, and rows share no files.
struct SaveCase {
  const char* name;
  Who who;
  // Makes the tree; the clock saves to "home/zuno01.ini".
  std::function<void(Sandbox&)> setup;
  // What the file holds afterwards, read through its links.
  bool replaced;
  // Words the one box must hold besides the file's name; none: no box.
  std::vector<std::string> box;
  // Runs last, after the common checks. `before` is the lstat of kFile between setup and save, so
  // for a link it describes the link. It may be null when the common checks are enough.
  std::function<void(const Sandbox&, const struct stat& before)> check;
  // Its `who` is overwritten by the row's own `who` before the child starts; the umask, size limit
  // and working folder are used as given.
  ChildSetup child{};
};

const std::string kFile = "home/zuno01.ini";

// Builds the tree, notes its state, saves once in a child and compares. An ASSERT that fails here
// returns from this function only, so the rows after it still run.
void RunSaveCase(const SaveCase& c) {
  SCOPED_TRACE(c.name);
  Sandbox box;
  c.setup(box);
  const struct stat before = box.Stat(kFile);
  std::error_code ec;
  // This follows links, unlike Stat(). A link to a missing file, or one that leads to itself,
  // counts as not existing, and the error_code form reports the loop without throwing.
  const bool existed = fs::exists(box.Path(kFile), ec);
  ChildSetup setup = c.child;
  setup.who = c.who;
  const ChildReport r = SaveInChild(box.Path(kFile), setup);
  ASSERT_TRUE(r.Exited()) << "child status " << r.status;
  EXPECT_EQ(r.saved, c.replaced);
  if (c.replaced) {
    // The expected text comes from a second clock, in this process, that starts from the same
    // bytes. Each setup that makes the settings file fills it with kOld, so kOld or no file are
    // the only two starting points.
    EXPECT_EQ(box.Read(kFile), SavedAfter30Min(existed ? kOld : ""));
  } else if (existed) {
    EXPECT_EQ(box.Read(kFile), kOld);
  }
  if (c.box.empty()) {
    // The message is evaluated only when the check fails, that is when there is a box, so front()
    // is not called on an empty list.
    EXPECT_TRUE(r.boxes.empty()) << r.boxes.front();
  } else {
    ASSERT_EQ(r.boxes.size(), 1u);
    // The box must name the path the clock was given, which is the link and not its target where
    // there is one.
    EXPECT_NE(r.boxes[0].find(box.Path(kFile)), std::string::npos) << r.boxes[0];
    for (const std::string& word : c.box) EXPECT_NE(r.boxes[0].find(word), std::string::npos) << r.boxes[0];
  }
  // This holds for failed saves as much as for successful ones.
  EXPECT_EQ(box.Temporaries(), std::vector<std::string>{});
  if (c.check) c.check(box, before);
}

// Keeps the permission, set-id and sticky bits and drops the file type, so the result can be
// compared with a plain octal mode.
mode_t Mode(const struct stat& st) { return st.st_mode & 07777; }

// A new file renamed over the old one would have another inode number, because both exist at the
// moment of the rename. An equal number therefore shows a rewrite in place, or no write at all.
void ExpectSameFile(const Sandbox& box, const std::string& rel, const struct stat& before) {
  const struct stat now = box.Stat(rel);
  EXPECT_EQ(now.st_ino, before.st_ino) << rel << " was replaced, not rewritten";
  EXPECT_EQ(now.st_uid, before.st_uid);
  EXPECT_EQ(now.st_gid, before.st_gid);
  EXPECT_EQ(Mode(now), Mode(before));
}

// Compares the text stored in the link, not where it leads, so a link rewritten as an equivalent
// absolute path fails too.
void ExpectLink(const Sandbox& box, const std::string& rel, const std::string& to) {
  std::error_code ec;
  EXPECT_TRUE(fs::is_symlink(box.Path(rel), ec)) << rel;
  EXPECT_EQ(fs::read_symlink(box.Path(rel), ec).string(), to);
}

TEST(SettingsSaveKeepsTheFile, TheUsersOwnChoices) {
  const std::string oldCaptionWord = "The file keeps the settings it had.";
  const SaveCase cases[] = {
      {"a 0444 file is not replaced",
       Who::kUser,
       [](Sandbox& b) {
         // The folder is writable, so a rename over the file would succeed. The file's own mode
         // has to be what stops the save.
         b.Folder("home", 0755);
         b.File(kFile, kOld, 0444);
       },
       false,
       {"read-only", oldCaptionWord},
       [](const Sandbox& b, const struct stat& before) { ExpectSameFile(b, kFile, before); }},
      {"a 0444 file in a read-only folder is not replaced",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.File(kFile, kOld, 0444);
         ::chmod(b.Path("home").c_str(), 0555);
       },
       false,
       {"read-only"},
       nullptr},
      {"a symbolic link is written through and stays a link",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.Folder("dotfiles", 0755);
         // 0640 differs from the 0644 that a new file gets under umask 022, so a target replaced
         // without its mode would show.
         b.File("dotfiles/zuno01.ini", kOld, 0640);
         b.Link(kFile, "../dotfiles/zuno01.ini");
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, "../dotfiles/zuno01.ini");
         EXPECT_EQ(b.Read("dotfiles/zuno01.ini"), SavedAfter30Min(kOld));
         EXPECT_EQ(Mode(b.Stat("dotfiles/zuno01.ini")), 0640u);
       }},
      {"a relative name and a relative link, as the clock uses them",
       Who::kUser,
       [](Sandbox& b) {
         // The child changes into "home" and knows the file as "zuno01.ini". As root, the test
         // gives only "home/dotfiles" to the user and "home" stays root's, so the save has to work
         // in the target's folder.
         b.Folder("home/dotfiles", 0755);
         b.File("home/dotfiles/zuno01.ini", kOld, 0640);
         b.Link(kFile, "dotfiles/zuno01.ini");
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, "dotfiles/zuno01.ini");
         EXPECT_EQ(b.Read("home/dotfiles/zuno01.ini"), SavedAfter30Min(kOld));
       },
       ChildSetup{Who::kUser, 022, RLIM_INFINITY, AtLimit::kFails, true}},
      {"a chain of links, one of them absolute",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.Folder("dotfiles/clock", 0755);
         b.File("dotfiles/clock/settings.ini", kOld, 0600);
         // This relative link counts from "dotfiles", although the chain is entered from "home".
         // The final file also has another name than the one the clock uses.
         b.Link("dotfiles/zuno01.ini", "clock/settings.ini");
         b.Link(kFile, b.Path("dotfiles/zuno01.ini"));
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, b.Path("dotfiles/zuno01.ini"));
         ExpectLink(b, "dotfiles/zuno01.ini", "clock/settings.ini");
         EXPECT_EQ(b.Read("dotfiles/clock/settings.ini"), SavedAfter30Min(kOld));
         EXPECT_EQ(Mode(b.Stat("dotfiles/clock/settings.ini")), 0600u);
       }},
      {"a link whose target is missing creates the target",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.Folder("dotfiles", 0755);
         b.Link(kFile, "../dotfiles/zuno01.ini");
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, "../dotfiles/zuno01.ini");
         // A new file gets 0666 less the umask: 022 leaves 0644 here, and in the umask cases below
         // 077 leaves 0600 and 002 leaves 0664.
         EXPECT_EQ(Mode(b.Stat("dotfiles/zuno01.ini")), 0644u);
       }},
      {"a link to a read-only file is not followed by a new file",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.Folder("dotfiles", 0755);
         b.File("dotfiles/zuno01.ini", kOld, 0444);
         // "home" is writable, so the link could be swapped for a regular file. The checks demand
         // that neither the link nor its target changes.
         b.Link(kFile, "../dotfiles/zuno01.ini");
       },
       false,
       {"read-only", "a link to"},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, "../dotfiles/zuno01.ini");
         EXPECT_EQ(b.Read("dotfiles/zuno01.ini"), kOld);
       }},
      {"a link that leads to itself is reported",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // Resolving the name never ends and gives ELOOP. `existed` is then false, so no contents
         // are compared, only the box and the link.
         b.Link(kFile, "zuno01.ini");
       },
       false,
       {"Too many levels of symbolic links"},
       [](const Sandbox& b, const struct stat&) { ExpectLink(b, kFile, "zuno01.ini"); }},
      {"a writable file in a read-only folder is saved in place",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // No temporary can be created beside this file, but its own mode allows writing, so the
         // save succeeds with the same inode.
         b.File(kFile, kOld, 0644);
         ::chmod(b.Path("home").c_str(), 0555);
       },
       true,
       {},
       [](const Sandbox& b, const struct stat& before) { ExpectSameFile(b, kFile, before); }},
      {"a link into a read-only folder is saved in place there",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.Folder("dotfiles", 0755);
         // Here it is the target's folder that is closed while the link's folder stays writable,
         // so the choice of saving in place must depend on the target.
         b.File("dotfiles/zuno01.ini", kOld, 0600);
         ::chmod(b.Path("dotfiles").c_str(), 0555);
         b.Link(kFile, "../dotfiles/zuno01.ini");
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, "../dotfiles/zuno01.ini");
         EXPECT_EQ(b.Read("dotfiles/zuno01.ini"), SavedAfter30Min(kOld));
       }},
      {"a rewrite in place that fails part-way puts the old bytes back",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // With SIGXFSZ ignored, a write past 100 bytes returns EFBIG, whose text is "File too
         // large". By then the file has been partly overwritten; the 41 old bytes fit under the
         // limit and can be restored.
         b.File(kFile, kOld, 0644);
         ::chmod(b.Path("home").c_str(), 0555);
       },
       false,
       {"File too large", oldCaptionWord},
       [](const Sandbox& b, const struct stat& before) { ExpectSameFile(b, kFile, before); },
       ChildSetup{Who::kUser, 022, 100, AtLimit::kFails}},
      {"a new file in a read-only folder is reported",
       Who::kUser,
       [](Sandbox& b) { b.Folder("home", 0555); },
       false,
       {"Permission denied"},
       [](const Sandbox& b, const struct stat&) { EXPECT_FALSE(fs::exists(b.Path(kFile))); }},
      {"a hard link stays one file",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.File(kFile, kOld, 0640);
         // A rename would give kFile a new inode and leave backup.ini with the old settings. Both
         // names must show the new text and the link count must stay 2.
         fs::create_hard_link(b.Path(kFile), b.Path("home/backup.ini"));
       },
       true,
       {},
       [](const Sandbox& b, const struct stat& before) {
         ExpectSameFile(b, kFile, before);
         EXPECT_EQ(b.Read("home/backup.ini"), SavedAfter30Min(kOld));
         EXPECT_EQ(b.Stat(kFile).st_nlink, 2u);
       }},
      {"the old file's mode is kept",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // Under this case's umask of 077, creating a file with 0604 would give 0600. The mode
         // survives only if it is set regardless of the umask.
         b.File(kFile, kOld, 0604);
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) { EXPECT_EQ(Mode(b.Stat(kFile)), 0604u); },
       ChildSetup{Who::kUser, 077}},
      {"a new file follows umask 022",
       Who::kUser,
       [](Sandbox& b) { b.Folder("home", 0755); },
       true,
       {},
       [](const Sandbox& b, const struct stat&) { EXPECT_EQ(Mode(b.Stat(kFile)), 0644u); },
       ChildSetup{Who::kUser, 022}},
      {"a new file follows umask 077",
       Who::kUser,
       [](Sandbox& b) { b.Folder("home", 0755); },
       true,
       {},
       [](const Sandbox& b, const struct stat&) { EXPECT_EQ(Mode(b.Stat(kFile)), 0600u); },
       ChildSetup{Who::kUser, 077}},
      {"a new file follows umask 002",
       Who::kUser,
       [](Sandbox& b) { b.Folder("home", 0755); },
       true,
       {},
       [](const Sandbox& b, const struct stat&) { EXPECT_EQ(Mode(b.Stat(kFile)), 0664u); },
       ChildSetup{Who::kUser, 002}},
  };
  for (const SaveCase& c : cases) RunSaveCase(c);
}

// Files of another user can only be made by root; the saves still run as the
// ordinary user where the case says so.
TEST(SettingsSaveKeepsTheFile, AnotherUsersFile) {
  if (!IsRoot()) GTEST_SKIP() << "only root can give a file to another user";
  const SaveCase cases[] = {
      {"another user's file is not replaced",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // The user owns the folder and so could rename over root's file. Lacking write permission
         // on the file itself must be enough to refuse.
         b.File(kFile, kOld, 0644, Owner::kOther);
       },
       false,
       {"read-only"},
       [](const Sandbox& b, const struct stat& before) {
         ExpectSameFile(b, kFile, before);
         EXPECT_EQ(b.Stat(kFile).st_uid, 0u);
       }},
      {"another user's file that the user may write keeps its owner",
       Who::kUser,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // The user may write this file but cannot give a file to root, so a replacement would
         // change the owner. Only a rewrite in place keeps it.
         b.File(kFile, kOld, 0666, Owner::kOther);
       },
       true,
       {},
       [](const Sandbox& b, const struct stat& before) { ExpectSameFile(b, kFile, before); }},
      {"root saving the user's file keeps its owner, group and mode",
       Who::kRoot,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.File(kFile, kOld, 0640);
       },
       true,
       {},
       [](const Sandbox& b, const struct stat& before) {
         const struct stat now = b.Stat(kFile);
         // The inode is not compared here, so the file may be replaced as long as owner, group and
         // mode come out the same. A file newly created by root would otherwise belong to root.
         EXPECT_EQ(now.st_uid, UserIds().uid);
         EXPECT_EQ(now.st_gid, UserIds().gid);
         EXPECT_EQ(Mode(now), Mode(before));
       }},
      // Root may write any file, but a file no one may write was made
      // read-only on purpose: root is told so, as the user would be.
      {"root does not replace the user's 0444 file",
       Who::kRoot,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.File(kFile, kOld, 0444);
       },
       false,
       {"read-only", "The file keeps the settings it had."},
       [](const Sandbox& b, const struct stat& before) { ExpectSameFile(b, kFile, before); }},
      {"root does not replace its own 0400 file",
       Who::kRoot,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // kOther is uid 0, so root is the owner here and even the owner has no write bit.
         b.File(kFile, kOld, 0400, Owner::kOther);
       },
       false,
       {"read-only"},
       [](const Sandbox& b, const struct stat& before) { ExpectSameFile(b, kFile, before); }},
      {"root does not write through a link to a 0444 file",
       Who::kRoot,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.Folder("dotfiles", 0755);
         b.File("dotfiles/zuno01.ini", kOld, 0444);
         b.Link(kFile, "../dotfiles/zuno01.ini");
       },
       false,
       {"read-only", "a link to"},
       [](const Sandbox& b, const struct stat&) {
         ExpectLink(b, kFile, "../dotfiles/zuno01.ini");
         EXPECT_EQ(b.Read("dotfiles/zuno01.ini"), kOld);
       }},
      {"root does not rewrite a hard-linked 0444 file in place",
       Who::kRoot,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         b.File(kFile, kOld, 0444);
         // Two names for one inode call for a rewrite in place, which root's permissions would
         // allow. The mode must be checked before that path is taken.
         fs::create_hard_link(b.Path(kFile), b.Path("home/backup.ini"));
       },
       false,
       {"read-only"},
       [](const Sandbox& b, const struct stat& before) {
         ExpectSameFile(b, kFile, before);
         EXPECT_EQ(b.Read("home/backup.ini"), kOld);
       }},
      // Some class may write it: to root that is a writable file, whose
      // mode still stands afterwards.
      {"root writes a file only its group may write and it stays 0464",
       Who::kRoot,
       [](Sandbox& b) {
         b.Folder("home", 0755);
         // 0464 lets the group write but not the owner, so a test of the owner's bit alone would
         // wrongly call this file read-only.
         b.File(kFile, kOld, 0464);
       },
       true,
       {},
       [](const Sandbox& b, const struct stat&) { EXPECT_EQ(Mode(b.Stat(kFile)), 0464u); }},
  };
  for (const SaveCase& c : cases) RunSaveCase(c);
}

// A temporary of a save that was killed part-way: the kernel kills the
// child when its write passes the file-size limit.
void LeaveKilledSave(const std::string& file) {
  // SIGXFSZ keeps its default action here. The kernel accepts bytes up to the limit and raises the
  // signal for a write that starts there, so the temporary is left with exactly 100 bytes.
  const ChildReport r = SaveInChild(file, ChildSetup{Who::kUser, 022, 100, AtLimit::kKilled});
  EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGXFSZ) << r.status;
}

// Lists one folder without descending; links and subfolders count as entries.
std::set<std::string> Names(const Sandbox& b, const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(b.Path(folder))) names.insert(e.path().filename().string());
  return names;
}

// Names that have gone since `before` are not reported, so a save may clear an older temporary
// without disturbing the result.
std::set<std::string> Added(const Sandbox& b, const std::string& folder, const std::set<std::string>& before) {
  std::set<std::string> added;
  for (const std::string& n : Names(b, folder))
    if (!before.count(n)) added.insert(n);
  return added;
}

TEST(SettingsSaveKeepsTheFile, TemporariesOfAKilledSaveGoWithTheNextSave) {
  struct Case {
    const char* name;
    bool throughLink;   // the temporaries lie beside the link's target
    bool readOnlyFile;  // the next save fails, yet cleans up
  };
  const Case cases[] = {
      {"plain file", false, false},
      {"through a link", true, false},
      {"read-only file", false, true},
  };
  // Names a save never makes, and so must keep.
  const std::vector<std::string> strangers = {"zuno01.ini.tmp",      "zuno01.ini.tmpAB12",  "zuno01.ini.tmpABCDEFG",
                                              "zuno01.ini.tmp-x_y-", "other.ini.tmpAbC123", "zuno01.ini.bak"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox b;
    b.Folder("home", 0755);
    // Temporaries are expected beside the real file, so with a link the whole scene lies in
    // "dotfiles".
    const std::string folder = c.throughLink ? "dotfiles" : "home";
    if (c.throughLink) {
      b.Folder("dotfiles", 0755);
      b.Link(kFile, "../dotfiles/zuno01.ini");
    }
    const std::string target = folder + "/zuno01.ini";
    b.File(target, kOld, 0644);
    // After "zuno01.ini.tmp" the first four strangers have 0, 4, 7 and 5 characters, while
    // "Folder" and "Linked" below have 6. "other.ini" has a fitting ending but another file's
    // name, and the last has no ".tmp".
    for (const std::string& s : strangers) b.File(folder + "/" + s, "keep", 0644);
    b.Folder(folder + "/zuno01.ini.tmpFolder", 0755);  // the right name, but a folder
    // The name fits but it is a link, and both it and the file it leads to must stay.
    b.Link(folder + "/zuno01.ini.tmpLinked", "zuno01.ini.bak");
    // Taken after everything is planted and before the first save, so whatever Added() finds later
    // was made by a save.
    const std::set<std::string> planted = Names(b, folder);

    // Each killed save leaves its temporary, cut at the size limit; the
    // next one, killed too, still takes away the one before.
    std::set<std::string> killed;
    for (int i = 0; i < 3; ++i) {
      LeaveKilledSave(b.Path(kFile));
      const std::set<std::string> left = Added(b, folder, planted);
      // In the second round one name is left and it differs from the first round's, so the first
      // temporary was removed and a new one made. The same goes for the third.
      ASSERT_EQ(left.size(), 1u);
      EXPECT_NE(left, killed);
      killed = left;
      EXPECT_EQ(b.Read(folder + "/" + *left.begin()).size(), 100u);
    }
    EXPECT_EQ(b.Read(target), kOld) << "a killed save leaves the old file";

    // One save still in progress: stopped inside its write.
    const std::set<std::string> beforeRunning = Names(b, folder);
    // This child stops in its signal handler at 200 bytes with its temporary still present. It is
    // declared after the sandbox, so if an assertion returns early its destructor releases and
    // awaits the child before the tree is removed.
    SaveChild inProgress(b.Path(kFile), ChildSetup{Who::kUser, 022, 200, AtLimit::kStops});
    // Blocks until the handler sends its byte, and gives false if the child ends without stopping.
    // Only after this is the temporary certain to be there to be listed.
    ASSERT_TRUE(inProgress.WaitUntilStopped());
    const std::set<std::string> running = Added(b, folder, beforeRunning);
    ASSERT_EQ(running.size(), 1u);

    // The mode changes only now because the killed and stopped saves had to get as far as writing
    // a temporary.
    if (c.readOnlyFile) ::chmod(b.Path(target).c_str(), 0444);
    const ChildReport next = SaveInChild(b.Path(kFile));
    ASSERT_TRUE(next.Exited());
    EXPECT_EQ(next.saved, !c.readOnlyFile);
    EXPECT_EQ(b.Read(target), c.readOnlyFile ? kOld : SavedAfter30Min(kOld));
    if (c.readOnlyFile) {
      ASSERT_EQ(next.boxes.size(), 1u);
      EXPECT_NE(next.boxes[0].find("read-only"), std::string::npos) << next.boxes[0];
      EXPECT_NE(next.boxes[0].find(b.Path(kFile)), std::string::npos) << next.boxes[0];
    } else {
      EXPECT_TRUE(next.boxes.empty());
    }
    std::set<std::string> expected = planted;
    // The running save's temporary has the same kind of name as the dead ones, so a save must tell
    // them apart by more than the name.
    expected.insert(*running.begin());
    EXPECT_EQ(Names(b, folder), expected) << "the killed saves' temporaries go, all else stays";

    // The save in progress goes on, fails at its limit and takes its own away.
    inProgress.Release();
    // Once released, the handler returns and the interrupted write fails with EFBIG, so the child
    // reports a failed save and exits normally.
    const ChildReport stopped = inProgress.Finish();
    ASSERT_TRUE(stopped.Exited());
    EXPECT_FALSE(stopped.saved);
    EXPECT_EQ(Names(b, folder), planted);
    // The late failure must not undo what the other save wrote in the meantime.
    EXPECT_EQ(b.Read(target), c.readOnlyFile ? kOld : SavedAfter30Min(kOld));
  }
}

}  // namespace
}  // namespace zuno::test

/*
 * Runs the say command from its arguments to its result: exit status, messages, and either a WAV
 * file or calls to a player. With -o the clips of the time are joined into one file, which is
 * compared with the same clips read back and appended by Joined; without it LogPlayer records the
 * calls. The later tests guard the voice folder: an output that leads into it by path or link is
 * refused, and the write itself replaces a name instead of following it. Each test builds its own
 * folders, so none depends on another.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "voice/voice_commands.h"
#include "voice_fixture.h"

namespace zuno::voice::test {
namespace {

// Gives the expected output: the samples of the clips end to end, with nothing added between them.
Pcm Joined(const fs::path& folder, const std::vector<std::string>& clips) {
  Pcm all;
  for (const auto& c : clips) {
    const Pcm s = ReadPcm(folder / c).samples;
    all.insert(all.end(), s.begin(), s.end());
  }
  return all;
}

TEST(Say, OutputIsTheClipsOfTheTimeJoined) {
  struct Case {
    const char* type;
    const char* time;
    std::vector<std::string> clips;
  };
  // 8:35 and 08:35 must give the same clips. Ge at 20:21 speaks the hour as 8 and the units before
  // the tens, and Th at 0:00 needs a single clip.
  const Case cases[] = {
      {"En", "8:35", {"08h.wav", "30.wav", "05m.wav"}},
      {"En", "08:35", {"08h.wav", "30.wav", "05m.wav"}},
      {"Ge", "20:21", {"08.wav", "oclock.wav", "01m.wav", "20.wav"}},
      {"Th", "0:00", {"12hAM.wav"}},
      {"Ja", "23:59", {"11h.wav", "50.wav", "09m.wav"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The clips go into a subfolder so that out.wav can lie beside it; say refuses to write into
    // the folder it reads.
    MakeUpFolder(dir.Path() / "voice", c.type);
    const fs::path out = dir.Path() / "out.wav";
    const ToolRun run = RunTool({"say", (dir.Path() / "voice").string(), "--type", c.type, c.time, "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const ReadBack r = ReadPcm(out);
    EXPECT_EQ(r.rate, 22050);
    EXPECT_EQ(r.channels, 1);
    EXPECT_EQ(r.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(r.samples, Joined(dir.Path() / "voice", c.clips)) << c.type << " " << c.time;
  }
}

TEST(Say, MissingClipIsSkippedWithAWarning) {
  TempDir dir, elsewhere;
  MakeUpFolder(dir.Path(), "En");
  fs::remove(dir.Path() / "30.wav");
  const fs::path out = elsewhere.Path() / "out.wav";
  const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "En", "8:35", "-o", out.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("missing clip " + (dir.Path() / "30.wav").string()), std::string::npos) << run.err;
  // The remaining clips close up: no silence takes the place of the missing one.
  EXPECT_EQ(ReadPcm(out).samples, Joined(dir.Path(), {"08h.wav", "05m.wav"}));
}

TEST(Say, ClipsOfDifferentFormatsAreNotJoined) {
  TempDir dir, elsewhere;
  MakeUpFolder(dir.Path(), "En");
  // Overwrites one of the three clips needed for 8:35 with a 16000 Hz one. Joined as they are, its
  // samples would play at the wrong speed, so the run must fail before any output exists.
  WritePcm(dir.Path() / "05m.wav", MadeUpClip(3), 16000);
  const fs::path out = elsewhere.Path() / "out.wav";
  const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "En", "8:35", "-o", out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("differ in format"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("05m.wav (16000 Hz, mono)"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST(Say, NoClipAtAllIsAnError) {
  TempDir dir, elsewhere;
  // The voice folder is left empty, so all three clips of 8:35 are missing. One missing clip is
  // only a warning, but with none left there is nothing to write: the status is 1 and no empty
  // file appears.
  const fs::path out = elsewhere.Path() / "out.wav";
  const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "En", "8:35", "-o", out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("none of the clips"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

// Stands in for the sound card: what was asked of it, in order.
class LogPlayer : public ReportingPlayer {
 public:
  // The log belongs to the test and must outlive the player, which is handed over to the tool. An
  // empty `unavailable` means sound works; `failsOn` is a bare file name such as "30.wav", because
  // that is what Open logs.
  explicit LogPlayer(std::vector<std::string>& log, std::string unavailable = "", std::string failsOn = "")
      : log_(log), unavailable_(std::move(unavailable)), failsOn_(std::move(failsOn)) {}
  bool Open(const std::string& path) override {
    // Logged before the result is known, so a refused file leaves an Open with no Play, Stop or
    // Close after it.
    log_.push_back("Open " + fs::path(path).filename().string());
    return path.find("02m") == std::string::npos;  // this one will not play
  }
  void Play() override { log_.push_back("Play"); }
  void Stop() override { log_.push_back("Stop"); }
  void Close() override { log_.push_back("Close"); }
  std::string Unavailable() override { return unavailable_; }
  std::string LastPlayFailure() override {
    // Fails only while the named clip's Open is the last entry but one, that is, right after its
    // Play: with "Open 30.wav", "Play" it reports the failure, and once Stop is logged it is empty
    // again. A caller therefore has to ask before it stops the player. The size check keeps the
    // unsigned index from wrapping on a short log.
    return !failsOn_.empty() && log_.size() >= 2 && log_[log_.size() - 2] == "Open " + failsOn_ ? "the stream broke"
                                                                                               : "";
  }

 private:
  std::vector<std::string>& log_;
  std::string unavailable_, failsOn_;
};

TEST(Say, WithoutOutputTheClipsArePlayedInOrder) {
  TempDir dir;
  MakeUpFolder(dir.Path(), "Da");
  fs::remove(dir.Path() / "oclock.wav");
  std::vector<std::string> log;
  const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "Da", "14:22"},
                          [&log] { return std::make_unique<LogPlayer>(log); });
  // Two of the four clips give no sound, yet the run succeeds because the others were played.
  EXPECT_EQ(run.status, 0) << run.err;
  // Da at 2:22 pm: 02m 20 oclock 02; oclock is missing, 02m will not open.
  EXPECT_EQ(log, (std::vector<std::string>{"Open 02m.wav", "Open 20.wav", "Play", "Stop", "Close", "Open 02.wav",
                                           "Play", "Stop", "Close"}));
  EXPECT_NE(run.err.find("missing clip " + (dir.Path() / "oclock.wav").string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot play " + (dir.Path() / "02m.wav").string()), std::string::npos) << run.err;
  // The printed line lists the clips the time calls for, including the missing one and the one
  // that would not open.
  EXPECT_EQ(run.out, "14:22: 02m.wav 20.wav oclock.wav 02.wav\n");
}

// When no sound comes out, say tells why and fails; nothing is played after
// the failure.
TEST(Say, NoSoundIsAnErrorWithTheReason) {
  struct Case {
    const char* name;
    std::string unavailable, failsOn;
    std::vector<std::string> log;
    std::string message;
  };
  // Without a sound server the log stays empty, so availability is asked before any clip is
  // opened. When 30.wav breaks off it is still stopped and closed, and 05m.wav, the third clip of
  // 8:35, is not opened.
  const Case cases[] = {
      {"no server", "no sound server: Connection refused", "", {}, "cannot play: no sound server: Connection refused"},
      {"second clip breaks off", "", "30.wav",
       {"Open 08h.wav", "Play", "Stop", "Close", "Open 30.wav", "Play", "Stop", "Close"},
       "30.wav failed: the stream broke"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeUpFolder(dir.Path(), "En");
    std::vector<std::string> log;
    const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "En", "8:35"},
                                [&] { return std::make_unique<LogPlayer>(log, c.unavailable, c.failsOn); });
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(log, c.log) << c.name;
  }
}

// -o into the folder being read would put a stranger among its clips, or
// overwrite one of them.
TEST(Say, OutputIntoTheFolderItReadsIsRefused) {
  TempDir dir;
  MakeUpFolder(dir.Path() / "v", "En");
  const fs::path v = dir.Path() / "v";
  fs::create_directory_symlink(v, dir.Path() / "link");
  // An existing clip, a new name, a detour through "..", and a linked directory. Comparing the
  // text of the paths would not do: the last one does not mention v at all.
  const std::string outs[] = {(v / "08h.wav").string(), (v / "new.wav").string(),
                              (dir.Path() / "v" / ".." / "v" / "x.wav").string(),
                              (dir.Path() / "link" / "x.wav").string()};
  const Pcm before = ReadPcm(v / "08h.wav").samples;
  for (const std::string& out : outs) {
    const ToolRun run = RunTool({"say", v.string(), "--type", "En", "8:35", "-o", out});
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(run.err.find("will not write " + out + " into the voice folder"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadPcm(v / "08h.wav").samples, before);
  EXPECT_FALSE(fs::exists(v / "new.wav"));
  // Covers both of the last two outputs, which lead to this same file.
  EXPECT_FALSE(fs::exists(v / "x.wav"));
  // Below it, in a folder of its own, is elsewhere.
  fs::create_directory(v / "out");
  EXPECT_EQ(RunTool({"say", v.string(), "--type", "En", "8:35", "-o", (v / "out" / "x.wav").string()}).status, 0);
}

// Reads the whole file, header included, where ReadPcm would compare only the sound. A file that
// cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A path names the file, not the file itself: -o that is one of the folder's
// clips under another name, or that leads into the folder, is refused too,
// and the clip keeps every byte.
TEST(Say, OutputThatLinksIntoTheFolderIsRefused) {
  // Each case is a function because the links can be made only once the temporary folders exist.
  struct Case {
    const char* name;
    // Makes the output in `elsewhere`, given the folder `v`.
    std::function<fs::path(const fs::path& v, const fs::path& elsewhere)> make;
  };
  const Case cases[] = {
      {"a hard link to a clip",
       [](const fs::path& v, const fs::path& e) {
         // A hard link has no target to follow: its path lies wholly outside the folder, and only
         // the identity of the file shows that it is a clip.
         fs::create_hard_link(v / "08h.wav", e / "out.wav");
         return e / "out.wav";
       }},
      {"a symbolic link to a clip",
       [](const fs::path& v, const fs::path& e) {
         fs::create_symlink(v / "08h.wav", e / "out.wav");
         return e / "out.wav";
       }},
      {"a relative link to a clip, through another link",
       [](const fs::path& v, const fs::path& e) {
         // A relative target is resolved from the directory that holds the link, hence the path
         // relative to `e`. Two hops must be followed here, out.wav to step.wav to the clip.
         fs::create_symlink(fs::relative(v / "30.wav", e), e / "step.wav");
         fs::create_symlink("step.wav", e / "out.wav");
         return e / "out.wav";
       }},
      {"a link to a name not yet in the folder",
       [](const fs::path& v, const fs::path& e) {
         // The target does not exist, so a check for an existing file finds nothing, yet writing
         // through the link would create new.wav in the folder.
         fs::create_symlink(v / "new.wav", e / "out.wav");
         return e / "out.wav";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Both folders lie under one temporary directory because a hard link cannot cross file
    // systems.
    const fs::path v = dir.Path() / "v", elsewhere = dir.Path() / "elsewhere";
    MakeUpFolder(v, "En");
    fs::create_directory(elsewhere);
    const fs::path out = c.make(v, elsewhere);
    std::map<std::string, std::string> before;
    // Maps names to contents, so one comparison finds a changed, a removed and an added file
    // alike.
    for (const auto& e : fs::directory_iterator(v)) before[e.path().filename().string()] = Bytes(e.path());
    const ToolRun run = RunTool({"say", v.string(), "--type", "En", "8:35", "-o", out.string()});
    EXPECT_EQ(run.status, 1);
    // The message names the output as it was given, not the place it leads to.
    EXPECT_NE(run.err.find("will not write " + out.string() + " into the voice folder " + v.string()),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "") << "refused before anything is done";
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(v)) after[e.path().filename().string()] = Bytes(e.path());
    EXPECT_EQ(after, before) << "every clip as it was, and nothing new";
  }
}

// Writing replaces the output's name with a new file: a link there is
// never written through, wherever it leads, and the file it led to keeps
// its bytes.
TEST(Say, OutputReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  const fs::path v = dir.Path() / "v", elsewhere = dir.Path() / "elsewhere";
  MakeUpFolder(v, "En");
  fs::create_directory(elsewhere);
  const std::string kept = "not a clip, and not to be overwritten";
  // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
  // anything links to it.
  std::ofstream(elsewhere / "target.wav", std::ios::binary) << kept;
  fs::create_symlink(elsewhere / "target.wav", elsewhere / "sym.wav");
  std::ofstream(elsewhere / "hard.wav", std::ios::binary) << kept;
  // Two names for one file: other-name.wav shows later whether hard.wav was replaced or its shared
  // contents overwritten.
  fs::create_hard_link(elsewhere / "hard.wav", elsewhere / "other-name.wav");
  for (const char* name : {"sym.wav", "hard.wav"}) {
    SCOPED_TRACE(name);
    const ToolRun run = RunTool({"say", v.string(), "--type", "En", "8:35", "-o", (elsewhere / name).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // is_symlink looks at the name itself, so this shows that the link has gone and a file stands
    // in its place.
    EXPECT_FALSE(fs::is_symlink(elsewhere / name));
    EXPECT_EQ(ReadPcm(elsewhere / name).samples, Joined(v, {"08h.wav", "30.wav", "05m.wav"}));
  }
  EXPECT_EQ(Bytes(elsewhere / "target.wav"), kept);
  EXPECT_EQ(Bytes(elsewhere / "other-name.wav"), kept);
  // The exact set of names is compared, so a leftover working file under any name would fail.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(elsewhere)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"target.wav", "sym.wav", "hard.wav", "other-name.wav"}))
      << "no temporary left beside them";
}

// The same holds below the guard, should a link appear between the check
// and the write: the clip behind it is not touched.
TEST(Say, WritingJoinedClipsNeverWritesThroughALink) {
  TempDir dir;
  const fs::path v = dir.Path() / "v";
  MakeUpFolder(v, "En");
  // WriteJoined is called directly, since say would refuse these outputs before writing anything.
  fs::create_symlink(v / "08h.wav", dir.Path() / "sym.wav");
  fs::create_hard_link(v / "30.wav", dir.Path() / "hard.wav");
  const std::string clip08 = Bytes(v / "08h.wav"), clip30 = Bytes(v / "30.wav");
  std::ostringstream err;
  // Neither source is one of the linked clips, so the bytes of 08h.wav and 30.wav would change if
  // the joined sound went through a link.
  const std::vector<fs::path> clips = {v / "05m.wav", v / "20.wav"};
  EXPECT_EQ(WriteJoined(clips, dir.Path() / "sym.wav", err), 2);
  EXPECT_EQ(WriteJoined(clips, dir.Path() / "hard.wav", err), 2);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Bytes(v / "08h.wav"), clip08);
  EXPECT_EQ(Bytes(v / "30.wav"), clip30);
  EXPECT_EQ(ReadPcm(dir.Path() / "sym.wav").samples, Joined(v, {"05m.wav", "20.wav"}));
}

// What cannot be renamed over, and holds no clip, is still written to.
TEST(Say, OutputToADeviceIsWrittenAsBefore) {
  TempDir dir;
  MakeUpFolder(dir.Path(), "En");
  const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "En", "8:35", "-o", "/dev/null"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Replacing the output's name, as is done for ordinary files, could leave a regular file where
  // the device was.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace zuno::voice::test

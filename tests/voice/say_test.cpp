#include <gtest/gtest.h>

#include "voice/voice_commands.h"
#include "voice_fixture.h"

namespace zuno::voice::test {
namespace {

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
  const Case cases[] = {
      {"En", "8:35", {"08h.wav", "30.wav", "05m.wav"}},
      {"En", "08:35", {"08h.wav", "30.wav", "05m.wav"}},
      {"Ge", "20:21", {"08.wav", "oclock.wav", "01m.wav", "20.wav"}},
      {"Th", "0:00", {"12hAM.wav"}},
      {"Ja", "23:59", {"11h.wav", "50.wav", "09m.wav"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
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
  EXPECT_EQ(ReadPcm(out).samples, Joined(dir.Path(), {"08h.wav", "05m.wav"}));
}

TEST(Say, ClipsOfDifferentFormatsAreNotJoined) {
  TempDir dir, elsewhere;
  MakeUpFolder(dir.Path(), "En");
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
  const fs::path out = elsewhere.Path() / "out.wav";
  const ToolRun run = RunTool({"say", dir.Path().string(), "--type", "En", "8:35", "-o", out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("none of the clips"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

// Stands in for the sound card: what was asked of it, in order.
class LogPlayer : public ReportingPlayer {
 public:
  explicit LogPlayer(std::vector<std::string>& log, std::string unavailable = "", std::string failsOn = "")
      : log_(log), unavailable_(std::move(unavailable)), failsOn_(std::move(failsOn)) {}
  bool Open(const std::string& path) override {
    log_.push_back("Open " + fs::path(path).filename().string());
    return path.find("02m") == std::string::npos;  // this one will not play
  }
  void Play() override { log_.push_back("Play"); }
  void Stop() override { log_.push_back("Stop"); }
  void Close() override { log_.push_back("Close"); }
  std::string Unavailable() override { return unavailable_; }
  std::string LastPlayFailure() override {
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
  EXPECT_EQ(run.status, 0) << run.err;
  // Da at 2:22 pm: 02m 20 oclock 02; oclock is missing, 02m will not open.
  EXPECT_EQ(log, (std::vector<std::string>{"Open 02m.wav", "Open 20.wav", "Play", "Stop", "Close", "Open 02.wav",
                                           "Play", "Stop", "Close"}));
  EXPECT_NE(run.err.find("missing clip " + (dir.Path() / "oclock.wav").string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot play " + (dir.Path() / "02m.wav").string()), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "14:22: 02m.wav 20.wav oclock.wav 02.wav\n");
}

}  // namespace
}  // namespace zuno::voice::test

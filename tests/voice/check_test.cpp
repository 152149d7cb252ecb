/*
 * Holds the folder check to its word twice over: through the report that CheckFolder returns, and
 * through the status and printed lines of the check command. Each test makes up a complete folder
 * of clips, spoils chosen ones, and expects just those to be named under the right heading. The
 * headings are missing, unplayable and odd (another rate or channel count), and a clip counted
 * under one must not turn up under another. The command gives 0 for a complete folder and 1 when
 * there is something to report.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "audio/clip_probe.h"
#include "core/speech/speech_types.h"

#include "voice/voice_commands.h"
#include "voice/voice_error.h"
#include "voice_fixture.h"

namespace zuno::voice::test {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The baseline for the tests below: a made-up folder has no faults of its own, so whatever they
// find comes from what they spoiled.
TEST(Check, CompleteFolderPasses) {
  for (const SpeechType& t : kSpeechTypes) {
    const std::string type(t.code);
    TempDir dir;
    MakeUpFolder(dir.Path(), type);
    const CheckReport r = CheckFolder(dir.Path(), type);
    EXPECT_TRUE(r.Complete()) << type;
    EXPECT_EQ(r.rate, 22050);
    EXPECT_EQ(r.channels, 1);
    const ToolRun run = RunTool({"check", dir.Path().string(), "--type", type});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "complete for type " + type)) << run.out;
  }
}

// Two clips taken away and one replaced by bytes that are no sound, picked
// from the start, the middle and the end of each type's set.
TEST(Check, NamesExactlyTheMissingAndTheBrokenClips) {
  for (const SpeechType& t : kSpeechTypes) {
    const std::string type(t.code);
    TempDir dir;
    MakeUpFolder(dir.Path(), type);
    const auto set = ClipSet(type);
    // The three names must differ, which takes a set of at least three clips. For the 37 clips of
    // En the broken one is index 18, between index 0 and index 36.
    const std::string gone1 = set.front(), gone2 = set.back(), broken = set[set.size() / 2];
    fs::remove(dir.Path() / gone1);
    fs::remove(dir.Path() / gone2);
    std::ofstream(dir.Path() / broken, std::ios::binary | std::ios::trunc) << "this is not a sound file at all";

    const CheckReport r = CheckFolder(dir.Path(), type);
    // The comparison is ordered: the clip from the front of the set has to be reported before the
    // one from its end.
    EXPECT_EQ(r.missing, (std::vector<std::string>{gone1, gone2})) << type;
    ASSERT_EQ(r.unplayable.size(), 1u) << type;
    EXPECT_EQ(r.unplayable[0].clip, broken);
    // A file that cannot be read has no rate to compare, so it must not be counted as a different
    // format as well.
    EXPECT_TRUE(r.odd.empty());

    const ToolRun run = RunTool({"check", dir.Path().string(), "--type", type});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.out, "missing: " + gone1 + "\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "missing: " + gone2 + "\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "unplayable: " + broken + ": not a sound file libsndfile reads")) << run.out;
    EXPECT_TRUE(Has(run.out, "2 missing, 1 unplayable (the clock skips them), 0 in a different format")) << run.out;
  }
}

// One clip at a time differs from the rest, and the folder's own format must still come out as
// 22050 Hz mono. The third case keeps the rate and changes only the channels, so comparing rates
// alone would miss it.
TEST(Check, NamesClipsOfAnotherRateOrChannelCount) {
  struct Case {
    const char* clip;
    int rate, channels;
  };
  const Case cases[] = {{"30.wav", 16000, 1}, {"08h.wav", 44100, 1}, {"oclock.wav", 22050, 2}};
  for (const Case& c : cases) {
    TempDir dir;
    MakeUpFolder(dir.Path(), "En");
    // Overwrites the made-up clip of the same name, so the set stays complete and nothing is
    // missing.
    WritePcm(dir.Path() / c.clip, MadeUpClip(7, c.channels), c.rate, c.channels);
    const CheckReport r = CheckFolder(dir.Path(), "En");
    ASSERT_EQ(r.odd.size(), 1u) << c.clip;
    EXPECT_EQ(r.odd[0].clip, c.clip);
    EXPECT_EQ(r.odd[0].rate, c.rate);
    EXPECT_EQ(r.odd[0].channels, c.channels);
    EXPECT_EQ(r.rate, 22050);
    EXPECT_EQ(r.channels, 1);
    EXPECT_TRUE(r.missing.empty() && r.unplayable.empty());
    const ToolRun run = RunTool({"check", dir.Path().string(), "--type", "En"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.out, "different format: " + std::string(c.clip) + " is " + std::to_string(c.rate) +
                                 " Hz")) << run.out;
  }
}

// Such entries must be reported, not opened as files: a FIFO would block.
TEST(Check, FolderPipeAndEmptyFileAreNotPlayable) {
  TempDir dir;
  MakeUpFolder(dir.Path(), "En");
  fs::remove(dir.Path() / "05m.wav");
  fs::create_directory(dir.Path() / "05m.wav");
  fs::remove(dir.Path() / "20.wav");
  ASSERT_EQ(::mkfifo((dir.Path() / "20.wav").c_str(), 0600), 0);
  std::ofstream(dir.Path() / "oclock.wav", std::ios::trunc);
  fs::remove(dir.Path() / "0.wav");
  // The link's target is never created. The name is there but leads nowhere, and it has to count
  // as unplayable, not as missing.
  fs::create_symlink(dir.Path() / "nowhere.wav", dir.Path() / "0.wav");

  const CheckReport r = CheckFolder(dir.Path(), "En");
  std::vector<std::string> unplayable;
  for (const auto& u : r.unplayable) unplayable.push_back(u.clip);
  EXPECT_EQ(unplayable, (std::vector<std::string>{"0.wav", "05m.wav", "20.wav", "oclock.wav"}));
  EXPECT_TRUE(r.missing.empty());
}

// A path that does not exist and a path that is a plain file both throw, instead of giving a
// report with every clip missing.
TEST(Check, NoFolderIsAnError) {
  TempDir dir;
  EXPECT_THROW(CheckFolder(dir.Path() / "none", "En"), VoiceError);
  std::ofstream(dir.Path() / "file");
  EXPECT_THROW(CheckFolder(dir.Path() / "file", "En"), VoiceError);
}

// What the clock's player would skip, check names, each with its reason,
// and fails: a clip whose data was cut short opens in libsndfile, but the
// clock refuses it.
TEST(Check, CutEmptyAndNonAudioClipsAreNamedWithTheirReasons) {
  struct Case {
    const char* clip;
    std::function<void(const fs::path&)> spoil;
    const char* reason;
  };
  // The first case keeps the leading 44 bytes and half of what follows, so a file of 1044 bytes is
  // left with 544 and a header that still announces the full length.
  const Case cases[] = {
      {"07h.wav", [](const fs::path& f) { fs::resize_file(f, 44 + (fs::file_size(f) - 44) / 2); },
       "data cut short: the header promises"},
      {"20.wav", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }, "is empty (0 bytes)"},
      {"oclock.wav",
       [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "RIFF, but only in name: plain text"; },
       "not a sound file libsndfile reads"},
  };
  TempDir dir;
  MakeUpFolder(dir.Path(), "En");
  for (const Case& c : cases) c.spoil(dir.Path() / c.clip);

  const CheckReport r = CheckFolder(dir.Path(), "En");
  ASSERT_EQ(r.unplayable.size(), std::size(cases));
  const ToolRun run = RunTool({"check", dir.Path().string(), "--type", "En"});
  EXPECT_EQ(run.status, 1);
  for (const Case& c : cases) {
    EXPECT_TRUE(Has(run.out, "unplayable: " + std::string(c.clip) + ": " + c.reason)) << run.out;
    // The player agrees, clip by clip.
    EXPECT_FALSE(zuno::ProbeClip((dir.Path() / c.clip).string()).Playable()) << c.clip;
  }
  // The 3 is written out here, while the size check above follows the table, so a new case needs
  // this text changed too.
  EXPECT_TRUE(Has(run.out, "0 missing, 3 unplayable (the clock skips them)")) << run.out;
}

}  // namespace
}  // namespace zuno::voice::test

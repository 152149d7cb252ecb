/*
 * Runs the record command through the tool's own command line and checks what a user would see:
 * exit status, messages and the clips on disk. The import tests write tone recordings to a
 * temporary folder, import them and probe the result. The line tests cover parsing, with lines
 * that must be refused and with a recorder that only keeps the request it is handed, and the last
 * one asks ClipsToRecord for its plan directly. Status 2 stands for a faulty command line, status
 * 1 for a sound one that could not be carried out.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <sstream>

#include "audio/clip_probe.h"
#include "fixtures/clip_writer.h"
#include "scripted_io.h"
#include "temp_dir.h"
#include "voice/record/record_command.h"
#include "voice/record/take_shaping.h"
#include "voice/voice_cli.h"
#include "voice/wav_file.h"

namespace zuno::voice::test {
namespace {

namespace fs = std::filesystem;
using zuno::test::TempDir;

struct ToolRun {
  // No test wants -1, so it cannot pass for a result of the tool.
  int status = -1;
  std::string out, err;
};

// The command line as the program runs it, with the real recorder.
ToolRun Tool(const std::vector<std::string>& args, const RecordCommand& record = RunRecord) {
  std::ostringstream out, err;
  ToolRun r;
  r.status = RunVoiceTool(args, out, err, {}, record);
  r.out = out.str();
  r.err = err.str();
  return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Writes the same samples to every channel, as 24-bit PCM. ASSERT_TRUE needs a function returning
// void, and when it fails it leaves only this helper, not the test that called it.
void WriteFloat(const fs::path& file, const std::vector<float>& mono, int rate, int channels = 1) {
  std::vector<float> interleaved;
  for (float x : mono)
    for (int c = 0; c < channels; ++c) interleaved.push_back(x);
  ASSERT_TRUE(testkit::WriteClip(file.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate, channels, interleaved));
}

// A folder of tone clips at 22050 Hz whose sound is at -18 dBFS RMS.
void ToneFolder(const fs::path& folder) {
  fs::create_directories(folder);
  // The tests count on just these three: 01h is there to be replaced, 08h is free for an import,
  // and the plan of missing clips leaves out all three.
  for (const char* clip : {"01h.wav", "02h.wav", "03h.wav"}) WriteFloat(folder / clip, SpokenTone(22050, 300, -18, 0), 22050);
}

TEST(Import, ARecordingTakesTheFoldersRateLevelAndFormat) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice", from = dir.Path() / "mine.wav";
  ToneFolder(folder);
  // The recording differs from the folder's clips in rate, channels and level and has silence
  // around it, so each step of the import has something to do.
  WriteFloat(from, SpokenTone(44100, 500, -35, 400), 44100, 2);
  const ToolRun r = Tool({"record", folder.string(), "--type", "Ja", "--from-file", from.string(), "--as", "08h"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The recording of 1.3 s shrinks to 0.52 s, a little more than its 500 ms of tone. The wanted
  // text stops at the decimal point, so any level from -18.0 to -18.9 passes.
  EXPECT_TRUE(Has(r.out, (folder / "08h.wav").string() + ": imported " + from.string() + ", 0.52 s, level -18."))
      << r.out;
  EXPECT_TRUE(Has(r.out, "converted from 44100 Hz to the folder's 22050 Hz")) << r.out;
  const zuno::ClipProbe p = zuno::ProbeClip((folder / "08h.wav").string());
  ASSERT_TRUE(p.Playable()) << p.problem;
  EXPECT_EQ(p.info.rate, 22050);
  EXPECT_EQ(p.info.channels, 1);
  // The recording and the folder's clips are all 24-bit, yet the import comes out as 16-bit, and
  // the check below still counts no clip as being in a different format.
  EXPECT_EQ(p.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // Trimmed: the 400 ms of silence on each side are gone.
  EXPECT_NEAR(static_cast<double>(p.info.frames), 22050 * 0.52, 22050 * 0.005);
  const ToolRun check = Tool({"check", folder.string(), "--type", "Ja"});
  EXPECT_TRUE(Has(check.out, "0 in a different format")) << check.out;
}

TEST(Import, IntoAnEmptyFolderAtTheRecordingsOwnRateAndMakesLevel) {
  TempDir dir;
  const fs::path folder = dir.Path() / "new", from = dir.Path() / "mine.wav";
  WriteFloat(from, SpokenTone(32000, 400, -30), 32000);
  // The folder does not exist yet, so there is no rate or level to follow: the recording keeps its
  // 32000 Hz and is brought to -20 dBFS. This also shows that --as takes a name with .wav, where
  // the other tests leave it off.
  const ToolRun r = Tool({"record", folder.string(), "--type", "En", "--from-file", from.string(), "--as", "oclock.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The newline in the wanted text shows that nothing follows the level on that line.
  EXPECT_TRUE(Has(r.out, "level -20.0 dBFS RMS\n")) << r.out;
  EXPECT_EQ(zuno::ProbeClip((folder / "oclock.wav").string()).info.rate, 32000);
}

TEST(Import, AClipThereIsReplacedOnlyWithForce) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice", from = dir.Path() / "mine.wav";
  ToneFolder(folder);
  // 500 ms against the 300 ms of the clip already there, so a replacement shows in the file size
  // alone.
  WriteFloat(from, SpokenTone(22050, 500, -20), 22050);
  const std::vector<std::string> args = {"record", folder.string(), "--type", "Ja", "--from-file", from.string(),
                                         "--as", "01h"};
  const auto before = fs::file_size(folder / "01h.wav");
  const ToolRun refused = Tool(args);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.err, "zuno-voice: " + (folder / "01h.wav").string() + " is there already; --force replaces it"))
      << refused.err;
  EXPECT_EQ(fs::file_size(folder / "01h.wav"), before);
  std::vector<std::string> forced = args;
  forced.push_back("--force");
  ASSERT_EQ(Tool(forced).status, 0);
  EXPECT_NE(fs::file_size(folder / "01h.wav"), before);
}

TEST(Import, ASilentOrClippedRecordingIsRefusedAndNothingWritten) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice", silent = dir.Path() / "silent.wav", loud = dir.Path() / "loud.wav";
  WriteFloat(silent, std::vector<float>(22050, 0.0f), 22050);
  std::vector<float> clipped = SpokenTone(22050, 300, -3);
  // Three times a -3 dB tone goes well past full scale, so the clamp cuts the peaks flat at 1 and
  // -1.
  for (float& x : clipped) x = std::clamp(x * 3, -1.0f, 1.0f);
  WriteFloat(loud, clipped, 22050);
  const ToolRun quiet = Tool({"record", folder.string(), "--type", "Ja", "--from-file", silent.string(), "--as", "01h"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(Has(quiet.err, silent.string() + " is silent")) << quiet.err;
  const ToolRun over = Tool({"record", folder.string(), "--type", "Ja", "--from-file", loud.string(), "--as", "01h"});
  EXPECT_EQ(over.status, 1);
  EXPECT_TRUE(Has(over.err, loud.string() + " is clipped")) << over.err;
  const ToolRun none = Tool({"record", folder.string(), "--type", "Ja", "--from-file", (dir.Path() / "x.wav").string(),
                            "--as", "01h"});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(Has(none.err, "cannot import " + (dir.Path() / "x.wav").string())) << none.err;
  // The test never made this folder, so its absence shows that the import creates it only once a
  // recording has been accepted.
  EXPECT_FALSE(fs::exists(folder));
  dir.Write("file", "");
  // The recording is the clipped one, so the message wanted here shows that the folder is judged
  // before the sound.
  const ToolRun file = Tool({"record", dir.File("file"), "--type", "Ja", "--from-file", loud.string(), "--as", "01h"});
  EXPECT_EQ(file.status, 1);
  EXPECT_TRUE(Has(file.err, "zuno-voice: " + dir.File("file") + " is not a folder")) << file.err;
}

TEST(RecordLine, ArgumentErrorsGiveStatusTwoAndAMessage) {
  TempDir dir;
  const std::string f = dir.File("v");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The test makes neither a.wav nor the folder, so these messages must come from the line alone,
  // before any recording is read. "../08h.wav" is refused because a NAME has to be one of the
  // type's clips, which keeps --redo within the folder.
  const Case cases[] = {
      {{"record"}, "record needs a FOLDER"},
      {{"record", f}, "record needs --type T"},
      {{"record", f, "x", "--type", "Ja"}, "unexpected argument \"x\""},
      {{"record", f, "--type", "Ja", "--redo"}, "--redo needs the NAME of at least one clip"},
      {{"record", f, "--type", "Ja", "--redo", "13h"}, "\"13h\" is not a clip of type Ja"},
      {{"record", f, "--type", "Ja", "--redo", "../08h.wav"}, "\"../08h.wav\" is not a clip of type Ja"},
      {{"record", f, "--type", "Ja", "--all", "--redo", "08h"}, "record takes --all or --redo NAME..., not both"},
      {{"record", f, "--type", "Ja", "--from-file", "a.wav"}, "--from-file WAV and --as NAME go together"},
      {{"record", f, "--type", "Ja", "--as", "08h"}, "--from-file WAV and --as NAME go together"},
      {{"record", f, "--type", "Ja", "--from-file", "a.wav", "--as", "08h", "--all"}, "--from-file imports one clip, so it takes no --all or --redo"},
      {{"record", f, "--type", "Ja", "--from-file", "a.wav", "--as", "08h", "--count-in", "1"},
       "--from-file records nothing, so it takes no --count-in"},
      {{"record", f, "--type", "Ja", "--force"}, "--force is for --from-file"},
      {{"record", f, "--type", "Ja", "--lang", "ja", "--table", "t"}, "record takes --lang L or --table FILE"},
      {{"record", f, "--type", "Ja", "--count-in", "-1"}, "--count-in wants seconds from 0 to 10, not \"-1\""},
      {{"record", f, "--type", "Ja", "--max-length", "0.1"}, "--max-length wants seconds from 0.5 to 30"},
      {{"record", f, "--type", "Ja", "--stop-on-silence", "soon"}, "--stop-on-silence wants seconds"},
      {{"record", f, "--type", "Ja", "--all=yes"}, "option '--all' doesn't allow an argument"},
      {{"record", f, "--type", "Ja", "-o", "x"}, "record has no option -o"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, 2) << line << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, "zuno-voice: " + c.message)) << line << "\n" << r.err;
  }
  // A refused line must leave nothing behind, not even an empty folder.
  EXPECT_FALSE(fs::exists(f));
}

TEST(RecordLine, TheRequestCarriesWhatWasAsked) {
  TempDir dir;
  RecordRequest got;
  // Takes the recorder's place: it copies the request, which it gets only by reference, and
  // reports success without recording.
  const RecordCommand keep = [&](const RecordRequest& r, std::ostream&, std::ostream&) {
    got = r;
    return 0;
  };
  // --redo takes names up to the next option. 08h and 08h.wav are the same clip, so three names
  // come back as two, each with .wav. An option's value may follow a space or an equals sign.
  ASSERT_EQ(Tool({"record", dir.File("v"), "--type", "Ja", "--lang", "ja", "--redo", "08h", "30.wav", "08h.wav",
                 "--count-in=0", "--max-length", "2.5", "--stop-on-silence", "0.4"},
                keep)
                .status,
            0);
  EXPECT_EQ(got.folder, dir.Path() / "v");
  EXPECT_EQ(got.redo, (std::vector<std::string>{"08h.wav", "30.wav"}));
  // Stops the test if --lang brought no table, since the next line dereferences it. The table's
  // keys are clip names without .wav.
  ASSERT_TRUE(got.words);
  EXPECT_EQ(got.words->words.at("08h"), "はちじ");
  EXPECT_EQ(got.countInS, 0);
  EXPECT_EQ(got.maxLengthS, 2.5);
  EXPECT_EQ(got.stopOnSilenceS, 0.4);
  EXPECT_FALSE(got.all);
  EXPECT_FALSE(got.fromFile);
  // Without a recorder, as a build of the library alone.
  const ToolRun none = Tool({"record", dir.File("v"), "--type", "Ja"}, {});
  // The {} above passes an empty recorder; leaving the argument out would give RunRecord. The line
  // itself is well formed, hence 1 and not 2.
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(Has(none.err, "no recorder in this build")) << none.err;
}

TEST(RecordLine, ThePlanIsTheMissingClipsOrWhatWasAskedFor) {
  TempDir dir;
  const fs::path folder = dir.Path() / "v";
  ToneFolder(folder);
  // The link's target does not exist, so a check that follows links, as fs::exists does, would
  // take the clip for missing.
  fs::create_symlink(folder / "nowhere.wav", folder / "04h.wav");  // there, though the clock cannot play it
  RecordRequest r;
  r.folder = folder;
  r.type = "Ja";
  const std::vector<SessionClip> missing = ClipsToRecord(r);
  // The type has 27 clips; the three tones and the link are there, which leaves 23.
  EXPECT_EQ(missing.size(), 27u - 4u);
  for (const SessionClip& c : missing) {
    EXPECT_NE(c.clip, "01h.wav");
    EXPECT_NE(c.clip, "04h.wav");
    EXPECT_EQ(c.words + ".wav", c.clip) << "without a table, the clip's name";
    EXPECT_FALSE(c.replaces);
  }
  r.all = true;
  const std::vector<SessionClip> all = ClipsToRecord(r);
  ASSERT_EQ(all.size(), 27u);
  EXPECT_EQ(all[1].clip, "01h.wav");
  // With all set, clips already there are planned too, marked as replacing something.
  EXPECT_TRUE(all[1].replaces);
  r.all = false;
  r.redo = {"30.wav", "02h.wav"};
  // The table knows only 30, so 02h must fall back on its own name.
  r.words = WordTable{};
  r.words->words["30"] = "thirty";
  const std::vector<SessionClip> redo = ClipsToRecord(r);
  ASSERT_EQ(redo.size(), 2u);
  // The plan keeps the order asked for, 30 before 02h, and takes in a clip whether or not it is
  // there; only 02h replaces one.
  EXPECT_EQ(redo[0].clip, "30.wav");
  EXPECT_EQ(redo[0].words, "thirty");
  EXPECT_FALSE(redo[0].replaces);
  EXPECT_EQ(redo[1].words, "02h");
  EXPECT_TRUE(redo[1].replaces);
}

}  // namespace
}  // namespace zuno::voice::test

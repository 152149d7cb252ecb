// zuno-voice record as a user runs it: the built program on a terminal of
// its own, recording a private PulseAudio server whose null sink's monitor
// is the default source, while the test plays synthesised words into the
// sink at the program's prompts and answers its questions with keys.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "clip_locator.h"
#include "core/faces/faces.h"
#include "core/form/zuno.h"
#include "core/speech/speak_time.h"
#include "fakes.h"
#include "fixtures/clip_writer.h"
#include "ja_voice.h"
#include "pty_program.h"
#include "pulse_fixture.h"
#include "scripted_boxes.h"
#include "temp_dir.h"
#include "virtual_clock.h"
#include "voice/rule_clips.h"

// Handed to posix_spawn where a test starts the program without PtyProgram.
extern char** environ;

namespace zuno::voice::test {
namespace {

namespace fs = std::filesystem;
using zuno::test::TempDir;

const std::string kExe = ZUNO_VOICE_EXE;
const std::string kAskClip = "Enter record, s skip, q quit: ";
const std::string kAskTake = "k keep, r record again, s skip, q quit: ";
// This is also the tail of kAskTake, so a wait for it ends at that question too; what was printed
// before it tells whether the take was refused.
const std::string kAskAgain = "r record again, s skip, q quit: ";

// A program killed by a signal gives -1, which equals neither the 0 nor the 1 the tests expect.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The names in a folder, sorted because directory_iterator promises no order. With the error code
// passed in, a folder that does not exist gives an empty list instead of an exception.
std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How alike a kept clip is to the word played for it: the normalised
// correlation over the whole word, at the best offset.
double Likeness(const fs::path& kept, const fs::path& word, int rate) {
  // The clip is padded with 50 ms of silence on both sides, so the word may begin a little before
  // or after the clip does. At 16000 samples a second reach is 800: offset 800 means both begin
  // together, and offsets 0 to 1600 are tried. Being normalised, the correlation does not mind
  // that the recorder changed the loudness.
  const std::vector<float> clip = testkit::DecodeAll(kept.string()), source = testkit::DecodeAll(word.string());
  const auto reach = static_cast<size_t>(rate / 20);
  std::vector<float> padded(reach, 0.0f);
  padded.insert(padded.end(), clip.begin(), clip.end());
  padded.resize(padded.size() + reach, 0.0f);
  return testkit::SearchClip(padded, source, rate, 0, static_cast<std::int64_t>(2 * reach)).whole;
}

// One synthesised set of words and one sound server serve the whole suite, as both are costly to
// make; each test brings its own folder and its own run of the program.
class RecordSession : public ::testing::Test {
 protected:
  // The steps depend on each other: the words must exist before their rate can be read, and the
  // sink is started at that rate. A failure is left in error_ and ends the setup early, and SetUp
  // then fails each test with that text.
  static void SetUpTestSuite() {
    words_ = new TempDir;
    // The words the "speaker" says: the shipped Japanese table, synthesised.
    PtyProgram make;
    const std::string folder = (words_->Path() / "ja").string();
    if (!make.Start({kExe, "make", folder, "--type", "Ja", "--lang", "ja"}) || ExitStatus(make.Wait()) != 0) {
      error_ = "zuno-voice make failed: " + make.Output();
      return;
    }
    rate_ = testkit::ClipRate(folder + "/08h.wav");
    // The sink at the words' rate: what is played reaches the monitor sample for sample.
    pulse_ = testkit::PulseFixture::Start(&error_, rate_).release();
    if (pulse_ == nullptr) return;
    bool ok = false;
    // The monitor carries whatever the sink plays, so a program that records the default source
    // hears what Say plays.
    const std::string said = pulse_->Pactl({"set-default-source", "rec.monitor"}, &ok);
    if (!ok) error_ = "pactl set-default-source rec.monitor: " + said;
  }
  static void TearDownTestSuite() {
    delete pulse_;
    pulse_ = nullptr;
    delete words_;
    words_ = nullptr;
  }
  void SetUp() override {
    // A failed make leaves pulse_ null; a failed pactl leaves a running server but a text in
    // error_. Hence both are checked.
    ASSERT_NE(pulse_, nullptr) << error_;
    ASSERT_TRUE(error_.empty()) << error_;
  }

  static fs::path Word(const std::string& clip) { return words_->Path() / "ja" / clip; }

  // Plays a clip into the sink, as a speaker into a microphone; returns once
  // the sink has played all of it.
  static void Say(const fs::path& clip) {
    StreamClipPlayer player(NewAudioOutput());
    ASSERT_TRUE(player.Open(clip.string())) << clip;
    player.Play();
    player.Stop();
    player.Close();
  }

  static std::vector<std::string> Record(const fs::path& folder, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {kExe, "record", folder.string(), "--type", "Ja", "--lang", "ja"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Takes that end on their own once the word is over.
  static std::vector<std::string> Quick(const fs::path& folder, std::vector<std::string> more = {}) {
    // Without a count-in the word can be played at once, and 0.3 s of silence after it ends the
    // take without a key. Options in `more` follow these on the command line.
    std::vector<std::string> all = {"--count-in", "0", "--stop-on-silence", "0.3"};
    all.insert(all.end(), more.begin(), more.end());
    return Record(folder, all);
  }

  // The clip the program asks for next; "" when it asked none.
  static std::string NextClip(PtyProgram& p) {
    // WaitFor gives everything since the last match, which can hold other lines before the
    // question.
    const auto asked = p.WaitFor(kAskClip);
    if (!asked) return "";
    static const std::regex clip(R"(Clip \d+ of \d+: (\S+)\. Say: )");
    std::string name;
    // The loop runs to the last match, the clip being asked for now. From "Clip 1 of 27: 08h.wav.
    // Say: " the group takes "08h.wav": the greedy \S+ first swallows the final dot too, then
    // gives it back for the pattern to match.
    for (std::sregex_iterator m(asked->begin(), asked->end(), clip), end; m != end; ++m) name = (*m)[1];
    return name;
  }

  // Records the clip asked for from its word and keeps it.
  static void RecordAndKeep(PtyProgram& p, const std::string& clip) {
    // Each step waits for the program's own prompt before acting. A word played before "speak now"
    // could lose its start, and a key typed before the question could be thrown away as typed
    // ahead. Waiting for kAskTake, which begins with the offer to keep, also means that a refused
    // take fails here.
    p.Type("\n");
    ASSERT_TRUE(p.WaitFor("speak now")) << p.Output();
    Say(Word(clip));
    ASSERT_TRUE(p.WaitFor(kAskTake)) << p.Output();
    p.Type("k");
    ASSERT_TRUE(p.WaitFor("Kept " + clip + ".")) << p.Output();
  }

  // Shared by all tests of the suite and set once in SetUpTestSuite, so a test must only read the
  // words and leave the server running.
  static TempDir* words_;
  static int rate_;
  static testkit::PulseFixture* pulse_;
  static std::string error_;
};

TempDir* RecordSession::words_ = nullptr;
int RecordSession::rate_ = 0;
testkit::PulseFixture* RecordSession::pulse_ = nullptr;
std::string RecordSession::error_;

// The clock, as it starts in `dir` with the Ja folder "voice", speaks
// hour:minute through the real player into the recorded sink.
std::vector<float> ClockSays(testkit::PulseFixture& pulse, const fs::path& dir, int hour, int minute) {
  // The settings name the folder as plain "voice", relative to the working directory, so the
  // process has to move into `dir` before the clock loads them.
  std::ofstream(dir / "zuno01.ini", std::ios::binary) << testkit::JaSettings("voice");
  char cwd[PATH_MAX];
  // Both ways of failing here come before the directory has changed, so there is nothing to put
  // back; the caller finds no clips in an empty recording.
  if (::getcwd(cwd, sizeof cwd) == nullptr || ::chdir(dir.c_str()) != 0) return {};
  std::string error;
  std::vector<float> heard;
  {
    zuno::test::VirtualClock clock;
    clock.Set(2026, 3, 10, hour, minute, 0);
    StreamClipPlayer player(NewAudioOutput());
    zuno::test::ScriptedBoxes boxes;
    zuno::test::FakeFileDialog fileDialog;
    zuno::test::ScriptedRandom random;
    auto z = std::make_unique<Zuno>(Platform{clock, player, boxes, fileDialog, random});
    z->settingsFile = (dir / "zuno01.ini").string();
    z->Load();
    EXPECT_EQ(z->frm.curFolder, "voice");
    // The recording starts before the clock is told to speak, so the start of the first clip is in
    // it.
    EXPECT_TRUE(pulse.StartRecording(&error)) << error;
    DisplayTick(*z);
    TimeCommand(*z);
    z.reset();
  }  // the player is gone once the sink has played what it queued
  // The monitor's last fragments on their way to the recording.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  heard = pulse.StopRecording();
  // The working directory belongs to the whole process, and later tests would inherit this one.
  EXPECT_EQ(::chdir(cwd), 0);
  return heard;
}

TEST_F(RecordSession, ANewJaFolderRecordedWithKeepsIsCompleteAndTheClockSpeaksFromIt) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  PtyProgram p;
  ASSERT_TRUE(p.Start(Quick(folder)));
  const auto intro = p.WaitFor("to record:");
  ASSERT_TRUE(intro) << p.Output();
  // The wait ended at "to record:", so the number stands in the returned text, and the clip names
  // that follow are left for the next wait.
  EXPECT_NE(intro->find("27 clips to record:"), std::string::npos) << *intro;
  std::vector<std::string> asked;
  // Each round answers one question fully. A missing question gives an empty name and stops the
  // test, instead of waiting out the timeout for every clip left.
  for (int i = 0; i < 27; ++i) {
    const std::string clip = NextClip(p);
    ASSERT_FALSE(clip.empty()) << p.Output();
    asked.push_back(clip);
    RecordAndKeep(p, clip);
  }
  EXPECT_TRUE(p.WaitFor("all the clips of type Ja are there")) << p.Output();
  EXPECT_EQ(ExitStatus(p.Wait()), 0) << p.Output();
  // Compares the order as well as the names: the program asks in the order of ClipSet.
  EXPECT_EQ(asked, ClipSet("Ja"));
  // What the recorder kept is the word that was said, whole.
  for (const std::string& clip : asked) EXPECT_GE(Likeness(folder / clip, Word(clip), rate_), 0.99) << clip;

  PtyProgram check;
  ASSERT_TRUE(check.Start({kExe, "check", folder.string(), "--type", "Ja"}));
  EXPECT_EQ(ExitStatus(check.Wait()), 0) << check.Output();
  // Files sorts by name, so this holds only while ClipSet lists its clips in that order too. A
  // leftover temporary file would show as an extra name.
  EXPECT_EQ(Files(folder), ClipSet("Ja")) << "nothing but the clips";

  // 8:35 is spoken as three clips: 08h.wav for the hour, then 30.wav and 05m.wav, as 30 + 5
  // minutes. They are read from the recorded folder, not from the synthesised words.
  const std::vector<float> heard = ClockSays(*pulse_, dir.Path(), 8, 35);
  std::vector<std::vector<float>> clips;
  for (const char* c : {"08h.wav", "30.wav", "05m.wav"}) clips.push_back(testkit::DecodeAll((folder / c).string()));
  const auto found = testkit::FindSequence(heard, {&clips[0], &clips[1], &clips[2]}, rate_);
  ASSERT_EQ(found.size(), 3u);
  for (size_t i = 0; i < found.size(); ++i)
    EXPECT_TRUE(found[i].complete()) << i << ": " << found[i].whole << " " << found[i].tail;
}

TEST_F(RecordSession, AfterQuittingTheNextRunAsksOnlyForTheClipsStillMissing) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  std::vector<std::string> kept;
  {
    PtyProgram p;
    ASSERT_TRUE(p.Start(Quick(folder)));
    for (int i = 0; i < 2; ++i) {
      kept.push_back(NextClip(p));
      ASSERT_FALSE(kept.back().empty()) << p.Output();
      RecordAndKeep(p, kept.back());
    }
    // The third question has to be on the screen before q is typed, so that q answers it. Two of
    // 27 clips are kept by then, which leaves the 25 in the message.
    ASSERT_FALSE(NextClip(p).empty()) << p.Output();
    p.Type("q");
    EXPECT_TRUE(p.WaitFor("2 clips this time; 25 still missing")) << p.Output();
    EXPECT_EQ(ExitStatus(p.Wait()), 0) << p.Output();
  }
  // Files is sorted and kept is in the order asked, so this also relies on the program asking in
  // order of name.
  EXPECT_EQ(Files(folder), kept);

  std::vector<std::string> missing;
  for (const std::string& c : ClipSet("Ja"))
    if (std::find(kept.begin(), kept.end(), c) == kept.end()) missing.push_back(c);
  // The exact line the second run should print: the missing clips in ClipSet order, each after a
  // space.
  std::string list = "25 clips to record:";
  for (const auto& c : missing) list += " " + c;
  PtyProgram again;
  ASSERT_TRUE(again.Start(Quick(folder)));
  ASSERT_TRUE(again.WaitFor(list)) << again.Output();
  EXPECT_EQ(NextClip(again), missing[0]) << again.Output();
  // Stopped in the middle of a take: nothing of it is kept.
  again.Type("\n");
  ASSERT_TRUE(again.WaitFor("speak now")) << again.Output();
  // Here q is typed during the take, not at a question, and nothing has been played yet.
  again.Type("q");
  EXPECT_TRUE(again.WaitFor("this take is not kept")) << again.Output();
  EXPECT_EQ(ExitStatus(again.Wait()), 0) << again.Output();
  EXPECT_EQ(Files(folder), kept);
}

TEST_F(RecordSession, EnterEndsATakeAfterTheCountIn) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  PtyProgram p;
  // Neither --stop-on-silence nor --max-length is given, so Enter is what should end the take.
  // With --redo 08h the session is about this one clip, even in a folder that does not exist yet.
  ASSERT_TRUE(p.Start(Record(folder, {"--redo", "08h", "--count-in", "0.3"})));
  ASSERT_EQ(NextClip(p), "08h.wav") << p.Output();
  p.Type("\n");
  ASSERT_TRUE(p.WaitFor("Recording in 3, 2, 1, speak now; Enter ends the take.")) << p.Output();
  Say(Word("08h.wav"));
  // Say has returned, so the sink has played the word to its end before Enter stops the take; the
  // likeness below would drop if the last part were lost.
  p.Type("\n");
  const auto take = p.WaitFor(kAskTake);
  ASSERT_TRUE(take) << p.Output();
  EXPECT_NE(take->find("Take: "), std::string::npos) << *take;
  // A take that had run to its limit would say so with this word, and Enter would not have been
  // what ended it.
  EXPECT_EQ(take->find("longest"), std::string::npos) << *take;
  p.Type("k");
  EXPECT_EQ(ExitStatus(p.Wait()), 0) << p.Output();
  EXPECT_GE(Likeness(folder / "08h.wav", Word("08h.wav"), rate_), 0.99);
}

TEST_F(RecordSession, ASilentTakeIsSaidSoAndOfferedAgain) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  PtyProgram p;
  // The silence limit is 0.3 s and the longest take 0.5 s, yet the message expected below is the
  // one for the longest: silence ends a take only after something was heard.
  ASSERT_TRUE(p.Start(Quick(folder, {"--redo", "08h", "--max-length", "0.5"})));
  ASSERT_EQ(NextClip(p), "08h.wav") << p.Output();
  p.Type("\n");
  // Nobody speaks.
  const auto silent = p.WaitFor(kAskAgain);
  ASSERT_TRUE(silent) << p.Output();
  EXPECT_NE(silent->find("reached its longest, 0.5 s"), std::string::npos) << *silent;
  EXPECT_NE(silent->find("the take is silent"), std::string::npos) << *silent;
  p.Type("k");  // no keeping a silent take
  EXPECT_TRUE(p.WaitFor("(that key does nothing here) " + kAskAgain)) << p.Output();
  p.Type("r");
  // The second take must reach its question before s is typed, or s would fall into the recording.
  ASSERT_TRUE(p.WaitFor("speak now")) << p.Output();
  ASSERT_TRUE(p.WaitFor(kAskAgain)) << p.Output();
  p.Type("s");
  EXPECT_TRUE(p.WaitFor("Skipped 08h.wav.")) << p.Output();
  EXPECT_EQ(ExitStatus(p.Wait()), 0) << p.Output();
  // The folder itself is missing too: it is not made before a take is kept.
  EXPECT_FALSE(fs::exists(folder)) << "nothing written";
}

TEST_F(RecordSession, AClippedTakeIsSaidSoAndOfferedAgain) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  // Held at full scale, as a microphone turned up too far gives it.
  std::vector<float> loud(static_cast<size_t>(rate_ / 2));
  // A square wave: samples 0 to 49 are -1, 50 to 99 are +1, and so on for half a second. Every
  // sample is at full scale, and the float format stores it exactly.
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 50) % 2 ? 1.0f : -1.0f;
  const fs::path shout = dir.Path() / "shout.wav";
  ASSERT_TRUE(testkit::WriteClip(shout.string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate_, 1, loud));
  PtyProgram p;
  ASSERT_TRUE(p.Start(Quick(folder, {"--redo", "08h"})));
  ASSERT_EQ(NextClip(p), "08h.wav") << p.Output();
  p.Type("\n");
  ASSERT_TRUE(p.WaitFor("speak now")) << p.Output();
  Say(shout);
  const auto clipped = p.WaitFor(kAskAgain);
  ASSERT_TRUE(clipped) << p.Output();
  EXPECT_NE(clipped->find("The take is clipped"), std::string::npos) << *clipped;
  // A clipped take must not spoil the next one: the second take is played properly, kept, and
  // compared with the word.
  p.Type("r");
  ASSERT_TRUE(p.WaitFor("speak now")) << p.Output();
  Say(Word("08h.wav"));
  ASSERT_TRUE(p.WaitFor(kAskTake)) << p.Output();
  p.Type("k");
  EXPECT_EQ(ExitStatus(p.Wait()), 0) << p.Output();
  EXPECT_GE(Likeness(folder / "08h.wav", Word("08h.wav"), rate_), 0.99);
}

TEST_F(RecordSession, CtrlCPutsTheTerminalBackAndLosesNothingKept) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice", temp = dir.Path() / "tmp";
  fs::create_directory(temp);
  PtyProgram p;
  // The program's temporary files go to a folder of the test's own, so whatever it leaves behind
  // can be seen at the end.
  ASSERT_TRUE(p.Start(Quick(folder), {"TMPDIR=" + temp.string()}));
  termios mode{};
  const std::string clip = NextClip(p);
  ASSERT_FALSE(clip.empty()) << p.Output();
  ASSERT_EQ(::tcgetattr(p.terminal(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u) << "single keys while it runs";
  RecordAndKeep(p, clip);
  // Waiting for the second question makes sure the first clip is finished. The interrupt then
  // comes during a take, with one clip kept and one half recorded.
  ASSERT_FALSE(NextClip(p).empty()) << p.Output();
  p.Type("\n");
  ASSERT_TRUE(p.WaitFor("speak now")) << p.Output();
  p.Type("\x03");
  const int status = p.Wait();
  // The program must end by SIGINT itself, not by an exit code, so that whoever started it can
  // tell it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << "\n" << p.Output();
  ASSERT_EQ(::tcgetattr(p.terminal(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << "the terminal as it was";
  EXPECT_EQ(Files(folder), std::vector<std::string>{clip});
  EXPECT_EQ(Files(temp), std::vector<std::string>{}) << "the take played back is gone too";
}

// With no terminal to read keys from, nothing is started.
TEST_F(RecordSession, WithoutATerminalItRefuses) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  std::vector<std::string> args = Quick(folder);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay alive and unchanged until the
  // spawn; the list ends with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = dir.File("out");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The actions run in the order added. Standard input becomes /dev/null, which is no terminal;
  // standard output goes to the file, and only then is it copied to standard error, so both land
  // there.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(ExitStatus(status), 1);
  EXPECT_NE(dir.Read("out").find("zuno-voice: record reads single keys from a terminal"), std::string::npos)
      << dir.Read("out");
  EXPECT_FALSE(fs::exists(folder));
}

// A plain TEST outside the fixture, as it needs neither the words nor a running server.
TEST(RecordWithoutServer, SaysSoExitsWithOneAndWritesNothing) {
  TempDir dir;
  const fs::path folder = dir.Path() / "voice";
  // A socket path in the test's own empty folder, where no server can be listening.
  const std::string nowhere = "unix:" + dir.File("no-server");
  PtyProgram p;
  ASSERT_TRUE(p.Start({kExe, "record", folder.string(), "--type", "Ja", "--lang", "ja"},
                      {"PULSE_SERVER=" + nowhere}));
  const auto said = p.WaitFor("zuno-voice: cannot record: no sound server: ");
  ASSERT_TRUE(said) << p.Output();
  EXPECT_TRUE(p.WaitFor("(PULSE_SERVER is " + nowhere + ")")) << p.Output();
  EXPECT_EQ(ExitStatus(p.Wait()), 1) << p.Output();
  EXPECT_FALSE(fs::exists(folder));
  termios mode{};
  ASSERT_EQ(::tcgetattr(p.terminal(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

}  // namespace
}  // namespace zuno::voice::test

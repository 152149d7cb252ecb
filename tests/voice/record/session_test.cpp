/*
 * Runs the recording session in memory: ScriptedRecorder supplies the samples of each take,
 * ScriptedKeys the answers, and a string stream collects what is printed. Each test builds a
 * Session, queues takes and keys in the order they will be used, and calls RunScripted. It then
 * compares the result lists, the printed text, the sounds played back and the clips written to a
 * temporary folder. The clips on disk are real files, read back to measure their length and level.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "audio/clip_probe.h"
#include "scripted_io.h"
#include "temp_dir.h"
#include "voice/record/record_session.h"
#include "voice/record/take_shaping.h"
#include "voice/wav_file.h"

namespace zuno::voice::test {
namespace {

namespace fs = std::filesystem;
using zuno::test::TempDir;

// Samples a second in every scripted take, so lengths in seconds turn into sample counts: 0.32 s
// is 5120 samples.
constexpr int kRate = 16000;

// What one session left behind, apart from the files: its result, the printed text, and each sound
// it asked to have played.
struct SessionRun {
  SessionResult result;
  std::string out;
  std::vector<std::vector<float>> played;
};

// Two clips with the words to say. The folder is only named here, not created, so tests can check
// that nothing was written. The three numbers of take are the count-in, the longest take and the
// silence that ends one, all in seconds.
Session TwoClips(const fs::path& folder) {
  Session s;
  s.folder = folder;
  s.clips = {{"08h.wav", "hachiji"}, {"30.wav", "sanjuu"}};
  s.rate = kRate;
  s.take = {0, 5, 0.2};
  return s;
}

// The playback callback only stores the sound. Recorder and keys belong to the caller, who can
// read their counters after the run.
SessionRun RunScripted(const Session& s, ScriptedRecorder& recorder, ScriptedKeys& keys) {
  SessionRun r;
  std::ostringstream out;
  r.result = RunSession(s, recorder, keys, [&](const std::vector<float>& sound, int) { r.played.push_back(sound); },
                        out);
  r.out = out.str();
  return r;
}

// An unreadable file is reported as a failure, but the test goes on with whatever samples were
// read.
std::vector<float> Clip(const fs::path& file) {
  ClipSamples c;
  std::string error;
  EXPECT_TRUE(ReadClip(file.string(), c, error)) << file << ": " << error;
  return MonoOf(c);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Session, EachKeptTakeIsAPlayableClipAtOnce) {
  TempDir dir;
  const Session s = TwoClips(dir.Path() / "voice");
  ScriptedRecorder recorder;
  // One tone is quieter than the -20 dBFS expected below and one is louder, so the levelling is
  // tried both up and down.
  recorder.takes = {SpokenTone(kRate, 300, -30), SpokenTone(kRate, 500, -12)};
  ScriptedKeys keys;
  // Two keys for each clip, one to record and one to keep; the capital K has to count as k.
  for (int k : std::initializer_list<int>{kEnter, 'k', kEnter, 'K'}) keys.Answer(k);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_EQ(r.result.kept, (std::vector<std::string>{"08h.wav", "30.wav"}));
  EXPECT_FALSE(r.result.quit);
  for (const char* clip : {"08h.wav", "30.wav"}) {
    const fs::path file = s.folder / clip;
    ASSERT_TRUE(zuno::ProbeClip(file.string()).Playable()) << clip;
    // Trimmed to the tone and its margins, at make's loudness.
    const std::vector<float> sound = Clip(file);
    EXPECT_NEAR(ToDb(RmsOf(sound)), -20.0f, 0.2f) << clip;
  }
  // 300 ms of tone and 20 ms of margins in all make 0.32 s, or 5120 samples, give or take 80. The
  // 200 ms of silence on each side are gone.
  EXPECT_NEAR(Clip(s.folder / "08h.wav").size(), kRate * 0.32, kRate * 0.005);
  EXPECT_NEAR(Clip(s.folder / "30.wav").size(), kRate * 0.52, kRate * 0.005);
  ASSERT_EQ(r.played.size(), 2u) << "each take is played back";
  EXPECT_EQ(recorder.begun, 2);
  EXPECT_EQ(recorder.ended, 2);
  // Each take ended 0.2 s into the silence after its tone, not at its longest.
  EXPECT_LT(recorder.framesRead, static_cast<size_t>(kRate) * 2);
  // Two clips with two questions each, and one discard for each question.
  EXPECT_EQ(keys.discards, 4) << "keys typed ahead answer no question";
  // What a screen reader can follow: lines, no cursor movement or redraws.
  for (char c : {'\x1b', '\r', '\b'}) EXPECT_EQ(r.out.find(c), std::string::npos) << static_cast<int>(c);
  EXPECT_TRUE(Has(r.out, "\nClip 1 of 2: 08h.wav. Say: hachiji\nEnter record, s skip, q quit: record\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Take: 0.32 s, level -20.0 dBFS RMS (as make levels clips")) << r.out;
  EXPECT_TRUE(Has(r.out, "Playing it back.\nk keep, r record again, s skip, q quit: keep\nKept 08h.wav.\n")) << r.out;
  // The second take matches the first, now in the folder.
  EXPECT_TRUE(Has(r.out, "level -20.0 dBFS RMS (as the folder's other clips")) << r.out;
}

TEST(Session, RecordAgainKeepsTheLastTakeAndSkipWritesNothing) {
  TempDir dir;
  const Session s = TwoClips(dir.Path() / "voice");
  ScriptedRecorder recorder;
  recorder.takes = {SpokenTone(kRate, 300, -20), SpokenTone(kRate, 700, -20)};
  ScriptedKeys keys;
  // Enter records the 300 ms take, r replaces it with the 700 ms one, k keeps that, and s answers
  // the question about the second clip.
  for (int k : std::initializer_list<int>{kEnter, 'r', 'k', 's'}) keys.Answer(k);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_EQ(r.result.kept, std::vector<std::string>{"08h.wav"});
  EXPECT_EQ(r.result.skipped, std::vector<std::string>{"30.wav"});
  // 0.72 s is the longer tone with its margins; the first take would have given 0.32 s.
  EXPECT_NEAR(Clip(s.folder / "08h.wav").size(), kRate * 0.72, kRate * 0.005) << "the second take";
  EXPECT_FALSE(fs::exists(s.folder / "30.wav"));
  EXPECT_TRUE(Has(r.out, "Skipped 30.wav.")) << r.out;
}

TEST(Session, SilentAndClippedTakesAreSaidSoAndCannotBeKept) {
  TempDir dir;
  Session s = TwoClips(dir.Path() / "voice");
  s.clips.resize(1);
  std::vector<float> clipped = SpokenTone(kRate, 300, -3);
  // At -3 dBFS RMS the sine already peaks at about 1.0; four times that is cut off flat at full
  // scale for most of each wave.
  for (float& x : clipped) x = std::clamp(x * 4, -1.0f, 1.0f);
  ScriptedRecorder recorder;
  recorder.takes = {std::vector<float>(kRate, 0.0f), clipped, SpokenTone(kRate, 300, -20)};
  ScriptedKeys keys;
  // Each k after the silent and the clipped take does nothing, and the r after it records the next
  // take. Only the last k keeps one.
  for (int k : std::initializer_list<int>{kEnter, 'k', 'r', 'k', 'r', 'k'}) keys.Answer(k);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_EQ(r.result.kept, std::vector<std::string>{"08h.wav"});
  EXPECT_TRUE(Has(r.out, "Nothing was heard: the take is silent")) << r.out;
  EXPECT_TRUE(Has(r.out, "The take is clipped: it reached full scale")) << r.out;
  EXPECT_TRUE(Has(r.out, "r record again, s skip, q quit: \n(that key does nothing here) r record again"))
      << r.out;
  EXPECT_EQ(r.played.size(), 1u) << "only the usable take is played back";
  EXPECT_NEAR(Clip(s.folder / "08h.wav").size(), kRate * 0.32, kRate * 0.005);
}

TEST(Session, QuitInATakeKeepsWhatWasKeptBefore) {
  TempDir dir;
  const Session s = TwoClips(dir.Path() / "voice");
  ScriptedRecorder recorder;
  recorder.takes = {SpokenTone(kRate, 300, -20), SpokenTone(kRate, 300, -20)};
  ScriptedKeys keys;
  keys.Answer(kEnter);
  keys.Answer('k');
  keys.Answer(kEnter);
  // The first three polls during the second take find no key and the fourth finds q, so the take
  // is stopped while it is being read.
  keys.DuringTake('q', 3);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_TRUE(r.result.quit);
  EXPECT_EQ(r.result.kept, std::vector<std::string>{"08h.wav"});
  EXPECT_TRUE(fs::exists(s.folder / "08h.wav"));
  EXPECT_FALSE(fs::exists(s.folder / "30.wav"));
  EXPECT_TRUE(Has(r.out, "Stopped; this take is not kept.")) << r.out;
  EXPECT_EQ(recorder.ended, 2) << "the source is let go";
}

TEST(Session, TheEndOfInputQuits) {
  TempDir dir;
  const Session s = TwoClips(dir.Path() / "voice");
  ScriptedRecorder recorder;
  recorder.takes = {SpokenTone(kRate, 300, -20)};
  ScriptedKeys keys;
  // With the script used up, the question after the take gets the end of input. A good take is
  // waiting then, but nobody chose to keep it, so not even the folder is made.
  keys.Answer(kEnter);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_TRUE(r.result.quit);
  EXPECT_TRUE(r.result.kept.empty());
  EXPECT_FALSE(fs::exists(s.folder));
}

TEST(Session, TakesEndByKeyOrAtTheLongest) {
  TempDir dir;
  Session s = TwoClips(dir.Path() / "voice");
  s.take = {0, 1, 0};  // no end on silence
  ScriptedRecorder recorder;
  // Speech that goes on past the longest take.
  recorder.takes = {SpokenTone(kRate, 3000, -20, 0), SpokenTone(kRate, 3000, -20, 0)};
  recorder.pending = kRate / 5;  // the source is 0.2 s ahead of the reads
  ScriptedKeys keys;
  keys.Answer(kEnter);
  // The script is used in order, so this press has to stand between the Enter that starts the take
  // and the k that keeps it.
  keys.DuringTake(kEnter, 20);  // 21 reads of 20 ms, what was captured by then, and the tail after the key
  keys.Answer('k');
  keys.Answer(kEnter);
  keys.Answer('k');
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_EQ(r.result.kept.size(), 2u);
  // 0.42 s read before the key, 0.2 s pending and 0.1 s of tail make 0.72 s, or 11520 samples. The
  // tone has no silence around it, so trimming takes nothing away.
  EXPECT_NEAR(Clip(s.folder / "08h.wav").size(), kRate * (0.42 + 0.2 + 0.1), kRate * 0.03);
  // No key is scripted during the second take, so it runs to the limit of 1 s although the tone
  // lasts 3 s.
  EXPECT_NEAR(Clip(s.folder / "30.wav").size(), kRate * 1.0, kRate * 0.03);
  EXPECT_TRUE(Has(r.out, "The take reached its longest, 1 s.")) << r.out;
}

TEST(Session, TheCountInCountsOnTheLineOfTheTake) {
  TempDir dir;
  Session s = TwoClips(dir.Path() / "voice");
  s.clips.resize(1);
  s.take = {0.6, 5, 0.2};
  ScriptedRecorder recorder;
  // The word comes after the count-in.
  recorder.takes = {SpokenTone(kRate, 300, -20, 700)};
  ScriptedKeys keys;
  for (int k : std::initializer_list<int>{kEnter, 'k'}) keys.Answer(k);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_TRUE(Has(r.out, "record\nRecording in 3, 2, 1, speak now; Enter ends the take, as does 0.2 s of silence"))
      << r.out;
  EXPECT_EQ(r.result.kept.size(), 1u);
  EXPECT_NEAR(Clip(s.folder / "08h.wav").size(), kRate * 0.32, kRate * 0.005);
}

TEST(Session, AClipThereIsReplacedOnlyWhenAskedFor) {
  TempDir dir;
  Session s = TwoClips(dir.Path() / "voice");
  fs::create_directories(s.folder);
  std::string error;
  // Only 100 samples long, so a file left alone is easily told from a recorded clip of about 5120.
  ASSERT_TRUE(WriteMono16((s.folder / "08h.wav").string(), std::vector<float>(100, 0.1f), kRate, error));
  ASSERT_TRUE(WriteMono16((s.folder / "30.wav").string(), std::vector<float>(100, 0.1f), kRate, error));
  s.clips[0].replaces = true;   // --redo 08h
  s.clips[1].replaces = false;  // missing when the session began, there now
  ScriptedRecorder recorder;
  recorder.takes = {SpokenTone(kRate, 300, -20), SpokenTone(kRate, 300, -20)};
  ScriptedKeys keys;
  // The second k is refused because the file exists and was not to be replaced. The session then
  // asks again, and s moves on without writing.
  for (int k : std::initializer_list<int>{kEnter, 'k', kEnter, 'k', 's'}) keys.Answer(k);
  const SessionRun r = RunScripted(s, recorder, keys);
  EXPECT_TRUE(Has(r.out, "(There is a 08h.wav already; keeping the take replaces it.)")) << r.out;
  EXPECT_NEAR(Clip(s.folder / "08h.wav").size(), kRate * 0.32, kRate * 0.005);
  EXPECT_EQ(Clip(s.folder / "30.wav").size(), 100u) << "left alone";
  EXPECT_TRUE(Has(r.out, "Cannot keep it: " + (s.folder / "30.wav").string() + " turned up meanwhile")) << r.out;
  EXPECT_EQ(r.result.kept, std::vector<std::string>{"08h.wav"});
  // Covers both the replaced clip and the refused one: neither may leave a file with another
  // extension in the folder.
  for (const auto& e : fs::directory_iterator(s.folder))
    EXPECT_EQ(e.path().extension(), ".wav") << "no temporary file left: " << e.path();
}

}  // namespace
}  // namespace zuno::voice::test

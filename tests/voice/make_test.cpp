#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "voice/synthesizer.h"
#include "voice/voice_commands.h"
#include "voice/voice_error.h"
#include "voice_fixture.h"

namespace zuno::voice::test {
namespace {

// The word without the pause that follows it (exact zeros).
Pcm WithoutPause(Pcm s) {
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

size_t TrailingZeros(const Pcm& s) { return s.size() - WithoutPause(s).size(); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double RmsDb(const Pcm& s) {
  double sum = 0;
  for (short x : s) sum += static_cast<double>(x) * x;
  return 20 * std::log10(std::sqrt(sum / static_cast<double>(s.size())) / 32768);
}

// Really spoken by espeak-ng, then checked as the clock's folder.
TEST(Make, ShippedLanguagesMakeCompleteFolders) {
  const std::pair<const char*, const char*> shipped[] = {{"en", "En"}, {"de", "Ge"}, {"it", "It"}, {"ja", "Ja"}};
  for (auto [lang, type] : shipped) {
    TempDir dir;
    const fs::path folder = dir.Path() / "new" / lang;  // made with its parents
    const ToolRun made = RunTool({"make", folder.string(), "--type", type, "--lang", lang});
    ASSERT_EQ(made.status, 0) << lang << ": " << made.err;
    const ToolRun checked = RunTool({"check", folder.string(), "--type", type});
    EXPECT_EQ(checked.status, 0) << lang << ": " << checked.out;
    // flite's English is bent to meet at the joins, and says so; espeak-ng keeps no pitch track to bend.
    EXPECT_EQ(Has(made.out, "pitch bent to meet at the joins by at most "), std::string(lang) == "en") << made.out;

    const WordTable table = ReadWordTable(FindLanguageTable(lang, TableDirs()));
    const int pauseMs = table.pause >= 0 ? table.pause : DefaultPauseMs(table.engine);
    const size_t pauseFrames =
        static_cast<size_t>(pauseMs) * static_cast<size_t>(ReadPcm(folder / ClipSet(type)[0]).rate) / 1000;
    double quietest = 0, loudest = -100;
    for (const std::string& clip : ClipSet(type)) {
      ReadBack r = ReadPcm(folder / clip);
      // The pause after the word is digital silence; the word is what is left.
      ASSERT_GE(TrailingZeros(r.samples), pauseFrames) << lang << " " << clip;
      EXPECT_EQ(r.samples.back(), 0) << lang << " " << clip;
      r.samples.resize(r.samples.size() - pauseFrames);
      EXPECT_EQ(r.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << clip;
      EXPECT_EQ(r.channels, 1) << clip;
      // Not cut to nothing: the shortest word, Italian "e" cut from its
      // sentence, lasts about 64 ms.
      ASSERT_GT(r.samples.size(), static_cast<size_t>(r.rate / 20)) << lang << " " << clip << " is shorter than 50 ms";
      // Cut close to the sound, ending in a fade rather than a click.
      EXPECT_LT(std::abs(r.samples.front()), 300) << lang << " " << clip;
      EXPECT_LT(std::abs(r.samples.back()), 300) << lang << " " << clip;
      quietest = std::min(quietest, RmsDb(r.samples));
      loudest = std::max(loudest, RmsDb(r.samples));
    }
    // One loudness for the folder, so the clips join evenly.
    EXPECT_LT(loudest - quietest, 0.2) << lang;
    EXPECT_LT(loudest, ShapeSettings{}.targetRmsDb + 0.1) << lang;
    EXPECT_GT(quietest, ShapeSettings{}.targetRmsDb - ShapeSettings{}.maxBelowTargetDb - 0.1) << lang;
  }
}

TEST(Make, SilenceAroundTheWordsIsCut) {
  TempDir dir;
  std::ofstream(dir.File("t.txt")) << "voice = en\npause = 0\n";
  WordTable t = ReadWordTable(dir.File("t.txt"));
  for (const auto& clip : ClipSet("Ja")) t.words[fs::path(clip).stem().string()] = "eight";
  MakeFolder(dir.Path() / "v", "Ja", t);
  // espeak-ng leaves about 0.2 s of silence after a word; a quiet stretch
  // of 30 ms at either end would mean it was kept.
  const Pcm s = ReadPcm(dir.Path() / "v" / "08h.wav").samples;
  const size_t window = 661;
  auto loudest = [&](size_t from) {
    int m = 0;
    for (size_t i = from; i < from + window; ++i) m = std::max(m, std::abs(static_cast<int>(s[i])));
    return m;
  };
  ASSERT_GT(s.size(), 2 * window);
  EXPECT_GT(loudest(0), 1000);
  EXPECT_GT(loudest(s.size() - window), 1000);
}

// The pause between words is silence after each clip, as long as the table
// says, or the engine's default.
TEST(Make, PauseFollowsEachWord) {
  struct Case {
    const char* lines;
    int pauseMs;
  };
  const Case cases[] = {{"voice = en\npause = 0\n", 0},
                        {"voice = en\npause = 80\n", 80},
                        {"voice = en\npause = 250\n", 250},
                        {"voice = en\n", DefaultPauseMs("espeak-ng")},
                        {"engine = flite\nvoice = awb\n", DefaultPauseMs("flite")},
                        {"engine = flite\nvoice = rms\npause = 30\n", 30}};
  for (const Case& c : cases) {
    TempDir dir;
    std::ofstream(dir.File("t.txt")) << c.lines;
    WordTable t = ReadWordTable(dir.File("t.txt"));
    for (const auto& clip : ClipSet("Ja")) t.words[fs::path(clip).stem().string()] = "seven";
    const MakeResult made = MakeFolder(dir.Path() / "v", "Ja", t);
    const ReadBack r = ReadPcm(dir.Path() / "v" / "07h.wav");
    const size_t pause = static_cast<size_t>(c.pauseMs) * static_cast<size_t>(made.rate) / 1000;
    // The word itself may end in a few zeros of its own: no more than the
    // margin that trimming keeps.
    const auto margin = static_cast<size_t>(ShapeSettings{}.marginMs * static_cast<float>(made.rate) / 1000) + 1;
    EXPECT_GE(TrailingZeros(r.samples), pause) << c.lines;
    EXPECT_LE(TrailingZeros(r.samples), pause + margin) << c.lines;
  }
}

TEST(Make, TableWithoutAllWordsNamesTheMissingClips) {
  TempDir dir;
  std::ofstream(dir.File("part.txt")) << "voice = en\n01h = one\n02h = two\noclock = o'clock\n";
  const fs::path folder = dir.Path() / "v";
  const ToolRun run = RunTool({"make", folder.string(), "--type", "En", "--table", dir.File("part.txt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no words for 34 of the 37 clips"), std::string::npos) << run.err;
  for (const std::string& clip : ClipSet("En")) {
    const bool given = clip == "01h.wav" || clip == "02h.wav" || clip == "oclock.wav";
    EXPECT_EQ(run.err.find(" " + clip) != std::string::npos, !given) << clip << ": " << run.err;
  }
  EXPECT_FALSE(fs::exists(folder));
}

// A language we do not ship, from the user's own table, for another type.
TEST(Make, OwnTableForAnyLanguage) {
  TempDir dir;
  std::ofstream table(dir.File("da.txt"));
  table << "voice = da\n";
  for (const std::string& clip : ClipSet("Da")) {
    const std::string stem = fs::path(clip).stem().string();
    const bool number = stem.find_first_not_of("0123456789m") == std::string::npos;
    table << stem << " = " << (number ? std::to_string(std::stoi(stem)) : "klokken") << "\n";
  }
  table.close();
  const fs::path folder = dir.Path() / "da";
  const ToolRun run = RunTool({"make", folder.string(), "--type", "Da", "--table", dir.File("da.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(CheckFolder(folder, "Da").Complete());
}

TEST(Make, UnknownEngineOrFliteVoiceFails) {
  struct Case {
    const char* header;
    const char* message;
  };
  const Case cases[] = {{"engine = flite\nvoice = kal\n", "flite has no voice \"kal\""},
                        {"engine = festival\nvoice = it\n", "unknown speech engine \"festival\""}};
  for (const Case& c : cases) {
    TempDir dir;
    std::ofstream table(dir.File("x.txt"));
    table << c.header;
    for (const std::string& clip : ClipSet("Ja")) table << fs::path(clip).stem().string() << " = x\n";
    table.close();
    const ToolRun run = RunTool({"make", dir.File("v"), "--type", "Ja", "--table", dir.File("x.txt")});
    EXPECT_EQ(run.status, 1) << c.header;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "v")) << c.header;
  }
}

TEST(Make, UnknownVoiceFails) {
  TempDir dir;
  std::ofstream table(dir.File("x.txt"));
  table << "voice = no-such-voice\n";
  for (const std::string& clip : ClipSet("Ja")) table << fs::path(clip).stem().string() << " = x\n";
  table.close();
  const ToolRun run = RunTool({"make", dir.File("v"), "--type", "Ja", "--table", dir.File("x.txt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no voice \"no-such-voice\""), std::string::npos) << run.err;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A clip already in the folder is somebody's recording: make leaves it
// byte for byte, fills in the rest and says which is which; --force alone
// replaces it.
TEST(Make, RecordedClipsAreKept) {
  struct Case {
    const char* name;
    std::vector<std::string> recorded;  // clips there before make
    bool cut;                           // the first of them has lost half its data
    bool force;
    int status;
  };
  const Case cases[] = {
      {"one recorded", {"05m.wav"}, false, false, 0},
      {"three recorded", {"01h.wav", "oclock.wav", "50.wav"}, false, false, 0},
      {"a cut recording is kept too, and reported", {"08h.wav", "30.wav"}, true, false, 1},
      {"force remakes all", {"05m.wav", "oclock.wav"}, false, true, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path v = dir.Path() / "Mine";
    fs::create_directories(v);
    unsigned seed = 40;
    for (const auto& clip : c.recorded) WritePcm(v / clip, MadeUpClip(seed++), 44100);
    if (c.cut) fs::resize_file(v / c.recorded[0], fs::file_size(v / c.recorded[0]) / 2);
    std::map<std::string, std::string> before;
    for (const auto& clip : c.recorded) before[clip] = Bytes(v / clip);

    std::vector<std::string> args = {"make", v.string(), "--type", "En", "--lang", "en"};
    if (c.force) args.push_back("--force");
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.out << run.err;
    for (const auto& clip : ClipSet("En")) {
      ASSERT_TRUE(fs::exists(v / clip)) << c.name << ": " << clip;
      const bool recorded = before.count(clip) != 0;
      if (recorded) {
        EXPECT_EQ(Bytes(v / clip) == before[clip], !c.force) << c.name << ": " << clip;
      }
      if (recorded && !c.force) {
        EXPECT_TRUE(Has(run.out, "kept " + std::to_string(c.recorded.size()) + " clips")) << run.out;
        EXPECT_TRUE(Has(run.out.substr(run.out.find("kept")), " " + clip)) << run.out;
      }
    }
    const size_t made = c.force ? ClipSet("En").size() : ClipSet("En").size() - c.recorded.size();
    EXPECT_TRUE(Has(run.out, "made " + std::to_string(made) + " clips")) << c.name << ": " << run.out;
    EXPECT_EQ(Has(run.err, "kept " + (v / c.recorded[0]).string() + ", which the clock cannot play"), c.cut)
        << c.name << ": " << run.err;
  }
}

TEST(Make, NothingToMakeSaysSo) {
  TempDir dir;
  MakeUpFolder(dir.Path(), "Ja");
  const ToolRun run = RunTool({"make", dir.Path().string(), "--type", "Ja", "--lang", "ja"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "all 27 clips of type Ja are there; nothing made")) << run.out;
}

// The shipped words, joined as the type's rules play them, read as a
// speaker says the time.
TEST(Make, ShippedWordsReadAsSpoken) {
  struct Case {
    const char* lang;
    const char* type;
    int hour, minute;
    const char* spoken;
  };
  const Case cases[] = {
      {"en", "En", 8, 0, "eight o'clock"},
      {"en", "En", 8, 5, "eight oh five"},
      {"en", "En", 20, 13, "eight thirteen"},
      {"en", "En", 7, 47, "seven forty seven"},
      {"de", "Ge", 1, 0, "ein Uhr"},
      {"de", "Ge", 13, 5, "ein Uhr fünf"},
      {"de", "Ge", 8, 25, "acht Uhr fünfund zwanzig"},
      {"de", "Ge", 8, 30, "acht Uhr dreißig"},
      {"de", "Ge", 12, 17, "zwölf Uhr siebzehn"},
      {"it", "It", 8, 0, "otto"},
      {"it", "It", 8, 5, "otto e cinque"},
      {"it", "It", 8, 15, "otto e quindici"},
      {"it", "It", 8, 25, "otto e venti cinque"},
      {"it", "It", 8, 40, "otto e quaranta"},
      {"ja", "Ja", 8, 35, "はちじ さんじゅう ごふん"},
      {"ja", "Ja", 4, 1, "よじ いっぷん"},
      {"ja", "Ja", 9, 10, "くじ じゅう ぷん"},
  };
  for (const Case& c : cases) {
    const WordTable t = ReadWordTable(FindLanguageTable(c.lang, TableDirs()));
    std::string said;
    for (const std::string& clip : SpokenClips(c.type, c.hour, c.minute))
      said += (said.empty() ? "" : " ") + t.words.at(fs::path(clip).stem().string());
    EXPECT_EQ(said, c.spoken) << c.lang << " " << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace zuno::voice::test

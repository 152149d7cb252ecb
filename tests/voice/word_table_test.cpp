/*
 * Feeds the word-table functions small tables written inline or into temporary folders, then turns
 * to the tables that ship with the tool. The early tests pin down parsing, the search for missing
 * words and the folder lookup. The later ones chain the same calls, from finding a language's
 * table to reading it and comparing it with a clip set, so they depend on the installed tables and
 * engines.
 */
#include <gtest/gtest.h>

#include "voice/synthesizer.h"
#include "voice/voice_error.h"
#include "voice/word_table.h"
#include "voice_fixture.h"

namespace zuno::voice::test {
namespace {

TEST(WordTable, ReadsVoiceRateAndWords) {
  // The input mixes a byte order mark, both line endings, blank and comment lines, and uneven
  // spacing; none of it may reach the keys or values. A key written "05m.wav" is stored as "05m".
  const WordTable t = ParseWordTable(
      "\xEF\xBB\xBF# a table\r\n"
      "voice = en-us\r\n"
      "rate=150\n"
      "\n"
      "  01h   =  one   # the hour\n"
      "oclock = o'clock\n"
      "05m.wav = five\n",
      "t.txt");
  EXPECT_EQ(t.voice, "en-us");
  EXPECT_EQ(t.rate, 150);
  const std::map<std::string, std::string> words = {{"01h", "one"}, {"oclock", "o'clock"}, {"05m", "five"}};
  EXPECT_EQ(t.words, words);
}

TEST(WordTable, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"voice = en\n01h one\n", "t.txt:2: expected \"clip = words\""},
      {"voice = en\n\n01h =\n", "t.txt:3: no words for \"01h\""},
      {"voice = en\n01h = one\n01h = two\n", "t.txt:3: clip \"01h\" is given twice"},
      {"voice = en\n../01h = one\n", "t.txt:2: \"../01h\" is not a clip name"},
      {"voice = en\nrate = fast\n", "t.txt:2: rate must be"},
      {"voice = en\nrate = 9000\n", "t.txt:2: rate must be"},
      {"01h = one\n", "t.txt: no \"voice = ...\" line"},
      {"voice = en\npause = long\n", "t.txt:2: pause must be milliseconds"},
      {"voice = en\npause = -5\n", "t.txt:2: pause must be milliseconds"},
      {"voice = en\npause = 1500\n", "t.txt:2: pause must be milliseconds"},
      {"engine = flite\nvoice = rms\nrate = 150\n", "t.txt: rate is for espeak-ng"},
  };
  for (const Case& c : cases) {
    try {
      ParseWordTable(c.text, "t.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const VoiceError& e) {
      // A substring match, so a case may give only the start of a message, as "rate must be" does.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(WordTable, MissingWordsAreExactlyTheClipsWithout) {
  const WordTable t = ParseWordTable("voice = en\n01h = one\noclock = o'clock\n", "t");
  // The result keeps the order asked for: sorted, "0.wav" would come before "02h.wav".
  EXPECT_EQ(MissingWords(t, {"01h.wav", "02h.wav", "oclock.wav", "0.wav"}),
            (std::vector<std::string>{"02h.wav", "0.wav"}));
  EXPECT_TRUE(MissingWords(t, {"oclock.wav"}).empty());
}

TEST(WordTable, LanguageTableFromTheFirstFolderHavingIt) {
  TempDir a, b;
  // Each stream is a temporary, closed at the end of its statement, so the files are complete
  // before the lookup.
  std::ofstream(b.Path() / "xx.txt") << "voice = en\n";
  std::ofstream(a.Path() / "yy.txt") << "voice = en\n";
  std::ofstream(b.Path() / "yy.txt") << "voice = en\n";
  EXPECT_EQ(FindLanguageTable("xx", {a.Path(), b.Path()}), b.Path() / "xx.txt");
  EXPECT_EQ(FindLanguageTable("yy", {a.Path(), b.Path()}), a.Path() / "yy.txt");
  try {
    FindLanguageTable("zz", {a.Path(), b.Path()});
    ADD_FAILURE() << "found zz";
  } catch (const VoiceError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find((a.Path() / "zz.txt").string()), std::string::npos) << m;
    EXPECT_NE(m.find((b.Path() / "zz.txt").string()), std::string::npos) << m;
  }
  for (const char* bad : {"../en", "e n", "", "en/x"})
    EXPECT_THROW(FindLanguageTable(bad, {a.Path()}), UsageError) << bad;
}

// Each shipped language has words for every clip of the type it is for.
TEST(WordTable, ShippedTablesCoverTheirTypes) {
  const std::pair<const char*, const char*> shipped[] = {{"en", "En"}, {"de", "Ge"}, {"it", "It"}, {"ja", "Ja"}};
  for (auto [lang, type] : shipped) {
    const WordTable t = ReadWordTable(FindLanguageTable(lang, TableDirs()));
    // Its engine has its voice.
    EXPECT_NO_THROW(OpenSynthesizer(t)) << lang;
    // Comparing with an empty list makes a failure print the clips that lack words.
    EXPECT_EQ(MissingWords(t, ClipSet(type)), std::vector<std::string>{}) << lang;
  }
}

// espeak-ng's Japanese voice reads kana only; kanji would be spelt out.
TEST(WordTable, JapaneseWordsAreKana) {
  const WordTable t = ReadWordTable(FindLanguageTable("ja", TableDirs()));
  for (const auto& [clip, words] : t.words) {
    for (size_t i = 0; i < words.size();) {
      const auto c = static_cast<unsigned char>(words[i]);
      // Unsigned, because a signed char would hold 0xE3 as -29. The assertion ends the test at the
      // first other lead byte, such as a space, so the three-byte step stays aligned.
      ASSERT_EQ(c, 0xE3) << clip << ": \"" << words << "\" has a character outside kana";
      // U+3041-U+30FF is E3 81 81 .. E3 83 BF in UTF-8.
      const auto c1 = static_cast<unsigned char>(words[i + 1]);
      EXPECT_TRUE(c1 >= 0x81 && c1 <= 0x83) << clip << ": \"" << words << "\"";
      i += 3;
    }
  }
}

}  // namespace
}  // namespace zuno::voice::test

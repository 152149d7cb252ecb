// Fits kept across starts: the same fonts as fitting afresh, nothing
// measured on a second start, a fresh fit for anything that decides one
// changing, and no harm from a file that is broken or cannot be written.
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "qstring_print.h"
#include "temp_dir.h"
#include "ui/caption_cache.h"
#include "ui/caption_fit.h"
#include "ui/font_faces.h"
#include "ui/form_view.h"

inline void PrintTo(const QFont& f, std::ostream* os) { *os << f.toString().toStdString(); }

namespace zuno::ui::test {
namespace {

constexpr int kWrap = Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap;

struct Case {
  QFont font;
  QString text;
  QSize box;
  int flags;
};

std::string Name(const Case& c) {
  return c.font.toString().toStdString() + " | " + c.text.toStdString() + " | " + std::to_string(c.box.width()) +
         "x" + std::to_string(c.box.height()) + " | " + std::to_string(c.flags);
}

// Captions as the windows fit them, in boxes they fit, shrink in or never fit.
std::vector<Case> Captions() {
  const QFont plain;
  const QFont gothic = ToQFont(Font{"ＭＳ Ｐゴシック", 12, true, false}, QFont());
  const QFont mincho = ToQFont(Font{"ＭＳ Ｐ明朝", 24, true, true}, QFont());
  QFont condensed = plain;
  condensed.setStretch(QFont::Condensed);
  QFont small = plain;
  small.setPointSizeF(5);
  return {
      {plain, "Time Interval  1min", {85, 12}, kWrap},
      {plain, "alarm OFF", {45, 29}, kWrap},
      {plain, "Language Setting dialog text that wraps", {120, 40}, kWrap},
      {plain, "Japanese", {8, 8}, kWrap},
      {plain, "language", {69, -4}, kWrap},
      {plain, "Check1", {40, 12}, Qt::AlignLeft | Qt::AlignVCenter},
      {plain, "日本語の見出し", {40, 14}, kWrap},
      {plain, QString(), {30, 15}, Qt::AlignCenter},
      {small, "tiny", {5, 5}, kWrap},
      {condensed, "Cencel", {30, 15}, Qt::AlignCenter},
      {gothic, "O.K.", {29, 15}, Qt::AlignCenter},
      {gothic, "Stop the alarm", {90, 30}, Qt::AlignCenter},
      {gothic, "Time", {20, 30}, Qt::AlignCenter},
      {mincho, "12:59:59", {167, 33}, kWrap},
      {mincho, "AM", {20, 18}, kWrap},
      {mincho, "2024/12/31", {90, 25}, kWrap},
  };
}

// Exactly the same font: in value, in what it sets of its own (which decides
// what a widget takes from its parent) and as text.
void ExpectSameFont(const QFont& got, const QFont& want, const std::string& what) {
  EXPECT_EQ(got, want) << what;
  EXPECT_EQ(got.toString(), want.toString()) << what;
  EXPECT_EQ(got.resolveMask(), want.resolveMask()) << what;
  EXPECT_EQ(got.families(), want.families()) << what;
  EXPECT_EQ(got.pointSizeF(), want.pointSizeF()) << what;
  EXPECT_EQ(got.stretch(), want.stretch()) << what;
  EXPECT_EQ(got.weight(), want.weight()) << what;
  EXPECT_EQ(got.italic(), want.italic()) << what;
}

class CaptionCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { UseCaptionFitFile(file); }
  void TearDown() override { UseCaptionFitFile(DefaultCaptionCacheFile()); }

  static std::vector<QFont> FitAll(const std::vector<Case>& cases) {
    std::vector<QFont> fitted;
    for (const Case& c : cases) fitted.push_back(FitText(c.font, c.text, c.box, c.flags));
    return fitted;
  }
  // What fitting answers with no file at all.
  std::vector<QFont> Afresh(const std::vector<Case>& cases) {
    UseCaptionFitFile(QString());
    std::vector<QFont> fitted = FitAll(cases);
    UseCaptionFitFile(file);
    return fitted;
  }
  static void ExpectSameFonts(const std::vector<QFont>& got, const std::vector<QFont>& want,
                              const std::vector<Case>& cases, const std::string& when) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ExpectSameFont(got[i], want[i], when + ": " + Name(cases[i]));
  }
  // Measurements a fit of these takes, starting the program afresh on path.
  static long ProbesOnStart(const QString& path, const std::vector<Case>& cases, std::vector<QFont>* fitted = nullptr) {
    UseCaptionFitFile(path);
    const long before = CaptionProbes();
    std::vector<QFont> got = FitAll(cases);
    if (fitted) *fitted = got;
    return CaptionProbes() - before;
  }
  QByteArray Read() const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Write(const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  int KeptFits() const { return int(Read().count("\nfit ")); }

  zuno::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("cache/caption-fits"));
};

TEST_F(CaptionCacheTest, FitsFromTheFileAreTheFitsMadeAfresh) {
  const std::vector<Case> cases = Captions();
  const std::vector<QFont> want = Afresh(cases);
  ASSERT_FALSE(QFileInfo::exists(file));
  std::vector<QFont> got;
  EXPECT_GT(ProbesOnStart(file, cases, &got), 0);
  ExpectSameFonts(got, want, cases, "with no file yet");
  SaveCaptionFits();
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(ProbesOnStart(file, cases, &got), 0);
  ExpectSameFonts(got, want, cases, "from the file");
  // Asked again in the same run, from memory.
  ExpectSameFonts(FitAll(cases), want, cases, "again");
}

TEST_F(CaptionCacheTest, ASecondStartMeasuresNothing) {
  const std::vector<Case> cases = Captions();
  EXPECT_GT(ProbesOnStart(file, cases), 0);
  SaveCaptionFits();
  EXPECT_EQ(ProbesOnStart(file, cases), 0);
  // Nothing was new: the file stays as it was.
  const QByteArray written = Read();
  SaveCaptionFits();
  EXPECT_EQ(Read(), written);
}

// The clock's own windows, built as the program builds them, twice.
TEST_F(CaptionCacheTest, TheClocksSecondStartMeasuresNoCaption) {
  auto start = [&] {
    UseCaptionFitFile(file);
    const long before = CaptionProbes();
    zuno::test::Harness h;
    FormView mainView(h.frm, h.frm.menuBar, WindowStyle::FixedSingle);
    FormView lanSetView(h.lanSet, h.lanSet.menuBar, WindowStyle::FixedDialog, BuildControls::WhenShown);
    h.Start();
    mainView.FollowVisibility();
    lanSetView.FollowVisibility();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&mainView));
    const long probes = CaptionProbes() - before;
    SaveCaptionFits();
    return probes;
  };
  EXPECT_GT(start(), 0);
  EXPECT_EQ(start(), 0);
}

TEST_F(CaptionCacheTest, ADifferentKeyIsFittedAfresh) {
  const Case base{QFont(), "Time Interval  1min", {85, 12}, kWrap};
  auto with = [&](const std::function<void(Case&)>& change) {
    Case c = base;
    change(c);
    return c;
  };
  const std::vector<std::pair<std::string, Case>> variants = {
      {"text", with([](Case& c) { c.text = "Time Interval  5min"; })},
      {"width", with([](Case& c) { c.box.rwidth() += 1; })},
      {"height", with([](Case& c) { c.box.rheight() += 1; })},
      {"flags", with([](Case& c) { c.flags = Qt::AlignCenter | Qt::TextWordWrap; })},
      {"size", with([](Case& c) { c.font.setPointSizeF(9.5); })},
      {"stretch", with([](Case& c) { c.font.setStretch(QFont::SemiCondensed); })},
      {"weight", with([](Case& c) { c.font.setBold(true); })},
      {"style", with([](Case& c) { c.font.setItalic(true); })},
      {"family", with([](Case& c) { c.font.setFamilies({"Serif"}); })},
      {"spacing", with([](Case& c) { c.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5); })},
      {"kerning", with([](Case& c) { c.font.setKerning(false); })},
      {"hinting", with([](Case& c) { c.font.setHintingPreference(QFont::PreferNoHinting); })},
  };
  std::vector<Case> cases;
  for (const auto& v : variants) cases.push_back(v.second);
  const std::vector<QFont> want = Afresh(cases);
  ProbesOnStart(file, {base});
  SaveCaptionFits();
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // Each start finds the file as it holds the base alone.
    EXPECT_EQ(ProbesOnStart(file, {base}), 0) << variants[i].first;
    const long before = CaptionProbes();
    const QFont got = FitText(cases[i].font, cases[i].text, cases[i].box, cases[i].flags);
    EXPECT_GT(CaptionProbes(), before) << "a different " << variants[i].first << " found the base's fit";
    ExpectSameFont(got, want[i], variants[i].first);
  }
}

// The desktop's font shows how the display lays text out (its resolution,
// pixel ratio and hinting): a change of it is a change of every fit.
TEST_F(CaptionCacheTest, AnotherDesktopFontIsFittedAfresh) {
  const std::vector<Case> cases = {{QFont("Serif", 11), "Time Interval  1min", {85, 14}, kWrap}};
  ProbesOnStart(file, cases);
  SaveCaptionFits();
  EXPECT_EQ(ProbesOnStart(file, cases), 0);
  const QFont desktop = QApplication::font();
  QFont larger = desktop;
  larger.setPointSizeF(desktop.pointSizeF() + 2);
  QApplication::setFont(larger);
  EXPECT_GT(ProbesOnStart(file, cases), 0);
  QApplication::setFont(desktop);
  EXPECT_EQ(ProbesOnStart(file, cases), 0);
}

// A font file rewritten in place leaves its folder as it was: the files
// themselves key their face's fits.
TEST_F(CaptionCacheTest, AChangedFontFileIsFittedAfresh) {
  const QFont plain;
  const QString face = FaceOf(plain);
  const QStringList files = FontFilesOf(face);
  if (files.isEmpty()) GTEST_SKIP() << "fontconfig lists no file for the desktop's face";
  // A copy of one of the face's files, added to the application's fonts,
  // is a file of the face this test may touch.
  const QString copy = QString::fromStdString(dir.File("face-copy")) + "." + QFileInfo(files.first()).suffix();
  ASSERT_TRUE(QFile::copy(files.first(), copy));
  const int id = QFontDatabase::addApplicationFont(copy);
  ASSERT_NE(id, -1);
  ASSERT_TRUE(FontFilesOf(face).contains(copy)) << FontFilesOf(face).join(", ").toStdString();
  const std::vector<Case> both = {{plain, "Time Interval  1min", {85, 12}, kWrap},
                                  {plain, "alarm OFF", {45, 29}, kWrap}};
  const std::vector<Case> one = {both[0]};
  const std::vector<QFont> want = Afresh(both);
  ProbesOnStart(file, both);
  SaveCaptionFits();
  EXPECT_EQ(ProbesOnStart(file, both), 0);
  EXPECT_EQ(KeptFits(), 2);

  QFile touched(copy);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  touched.close();
  std::vector<QFont> got;
  EXPECT_GT(ProbesOnStart(file, one, &got), 0);
  ExpectSameFont(got[0], want[0], "after the file changed");
  SaveCaptionFits();
  // The other fit of the face is stale: dropped, not kept.
  EXPECT_EQ(KeptFits(), 1);
  EXPECT_EQ(ProbesOnStart(file, one), 0);
  QFontDatabase::removeApplicationFont(id);
}

// Whatever is in place of the file, the fits are those made afresh, and
// the file is written anew.
TEST_F(CaptionCacheTest, ABrokenFileChangesNoFit) {
  const std::vector<Case> cases = Captions();
  const std::vector<QFont> want = Afresh(cases);
  ProbesOnStart(file, cases);
  SaveCaptionFits();
  const QByteArray good = Read();
  ASSERT_FALSE(good.isEmpty());
  // A file that checks out but holds no answer fitting could give.
  auto forged = [&](const QByteArray& value) {
    QByteArray body;
    for (const QByteArray& line : good.split('\n')) {
      if (line.isEmpty() || line.startsWith("sum ")) continue;
      const QList<QByteArray> parts = line.split(' ');
      body += (line.startsWith("fit ") ? parts[0] + ' ' + parts[1] + ' ' + parts[2] + ' ' + value : line) + '\n';
    }
    return body + "sum " + QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex() + '\n';
  };
  std::mt19937 random(7);
  QByteArray garbage(4096, '\0');
  for (char& c : garbage) c = char(random());
  QByteArray flipped = good;
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
  // Fits' values changed to ones fitting could give, the sum left as it was.
  QByteArray changed = good;
  changed.replace(" same\n", " 6 75\n");
  ASSERT_NE(changed, good);
  QByteArray huge = good;
  while (huge.size() < 1024 * 1024) huge += good;
  const std::vector<std::pair<std::string, QByteArray>> damages = {
      {"empty", QByteArray()},
      {"cut in half", good.left(good.size() / 2)},
      {"last byte gone", good.left(good.size() - 1)},
      {"sum line gone", good.left(good.lastIndexOf("sum "))},
      {"a byte changed", flipped},
      {"a value changed", changed},
      {"garbage", garbage},
      {"zeros", QByteArray(2048, '\0')},
      {"another file", "[General]\nfont=Sans\n"},
      {"too large", huge},
      {"a size above the design's", forged("99 75")},
      {"a size between half points", forged("7.25 75")},
      {"a stretch fitting never tries", forged("8 50")},
      {"no number", forged("nan 75")},
      {"nothing", forged("")},
  };
  for (const auto& [what, bytes] : damages) {
    Write(bytes);
    std::vector<QFont> got;
    EXPECT_GT(ProbesOnStart(file, cases, &got), 0) << what;
    ExpectSameFonts(got, want, cases, what);
    SaveCaptionFits();
    EXPECT_EQ(ProbesOnStart(file, cases, &got), 0) << what << ": not written anew";
    ExpectSameFonts(got, want, cases, what + ", written anew");
  }
}

TEST_F(CaptionCacheTest, AFileThatCannotBeWrittenChangesNoFit) {
  const std::vector<Case> cases = Captions();
  const std::vector<QFont> want = Afresh(cases);
  // Its folder a plain file; the file itself a folder.
  dir.Write("blocker", "not a folder");
  const QString underAFile = QString::fromStdString(dir.File("blocker")) + "/caption-fits";
  const QString aFolder = QString::fromStdString(dir.File("folder"));
  ASSERT_TRUE(QDir().mkpath(aFolder));
  for (const QString& path : {underAFile, aFolder}) {
    std::vector<QFont> got;
    EXPECT_GT(ProbesOnStart(path, cases, &got), 0);
    ExpectSameFonts(got, want, cases, path.toStdString());
    SaveCaptionFits();
    EXPECT_GT(ProbesOnStart(path, cases, &got), 0) << path.toStdString();
    ExpectSameFonts(got, want, cases, path.toStdString() + ", again");
  }
  EXPECT_TRUE(QFileInfo(aFolder).isDir());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.File("blocker"))).isFile());
}

TEST_F(CaptionCacheTest, TheFileStaysSmall) {
  std::vector<Case> cases;
  for (int i = 0; i < 3 * CaptionCache::kCapacity; ++i)
    cases.push_back({QFont(), QString("Caption number %1").arg(i), {200, 20}, kWrap});
  ProbesOnStart(file, cases);
  SaveCaptionFits();
  EXPECT_EQ(KeptFits(), CaptionCache::kCapacity);
  EXPECT_LE(QFileInfo(file).size(), 24 * 1024);
  // The latest are kept, the earliest gone.
  const std::vector<Case> latest(cases.end() - CaptionCache::kCapacity, cases.end());
  EXPECT_EQ(ProbesOnStart(file, latest), 0);
  EXPECT_GT(ProbesOnStart(file, {cases.front()}), 0);
}

}  // namespace
}  // namespace zuno::ui::test

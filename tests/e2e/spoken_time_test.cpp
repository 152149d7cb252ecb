// The Time button, end to end: the Qt view over the real core, the real
// StreamClipPlayer on the PulseAudio output and a private PulseAudio null sink.
// What the sink played is recorded and the voice folder's clips are located in it, so the test
// hears what a user would: which clips, in which order, each one whole.

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "clip_locator.h"
#include "core/form/zuno.h"
#include "fakes.h"
#include "temp_dir.h"
#include "ja_voice.h"
#include "pulse_fixture.h"
#include "scripted_boxes.h"
#include "ui/form_view.h"
#include "virtual_clock.h"

namespace zuno {
namespace {

constexpr int kRate = 48000;
constexpr int kClipMs = 200;

struct Spoken {
  int hour, minute;
  std::vector<std::string> clips;  // what a listener should hear, in order
};

void PrintTo(const Spoken& s, std::ostream* os) {
  *os << s.hour << ":" << (s.minute < 10 ? "0" : "") << s.minute;
}

class SpokenTimeTest : public ::testing::TestWithParam<Spoken> {
 protected:
  void SetUp() override {
    std::string error;
    pulse_ = testkit::PulseFixture::Start(&error, kRate);
    ASSERT_NE(pulse_, nullptr) << error;
    ASSERT_TRUE(testkit::WriteJaVoice(dir_.File("voice"), kRate, kClipMs, &voice_, &error)) << error;
    std::ofstream(dir_.File("zuno01.ini"), std::ios::binary) << testkit::JaSettings("voice");
    // The clock opens clips relative to the directory it was started from.
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    ASSERT_EQ(::chdir(dir_.Path().string().c_str()), 0);
  }

  void TearDown() override {
    if (!savedCwd_.empty()) {
      EXPECT_EQ(::chdir(savedCwd_.c_str()), 0);
    }
  }

  static std::string Describe(const std::vector<testkit::ClipMatch>& found) {
    std::ostringstream s;
    for (const auto& m : found)
      s << "[start " << m.start << " whole " << m.whole << " tail " << m.tail << "] ";
    return s.str();
  }

  zuno::test::TempDir dir_;
  testkit::JaVoice voice_;
  std::unique_ptr<testkit::PulseFixture> pulse_;
  std::string savedCwd_;
};

TEST_P(SpokenTimeTest, TimeButtonSpeaksTheClipsOfTheTimeInOrder) {
  const Spoken& want = GetParam();
  test::VirtualClock clock;
  clock.Set(2026, 3, 10, want.hour, want.minute, 0);
  StreamClipPlayer player(NewAudioOutput());
  test::ScriptedBoxes boxes;  // fails the test on any box
  test::FakeFileDialog fileDialog;
  test::ScriptedRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};
  z.settingsFile = dir_.File("zuno01.ini");

  ui::FormView view(z.frm, z.frm.menuBar, ui::WindowStyle::FixedSingle);
  z.Load();
  view.FollowVisibility();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_EQ(z.frm.curFolder, "voice") << "the settings file did not select the voice folder";
  auto* button = qobject_cast<QPushButton*>(view.WidgetOf(z.frm.cmdNowTime));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());

  std::string error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  // The handler speaks before the click returns; the last ~25 ms are still
  // in the sink's buffer then.
  QTest::mouseClick(button, Qt::LeftButton);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const auto rec = pulse_->StopRecording();
  EXPECT_TRUE(button->isVisible()) << "the Time button should be back once speaking ended";

  std::vector<const std::vector<float>*> refs;
  for (const auto& name : want.clips) {
    ASSERT_EQ(voice_.clips.count(name), 1u) << name;
    refs.push_back(&voice_.clips.at(name));
  }
  const auto found = testkit::FindSequence(rec, refs, kRate);
  ASSERT_EQ(found.size(), want.clips.size()) << Describe(found);
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_TRUE(found[i].complete()) << want.clips[i] << " not heard whole: " << Describe(found);
  // Nothing else was heard: silence before the first clip and after the last.
  ASSERT_TRUE(found.front().found() && found.back().found()) << Describe(found);
  for (std::int64_t i = 0; i < found.front().start; ++i)
    ASSERT_EQ(rec[static_cast<std::size_t>(i)], 0.0f) << "sound before the first clip at " << i;
  for (auto i = static_cast<std::size_t>(found.back().end); i < rec.size(); ++i)
    ASSERT_EQ(rec[i], 0.0f) << "sound after the last clip at sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Ja, SpokenTimeTest,
    ::testing::Values(Spoken{8, 35, {"08h.wav", "30.wav", "05m.wav"}},
                      Spoken{8, 10, {"08h.wav", "10.wav", "00m.wav"}},
                      Spoken{11, 5, {"11h.wav", "05m.wav"}},
                      Spoken{8, 0, {"08h.wav"}}),
    [](const auto& info) {
      return "At" + std::to_string(info.param.hour) + "h" + std::to_string(info.param.minute);
    });

}  // namespace
}  // namespace zuno

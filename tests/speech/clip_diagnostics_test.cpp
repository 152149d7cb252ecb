/*
 * Exercises the clip diagnostics on a started clock with a fake player: replaying the current
 * clips by button or eject event, reporting which clip the media control holds, and choosing a
 * file. Most tests speak a time first, because that fills hourWav, min10Wav and min01Wav, which
 * the replay plays and the report compares with the control's file name. Results are read from the
 * player's list of opened paths, the time label and the scripted boxes.
 */
#include <gtest/gtest.h>

#include "core/speech/clip_diagnostics.h"
#include "speech_fixture.h"

namespace zuno::test {
namespace {

using Clips = std::vector<std::string>;

TEST(ClipDiagnostics, TestReplaysAllThreeCurrentClipsWithoutRules) {
  SpeechFixture s("Ja");
  s.SayAt(8, 10);
  s.h.frm.cmdTest.click();
  EXPECT_EQ(s.Short(s.h.player.Take()), (Clips{"08h", "10", "00m"}));
  // At 8:00 ordinary speaking by the Japanese rules is just 08h, yet the replay still gives the
  // tens clip 00 and the units clip 00m.
  s.SayAt(8, 0);
  s.h.frm.cmdTest.click();
  EXPECT_EQ(s.Short(s.h.player.Take()), (Clips{"08h", "00", "00m"}));
}

TEST(ClipDiagnostics, AfterAMinuteTestTheSentinelIsHandedOnAndMakesNoSound) {
  SpeechFixture s("Ja");
  // The player records a path before it decides whether it can open it, so the silent sentinel
  // still heads the list below.
  s.h.player.unplayable = {std::string(kNoHourClip)};
  s.SayMinuteWithSentinel(25);
  s.h.frm.cmdTest.click();
  EXPECT_EQ(s.h.player.Take(), (Clips{std::string(kNoHourClip), "V\\20.wav", "V\\05m.wav"}));
}

TEST(ClipDiagnostics, ReportNamesTheClipTheDeviceHolds) {
  struct Case {
    int which;  // 0 hour, 1 tens, 2 units
    bool secondBinding;
    const char* label;
    const char* message;
  };
  const Case cases[] = {{0, false, " ×時 ", " Hour "}, {0, true, " ×時 ", " hour "},
                        {1, false, " ○じゅう ", " min10 "}, {2, true, " □分 ", " min01 "}};
  for (const Case& c : cases) {
    SpeechFixture s("Ja");
    s.SayAt(8, 35);
    const std::string paths[] = {s.h.frm.hourWav, s.h.frm.min10Wav, s.h.frm.min01Wav};
    // The device is opened on the clip first, so that CLOSE and kModeNotOpen below can only come
    // from the report.
    s.h.frm.mmctlWavFile.SetFileName(paths[c.which]);
    s.h.frm.mmctlWavFile.SetCommand("OPEN");
    s.h.boxes.Expect(kAnswerOk);
    int cancel = 0;
    (c.secondBinding ? s.h.frm.mmctlWavFile.nextClick : s.h.frm.mmctlWavFile.prevClick)(cancel);
    EXPECT_EQ(s.h.frm.lblTime.Caption(), c.label);
    ASSERT_EQ(s.h.boxes.shown.size(), 1u);
    EXPECT_EQ(s.h.boxes.shown[0].text, c.message);
    EXPECT_EQ(s.h.boxes.shown[0].title, "ZUNO105");
    EXPECT_EQ(s.h.boxes.shown[0].icon, BoxIcon::None);
    EXPECT_EQ(s.h.frm.mmctlWavFile.LastCommand(), "CLOSE");
    EXPECT_EQ(s.h.frm.mmctlWavFile.Mode(), kModeNotOpen);
  }
}

TEST(ClipDiagnostics, ReportDoesNothingForAnotherFile) {
  SpeechFixture s("Ja");
  s.SayAt(8, 35);
  s.h.fileDialog.answers = {"/home/u/other.wav"};
  s.h.frm.cmdOpen.click();
  EXPECT_EQ(s.h.frm.mmctlWavFile.FileName(), "/home/u/other.wav");
  const std::string caption = s.h.frm.lblTime.Caption();
  int cancel = 0;
  s.h.frm.mmctlWavFile.prevClick(cancel);  // an unexpected box would fail here
  EXPECT_EQ(s.h.frm.lblTime.Caption(), caption);
  EXPECT_TRUE(s.h.boxes.shown.empty());
}

TEST(ClipDiagnostics, OpenOffersAllFilesAndACancelRewritesTheEarlierChoice) {
  SpeechFixture s("Ja");
  s.h.fileDialog.answers = {"/a/one.wav", ""};
  s.h.frm.cmdOpen.click();
  EXPECT_EQ(s.h.fileDialog.filter, "WAV file(*.wav)|*.wav|すべて (*.*)|*.*|");
  EXPECT_EQ(s.h.fileDialog.filterIndex, 2);
  // A different name makes the cancel visible: it has to write /a/one.wav back, not merely leave
  // the name alone.
  s.h.frm.mmctlWavFile.SetFileName("something else");
  s.h.frm.cmdOpen.click();  // cancelled
  EXPECT_EQ(s.h.frm.mmctlWavFile.FileName(), "/a/one.wav");
  EXPECT_TRUE(s.h.player.Take().empty());  // nothing opened or played
}

TEST(ClipDiagnostics, ReplayEventPlaysTheClipsAndOrdinarySpeakingRaisesNone) {
  SpeechFixture s("Ja");
  int raised = 0;
  auto count = [&](int&) { ++raised; };
  s.h.frm.mmctlWavFile.prevClick = count;
  s.h.frm.mmctlWavFile.nextClick = count;
  s.h.frm.mmctlWavFile.ejectClick = count;
  s.SayAt(8, 35);
  s.h.frm.cmdTest.click();
  EXPECT_EQ(raised, 0);
  // Puts the real handlers back in place of the counting ones; without this the eject below would
  // only raise the count.
  ConnectClipDiagnostics(s.h.z);
  s.h.player.Take();
  int cancel = 0;
  s.h.frm.mmctlWavFile.ejectClick(cancel);
  EXPECT_EQ(s.Short(s.h.player.Take()), (Clips{"08h", "30", "05m"}));
}

}  // namespace
}  // namespace zuno::test

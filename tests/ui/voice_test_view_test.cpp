// The continuous voice test's Stop button on the window.
#include <QPushButton>

#include "ui/control_widgets.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

TEST_F(ViewTest, StopButtonShowsUnderTheTimeAndIsHandledBetweenSteps) {
  auto* stop = Main<QPushButton>("cmdStopTest");
  EXPECT_FALSE(mainView->ClientArea()->rect().intersects(stop->geometry()));  // out of sight at first
  h.frm.mnuMinCont.click();
  ASSERT_TRUE(stop->isVisible());
  const QRect time = Main("lblTime")->geometry();
  EXPECT_EQ(stop->geometry().topLeft(), QPoint(0, 64));  // 0, 960 twips
  EXPECT_GE(stop->geometry().top(), time.bottom());
  EXPECT_TRUE(mainView->ClientArea()->rect().intersects(stop->geometry()));
  EXPECT_FALSE(Main("cmdNowTime")->isVisible());

  h.player.defaultLengthMs = 400;
  h.RunFor(300 * 3);  // a few steps
  const size_t spoken = h.player.opened.size();
  EXPECT_GT(spoken, 0u);
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_FALSE(stop->isVisible());
  h.RunFor(2000);
  EXPECT_EQ(h.player.opened.size(), spoken);  // no step after the click
  EXPECT_TRUE(Main("cmdNowTime")->isVisible());
  EXPECT_FALSE(h.frm.tmrTest.Enabled());
}

}  // namespace
}  // namespace zuno::ui::test

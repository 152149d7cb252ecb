// The analog face as start-up lays it out and the display tick sets it.
#include <QImage>
#include <QLabel>

#include "core/faces/faces.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

// The colour under a point given in twips, as "#rrggbb".
QString At(const QImage& image, double xTwips, double yTwips) {
  return QColor(image.pixel(static_cast<int>(xTwips / 15), static_cast<int>(yTwips / 15))).name();
}

TEST_F(ViewTest, AnalogFaceAtThreeOClock) {
  h.clock.SetTime(3, 0, 0);
  DisplayTick(h.z);
  QTest::mouseClick(Main("lblTime"), Qt::LeftButton);  // switches to the dial
  ASSERT_TRUE(Main("Picture1")->isVisible());
  EXPECT_FALSE(Main("lblTime")->isVisible());
  const QImage image = Main("Picture1")->grab().toImage();
  ASSERT_EQ(image.size(), QSize(67, 63));  // 1000 x 950 twips

  const QString hand = "#c0ffc0";
  // The hour hand runs right from the centre to 730, 450.
  EXPECT_EQ(At(image, 650, 450), hand);
  EXPECT_EQ(At(image, 715, 450), hand);
  EXPECT_EQ(At(image, 800, 450), QString("#8080ff"));  // disc beyond its end
  // Minute and second hands both point up; the second hand lies on top, red.
  const QColor up(At(image, 500, 200));
  EXPECT_GT(up.red(), 200);
  EXPECT_LT(up.green(), 120);
  EXPECT_EQ(At(image, 520, 200), hand);  // the wider minute hand beside it
  // Marks on the rim, the cap over every hand at the centre.
  EXPECT_EQ(At(image, 900, 450), QString("#ffc0ff"));
  EXPECT_EQ(At(image, 100, 450), QString("#ffc0ff"));
  EXPECT_EQ(At(image, 500, 450), Main("Picture1")->palette().color(QPalette::Button).name());
  EXPECT_EQ(At(image, 30, 30), QString("#ffffff"));  // the picture's corner

  // The next second moves the second hand; clicking the dial shows the time.
  h.clock.SetTime(3, 0, 15);
  DisplayTick(h.z);
  const QImage later = Main("Picture1")->grab().toImage();
  EXPECT_EQ(At(later, 500, 200), hand);
  QTest::mouseClick(Main("Picture1"), Qt::LeftButton);
  EXPECT_TRUE(Main("lblTime")->isVisible());
  EXPECT_EQ(Main<QLabel>("lblTime")->text(), "03:00:15");
}

}  // namespace
}  // namespace zuno::ui::test

// The menu bar's bottom line runs unbroken along the bar's last device rows,
// at the screen's scale and at others, under the program's style.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "ui/deferred_icon_style.h"

namespace zuno::ui::test {
namespace {

// The runs of one colour along a row, as "[first-last]#rrggbb", for messages.
std::string Runs(const QImage& image, int y) {
  std::string runs;
  int start = 0;
  for (int x = 1; x <= image.width(); ++x) {
    if (x < image.width() && image.pixel(x, y) == image.pixel(start, y)) continue;
    runs += " [" + std::to_string(start) + "-" + std::to_string(x - 1) + "]" +
            QColor::fromRgba(image.pixel(start, y)).name(QColor::HexArgb).toStdString();
    start = x;
  }
  return runs;
}

bool OneColour(const QImage& image, int y) {
  for (int x = 1; x < image.width(); ++x)
    if (image.pixel(x, y) != image.pixel(0, y)) return false;
  return true;
}

std::string Foot(const QImage& image) {
  std::string rows;
  for (int y = std::max(0, image.height() - 4); y < image.height(); ++y)
    rows += "\n  row " + std::to_string(y) + ":" + Runs(image, y);
  return rows;
}

// The last device rows are one line colour end to end, as thick as a logical
// pixel in whole device pixels, with the bar's plain background above them.
void ExpectOneLineAtTheFoot(const QImage& image, const std::string& label) {
  ASSERT_GT(image.height(), 4) << label;
  const qreal scale = image.devicePixelRatio();
  const std::string where = label + " at scale " + QString::number(scale).toStdString() + ":";
  const QRgb background = image.pixel(image.width() - 1, 0);
  const int last = image.height() - 1;
  const QRgb line = image.pixel(0, last);
  if (!OneColour(image, last) || line == background) {
    ADD_FAILURE() << where << " the last row is no line end to end" << Foot(image);
    return;
  }
  int thickness = 0;
  while (thickness < last && OneColour(image, last - thickness) && image.pixel(0, last - thickness) == line)
    ++thickness;
  EXPECT_EQ(thickness, std::max(1, qRound(scale))) << where << " the line's thickness" << Foot(image);
  const int above = last - thickness;
  EXPECT_TRUE(OneColour(image, above) && image.pixel(0, above) == background)
      << where << " the row above the line is not plain background" << Foot(image);
}

class MenuBarLook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The style only on these widgets, so the rest of the process keeps its own.
    window_.setStyle(&style_);
    bar_ = window_.menuBar();
    bar_->setStyle(&style_);
    for (const char* caption : {"&File", "&Language", "&Setting"}) bar_->addMenu(QString::fromLatin1(caption));
    window_.resize(400, 200);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // The bar as the style paints it into an image of this scale, over nothing,
  // so that any pixel the pieces leave between them stays transparent.
  QImage Rendered(qreal scale) const {
    QImage image(bar_->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    bar_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }

  void PointAt(int item) {
    const QPointF at = bar_->actionGeometry(bar_->actions().at(item)).center();
    QMouseEvent move(QEvent::MouseMove, at, bar_->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar_, &move);
    QApplication::processEvents();
  }

  DeferredIconStyle style_{QStyleFactory::create(QStringLiteral("Fusion"))};  // outlives the window
  QMainWindow window_;
  QMenuBar* bar_ = nullptr;
};

const qreal kScales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

TEST_F(MenuBarLook, BottomLineRunsTheWholeWidthAtTheScreensScale) {
  ExpectOneLineAtTheFoot(bar_->grab().toImage(), "grabbed");
}

TEST_F(MenuBarLook, BottomLineRunsTheWholeWidthAtEveryScale) {
  for (qreal scale : kScales) ExpectOneLineAtTheFoot(Rendered(scale), "rendered");
}

TEST_F(MenuBarLook, BottomLineRunsUnderTheItemBeneathThePointer) {
  PointAt(1);
  ASSERT_EQ(bar_->activeAction(), bar_->actions().at(1));
  ExpectOneLineAtTheFoot(bar_->grab().toImage(), "grabbed, pointed at");
  for (qreal scale : kScales) ExpectOneLineAtTheFoot(Rendered(scale), "rendered, pointed at");
}

TEST_F(MenuBarLook, PiecesCoverTheWholeBar) {
  for (qreal scale : kScales) {
    const QImage image = Rendered(scale);
    int bare = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) == 0) ++bare;
    EXPECT_EQ(bare, 0) << "at scale " << scale;
  }
}

}  // namespace
}  // namespace zuno::ui::test

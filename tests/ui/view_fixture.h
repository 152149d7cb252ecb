#pragma once
// The core on the harness with both views over it, as the program builds
// them: views first, then start-up, then the windows follow the model.

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "harness.h"
#include "qstring_print.h"
#include "ui/form_view.h"

namespace zuno::ui::test {

// What the screen shows of w as its window last drew it: the partial
// paints as they landed, not a fresh paint of w (which grab() would be).
inline QImage ShownOnScreen(const QWidget* w) {
  const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
  return w->screen()
      ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainView = std::make_unique<FormView>(h.frm, h.frm.menuBar, WindowStyle::FixedSingle);
    lanSetView = std::make_unique<FormView>(h.lanSet, h.lanSet.menuBar, WindowStyle::FixedDialog,
                                            BuildControls::WhenShown);
    BringToFrontAfter(h.frm.mnuLangSet, *lanSetView);
    h.Start();
    mainView->FollowVisibility();
    lanSetView->FollowVisibility();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainView.get()));
  }

  template <typename W = QWidget>
  W* Main(const std::string& name, int index = -1) {
    auto* w = qobject_cast<W*>(mainView->WidgetOf(name, index));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  template <typename W = QWidget>
  W* Dialog(const std::string& name, int index = -1) {
    auto* w = qobject_cast<W*>(lanSetView->WidgetOf(name, index));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  zuno::test::Harness h;
  std::unique_ptr<FormView> mainView, lanSetView;
};

}  // namespace zuno::ui::test

// Places, sizes, visibility and stacking of the widgets.
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

#include "core/faces/faces.h"
#include "ui/control_widgets.h"
#include "ui/twips.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

TEST_F(ViewTest, WidgetsSitAtTheirTwipsOverFifteen) {
  struct Case {
    const char* name;
    QRect px;
    const char* parent;  // null: the client area
  } cases[] = {
      {"lblTime", {0, 24, 171, 37}, nullptr},
      {"cmdNowTime", {0, 104, 59, 25}, nullptr},
      {"cmbLanguage", {64, 64, 89, 20}, nullptr},
      // Start-up stretched the alarm frame over the whole window.
      {"fraAlarmSet", {0, 0, 187, 180}, nullptr},
      {"txtAlarmTime", {8, 16, 65, 19}, "fraAlarmSet"},
      {"cmdAlarmCancel", {40, 56, 49, 17}, "fraAlarmSet"},
  };
  for (const Case& c : cases) {
    QWidget* w = Main(c.name);
    EXPECT_EQ(w->geometry(), c.px) << c.name;
    QWidget* parent = c.parent ? Main(c.parent) : mainView->ClientArea();
    EXPECT_EQ(w->parentWidget(), parent) << c.name;
  }
  // And so every placed control of the main window with a widget, wherever
  // start-up put it. (The dialog's layout is stretched: DialogKeepsItsRows...)
  for (const Control* c : h.frm.Controls()) {
    auto* p = dynamic_cast<const Placed*>(c);
    auto* l = dynamic_cast<const Label*>(c);
    if (!p || (l && l->AutoSize()) || !mainView->WidgetOf(*c)) continue;
    EXPECT_EQ(mainView->WidgetOf(*c)->geometry(), PxRect(p->Left(), p->Top(), p->Width(), p->Height()))
        << c->Name() << " " << c->Index();
  }

  h.frm.lblTime.Move(150, 300, 1500, 450);
  EXPECT_EQ(Main("lblTime")->geometry(), QRect(10, 20, 100, 30));
}

// The model's window size is the outer one of the old toolkit: the client
// area is 120 twips narrower and 450 twips lower, less the menu bar.
TEST_F(ViewTest, ClientAreaIsTheOuterSizeLessFrameCaptionAndMenu) {
  struct Case {
    FormView* view;
    const Window& model;
  } cases[] = {{mainView.get(), h.frm.window}};
  for (const Case& c : cases) {
    const int menu = c.view->menuBar()->height();
    EXPECT_GT(menu, 0);
    EXPECT_EQ(c.view->size(), QSize(Px(c.model.Width() - 120), Px(c.model.Height() - 450)));
    EXPECT_EQ(c.view->ClientArea()->geometry(),
              QRect(0, menu, Px(c.model.Width() - 120), Px(c.model.Height() - 450) - menu));
  }
  // After start-up: 2800 x 2700 twips outside.
  EXPECT_EQ(mainView->size(), QSize(179, 150));
  h.frm.window.SetWidth(4000);
  EXPECT_EQ(mainView->width(), 259);
}

// The dialog's design size would leave its last rows and O.K./Cancel below
// the client area; it grows so that every control can be reached.
TEST_F(ViewTest, DialogGrowsToShowEveryControl) {
  const QRect client = lanSetView->ClientArea()->rect();
  for (const char* name : {"cmdOK", "cmdCancel"}) {
    QWidget* w = Dialog(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(client.contains(w->geometry())) << name;
  }
  EXPECT_TRUE(client.contains(Dialog("Combo1", 28)->geometry()));
  EXPECT_TRUE(client.contains(Dialog("txtLanFolder", 18)->geometry()));
  // Never narrower or lower than the design asks.
  EXPECT_GE(lanSetView->width(), Px(h.lanSet.window.Width() - 120));
  EXPECT_GE(lanSetView->height(), Px(h.lanSet.window.Height() - 450));
}

// The dialog's boxes run under their neighbours in the design (the folder
// under the type, a row's type over the next row's): stretched to its
// content, no box covers another, and rows, columns and order stay.
TEST_F(ViewTest, DialogKeepsItsRowsAndColumnsWithNoBoxOverAnother) {
  h.frm.mnuLangSet.click();
  std::vector<QWidget*> boxes;
  for (const Control* c : h.lanSet.Controls())
    if (QWidget* w = lanSetView->WidgetOf(*c); w && w->parentWidget() == lanSetView->ClientArea()) boxes.push_back(w);
  for (QWidget* a : boxes)
    for (QWidget* b : boxes)
      if (a < b) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
            << a->objectName().toStdString() << " and " << b->objectName().toStdString();
      }
  for (int i = 0; i < 29; ++i) {
    const int column = i < 9 ? 0 : i < 19 ? 1 : 2, first = (column == 0 ? 0 : column == 1 ? 9 : 19);
    const QRect check = Dialog("chkLangSet", i)->geometry(), folder = Dialog("txtLanFolder", i)->geometry(),
                type = Dialog("Combo1", i)->geometry();
    EXPECT_LT(check.right(), folder.left()) << i;
    EXPECT_LT(folder.right(), type.left()) << i;
    EXPECT_EQ(folder.center().y(), check.center().y()) << i << ": one row";
    // Each column is one column: its boxes share their left edges.
    EXPECT_EQ(folder.left(), Dialog("txtLanFolder", first)->geometry().left()) << i;
    EXPECT_EQ(type.left(), Dialog("Combo1", first)->geometry().left()) << i;
    if (i != first) {
      EXPECT_GT(folder.top(), Dialog("txtLanFolder", i - 1)->geometry().bottom()) << i;
    }
    if (column > 0) {
      EXPECT_GT(check.left(), Dialog("Combo1", column == 1 ? 0 : 9)->geometry().right()) << i;
    }
  }
  // Headings over their columns, the buttons under the slots.
  EXPECT_LT(Dialog("Label1", 1)->geometry().bottom(), Dialog("txtLanFolder", 9)->geometry().top());
  EXPECT_GT(Dialog("cmdOK")->geometry().top(), Dialog("Combo1", 28)->geometry().bottom());
  EXPECT_LT(Dialog("cmdOK")->geometry().right(), Dialog("cmdCancel")->geometry().left());
}

TEST_F(ViewTest, WindowSitsWhereTheModelPutsIt) {
  EXPECT_EQ(mainView->pos(), QPoint(107, 165));
  EXPECT_EQ(lanSetView->pos(), QPoint(91, 206));
  // Dragged by the user: a caption change must not snap it back.
  mainView->move(300, 200);
  h.frm.window.SetCaption("moved");
  EXPECT_EQ(mainView->pos(), QPoint(300, 200));
  h.frm.window.SetLeft(1500);
  EXPECT_EQ(mainView->pos(), QPoint(100, 165));
}

// A window placed (or grown) past the screen's edge stays on the screen.
TEST_F(ViewTest, WindowsStayOnTheirScreen) {
  const QRect screen = mainView->screen()->availableGeometry();
  h.frm.window.Move(screen.right() * 15, screen.bottom() * 15, 2800, 2700);
  EXPECT_TRUE(screen.contains(mainView->geometry())) << "main window";
  h.lanSet.window.Move(screen.right() * 15, screen.bottom() * 15, 7365, 3825);
  h.frm.mnuLangSet.click();  // the dialog is laid out, and grows, as it is first shown
  EXPECT_TRUE(screen.contains(lanSetView->geometry())) << "dialog";
}

TEST_F(ViewTest, WindowsCannotBeResized) {
  for (FormView* v : {mainView.get(), lanSetView.get()}) {
    EXPECT_EQ(v->minimumSize(), v->maximumSize());
    EXPECT_FALSE(v->windowFlags() & Qt::WindowMaximizeButtonHint);
  }
  EXPECT_TRUE(mainView->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(lanSetView->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(ViewTest, VisibilityFollowsTheModelAtOnce) {
  for (const char* hidden : {"Picture1", "fraAlarmSet", "cmdAlarmStop", "cmdAlarmTest", "cmdTest", "cmdOpen"})
    EXPECT_TRUE(Main(hidden)->isHidden()) << hidden;
  for (const char* shown : {"lblAMPM", "lblTime", "cmbLanguage", "cmdNowTime"})
    EXPECT_FALSE(Main(shown)->isHidden()) << shown;

  h.frm.Picture1.SetVisible(true);
  EXPECT_TRUE(Main("Picture1")->isVisible());
  h.frm.lblTime.SetVisible(false);
  EXPECT_FALSE(Main("lblTime")->isVisible());
  h.frm.cmdNowTime.SetEnabled(false);
  EXPECT_FALSE(Main("cmdNowTime")->isEnabled());
}

TEST_F(ViewTest, DialogShowsAndHidesWithItsModel) {
  EXPECT_FALSE(lanSetView->isVisible());
  h.lanSet.window.SetVisible(true);
  EXPECT_TRUE(lanSetView->isVisible());
  h.lanSet.window.SetVisible(false);
  EXPECT_FALSE(lanSetView->isVisible());
}

// The topmost widget under a client-area point (twips).
QWidget* TopAt(FormView& v, int x, int y) { return v.ClientArea()->childAt(Px(x) + 2, Px(y) + 2); }

bool Within(QWidget* w, QWidget* ancestor) { return w && (w == ancestor || ancestor->isAncestorOf(w)); }

TEST_F(ViewTest, LaterWindowedControlsLieAboveLabels) {
  // lblLanguage lies wholly under the language list.
  EXPECT_TRUE(Within(TopAt(*mainView, 960, 960), Main("cmbLanguage")));
  h.frm.fraAlarmSet.SetVisible(true);
  for (auto [x, y] : {std::pair{0, 360}, {960, 960}, {0, 1560}, {2400, 1200}})
    EXPECT_TRUE(Within(TopAt(*mainView, x, y), Main("fraAlarmSet"))) << x << "," << y;
  // The Stop buttons come up over the frame.
  h.frm.cmdAlarmStop.Move(0, 0, 1500, 1000);
  h.frm.cmdAlarmStop.SetVisible(true);
  EXPECT_EQ(TopAt(*mainView, 0, 0), Main("cmdAlarmStop"));
  h.frm.cmdStopTest.Move(1500, 1500, 1000, 500);
  EXPECT_EQ(TopAt(*mainView, 1500, 1500), Main("cmdStopTest"));
}

TEST_F(ViewTest, AutoSizedLabelFitsItsCaption) {
  auto* ampm = Main<QLabel>("lblAMPM");
  EXPECT_EQ(ampm->pos(), QPoint(0, 0));
  EXPECT_EQ(ampm->size(), ampm->sizeHint());
  const int narrow = ampm->width();
  h.frm.lblAMPM.SetCaption("AM/PM AM/PM AM/PM");
  EXPECT_GT(ampm->width(), narrow);
  EXPECT_EQ(ampm->size(), ampm->sizeHint());
  // Fixed-size labels keep the model's box and wrap.
  EXPECT_EQ(Main("lblTimeInterval")->size(), QSize(89, 33));
}

// The time changes every second; its label keeps the model's box, moving
// and resizing nothing, so no layout is asked of the window each second.
TEST_F(ViewTest, ATimeThatChangesAsksForNoLayout) {
  struct Counter : QObject {
    int layouts = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      layouts += e->type() == QEvent::LayoutRequest;
      return false;
    }
  } counter;
  QWidget* time = Main("lblTime");
  // The first tick sets AM and the date once; from then on only the time changes.
  h.clock.SetTime(10, 8, 29);
  DisplayTick(h.z);
  QCoreApplication::processEvents();
  const QRect box = time->geometry();
  time->parentWidget()->installEventFilter(&counter);
  for (int s = 0; s < 5; ++s) {
    h.clock.SetTime(10, 8, 30 + s);
    DisplayTick(h.z);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(qobject_cast<QLabel*>(time)->text(), "10:08:34");
  EXPECT_EQ(counter.layouts, 0);
  EXPECT_EQ(time->geometry(), box);
  // A box the model changes still moves and resizes it.
  h.frm.lblTime.Move(h.frm.lblTime.Left() + 150, h.frm.lblTime.Top(), h.frm.lblTime.Width() + 300, h.frm.lblTime.Height());
  EXPECT_EQ(time->geometry(), box.adjusted(10, 0, 30, 0));
}

}  // namespace
}  // namespace zuno::ui::test

// The clock by keyboard alone: where the focus is, what Enter, Space, Escape
// and Tab do, as a user who never touches the mouse meets them.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "ui/control_widgets.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

// Sends keys to whichever widget has the focus, so a test fails when the focus is in the wrong
// place. Its helpers are public because the Episode functions further down are not members and
// call Press().
class KeyboardTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    mainView->activateWindow();
    // Focus behaves as it does for a user only in the active window, and activation comes later
    // from the window system. If it fails, the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainView.get()));
  }


 public:
  // Where a key pressed now goes: the focused control of the window.
  QWidget* Focus(FormView* v = nullptr) const {
    v = v ? v : mainView.get();
    // Falls back to the window itself when no control has the focus, so the result is never null.
    return v->focusWidget() ? v->focusWidget() : v;
  }
  // The control a focused widget belongs to: a combo box for its field.
  static QWidget* Control(QWidget* w) {
    // The line edit of an editable combo box is its direct child. For any other widget the cast
    // gives null and the widget itself is returned.
    auto* combo = qobject_cast<QComboBox*>(w->parentWidget());
    return combo ? combo : w;
  }
  // The focus is looked up anew for each key, so a series of presses follows it from control to
  // control.
  void Press(Qt::Key key, FormView* v = nullptr, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Focus(v), key, mods);
  }

  QWidget* TimeButton() { return Main("cmdNowTime"); }
  // Clips asked for since the last call: one utterance or none.
  bool Spoke() { return !h.player.Take().empty(); }
};

TEST_F(KeyboardTest, EveryEnterSpeaks) {
  ASSERT_EQ(Focus(), TimeButton());
  for (int press = 1; press <= 6; ++press) {
    Press(Qt::Key_Return);
    EXPECT_TRUE(Spoke()) << "press " << press;
    // Checked after each press, since the next one goes wherever the focus was left.
    EXPECT_EQ(Focus(), TimeButton()) << "after press " << press;
  }
}

TEST_F(KeyboardTest, EnterInAListSpeaks) {
  for (const char* list : {"cmbLanguage", "cmbTimeInt"}) {
    Main(list)->setFocus();
    Press(Qt::Key_Return);
    EXPECT_TRUE(Spoke()) << list;
  }
}

TEST_F(KeyboardTest, SpaceOnTimeSpeaksAndNeverTypesIntoTheLanguageBox) {
  const std::string language = h.frm.cmbLanguage.Text();
  for (int press = 1; press <= 2; ++press) {
    Press(Qt::Key_Space);
    EXPECT_TRUE(Spoke()) << "press " << press;
  }
  EXPECT_EQ(h.frm.cmbLanguage.Text(), language);
  // The language is held in curFolder as well as in the box's text, and a typed space must reach
  // neither.
  EXPECT_EQ(h.frm.curFolder, language);
}

// After each way the clock speaks by itself or hides the Time button, the
// next Enter still speaks.
struct Episode {
  // Also used as the last part of the test's name, so it must be unique and made of letters and
  // digits.
  const char* name;
  // An ASSERT in here leaves only this function; the test is marked as failed but its body goes
  // on.
  std::function<void(KeyboardTest&, zuno::test::Harness&)> run;
};

class EnterAfterTest : public KeyboardTest, public ::testing::WithParamInterface<Episode> {};

TEST_P(EnterAfterTest, TheNextEnterSpeaks) {
  GetParam().run(*this, h);
  // Drops the clips the episode itself asked for, so Spoke() below answers for this Enter alone.
  h.player.Take();
  Press(Qt::Key_Return);
  EXPECT_TRUE(Spoke());
  EXPECT_EQ(Focus(), TimeButton());
}

INSTANTIATE_TEST_SUITE_P(
    Episodes, EnterAfterTest,
    ::testing::Values(
        Episode{"AnAnnouncement",
                [](KeyboardTest&, zuno::test::Harness& h) {
                  h.frm.mnu1Min.click();
                  // Two seconds before the quarter: the 4000 ms that follow carry the clock past
                  // 10:15:00.
                  h.clock.SetTime(10, 14, 58);
                  h.RunFor(4000);
                  ASSERT_FALSE(h.player.opened.empty()) << "announced at 10:15";
                }},
        Episode{"AStoppedAlarm",
                [](KeyboardTest& t, zuno::test::Harness& h) {
                  h.frm.cmdAlarmTest.click();
                  h.RunFor(1500);
                  // Goes to the Stop button, which takes the focus when the alarm starts.
                  t.Press(Qt::Key_Return);
                  ASSERT_FALSE(h.frm.cmdAlarmStop.Visible());
                }},
        Episode{"AVoiceTest",
                [](KeyboardTest& t, zuno::test::Harness& h) {
                  h.frm.mnuHourCont.click();
                  h.RunFor(1000);
                  t.Press(Qt::Key_Return);  // Stop has the focus
                  h.RunFor(1000);
                  // The voice test must be over before the Enter under test, or that key would
                  // meet the Stop button.
                  ASSERT_FALSE(h.frm.tmrTest.Enabled());
                }}),
    [](const auto& info) { return std::string(info.param.name); });

class StopKeyTest : public KeyboardTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(StopKeyTest, ARingingAlarmStopsOnTheFirstPress) {
  h.frm.cmdAlarmTest.click();
  // No time has passed since the click, so Stop has the focus from the very start of the alarm.
  EXPECT_EQ(Focus(), Main("cmdAlarmStop"));
  h.RunFor(1500);
  // Makes sure the alarm has rung, so that the key stops something.
  ASSERT_GT(h.frm.alarmRings, 0);
  Press(GetParam());
  EXPECT_FALSE(h.frm.cmdAlarmStop.Visible());
  // Hiding the button is not enough; the timer has to be off as well.
  EXPECT_FALSE(h.frm.tmrAlarmInt.Enabled());
  EXPECT_EQ(Focus(), TimeButton());
}

INSTANTIATE_TEST_SUITE_P(Keys, StopKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape));

TEST_F(KeyboardTest, NothingUnderTheStopScreenTakesAKey) {
  const std::string language = h.frm.cmbLanguage.Text();
  h.frm.cmdAlarmTest.click();
  // The controls are hidden and not just covered, because a covered widget could still hold the
  // focus and take keys.
  for (const char* covered : {"cmdNowTime", "cmbLanguage", "cmbTimeInt", "cmdStopTest"})
    EXPECT_FALSE(Main(covered)->isVisible()) << covered;
  // Tab goes between Stop and Snooze, and nowhere else.
  Press(Qt::Key_Tab);
  EXPECT_EQ(Focus(), Main("cmdAlarmSnooze"));
  Press(Qt::Key_Tab);
  // The second Tab comes back to Stop, which closes the ring of two.
  EXPECT_EQ(Focus(), Main("cmdAlarmStop"));
  EXPECT_EQ(h.frm.cmbLanguage.Text(), language);
}

// S snoozes a ringing alarm; Stop keeps the focus and Enter as its own.
// (Alt+S stays the Setting menu's.)
TEST_F(KeyboardTest, SKeySnoozesARingingAlarm) {
  h.frm.cmdAlarmTest.click();
  EXPECT_EQ(Focus(), Main("cmdAlarmStop"));
  EXPECT_TRUE(Main("cmdAlarmSnooze")->isVisible());
  EXPECT_EQ(qobject_cast<QPushButton*>(Main("cmdAlarmSnooze"))->text(), "Snooze");
  Press(Qt::Key_S);
  EXPECT_FALSE(h.frm.cmdAlarmStop.Visible());
  // INT64_MIN means that no snooze is pending; the end of this test finds it again after
  // mnuSnoozeEnd.
  EXPECT_NE(h.frm.snoozeUntilMs, INT64_MIN);
  EXPECT_EQ(Focus(), TimeButton());
  // Not ringing, S is only a key: nothing is snoozed or pressed.
  h.frm.mnuSnoozeEnd.click();
  // The focus is on the Time button by now, so the S goes there and must do nothing.
  Press(Qt::Key_S);
  EXPECT_EQ(h.frm.snoozeUntilMs, INT64_MIN);
}

TEST_F(KeyboardTest, AlarmFrameTakesEnterAsOkAndEscapeAsCancel) {
  h.frm.mnuAlarmTime.click();
  auto* typed = Main<QLineEdit>("txtAlarmTime");
  ASSERT_EQ(Focus(), typed);
  typed->selectAll();
  QTest::keyClicks(typed, "7:30");
  Press(Qt::Key_Return);
  EXPECT_FALSE(h.frm.fraAlarmSet.Visible());
  // The hour is padded on the way in: "7:30" as typed is kept as "07:30".
  EXPECT_EQ(h.frm.alarmTime, "07:30");
  EXPECT_FALSE(Spoke()) << "Enter in the frame must not speak";
  EXPECT_EQ(Focus(), TimeButton());

  h.frm.mnuAlarmTime.click();
  ASSERT_EQ(Focus(), typed);
  typed->selectAll();
  QTest::keyClicks(typed, "9:15");
  Press(Qt::Key_Escape);
  EXPECT_FALSE(h.frm.fraAlarmSet.Visible());
  // Escape drops the typed "9:15" and brings back the time accepted in the first half, so the two
  // halves must stay in this order.
  EXPECT_EQ(h.frm.txtAlarmTime.Text(), "07:30");
  EXPECT_TRUE(h.frm.Timer2.Enabled());
  EXPECT_EQ(Focus(), TimeButton());
}

TEST_F(KeyboardTest, TabVisitsOnlyWhatTheUserSees) {
  QSet<QWidget*> visited;
  // Twelve presses over three stops go round four times, enough for a stray stop to turn up. The
  // set ignores the order of the stops.
  for (int i = 0; i < 12; ++i) {
    Press(Qt::Key_Tab);
    // Counts a combo box's inner field as the combo box, which is what the expected set holds.
    QWidget* w = Control(Focus());
    visited << w;
    EXPECT_TRUE(w->isVisible()) << qPrintable(w->objectName());
    // A control can be visible to Qt and yet lie outside the client area. Mapping its corner to
    // the client area's coordinates allows the comparison, whatever its parent is.
    const QRect onClient(w->mapTo(mainView->ClientArea(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(mainView->ClientArea()->rect().intersects(onClient)) << qPrintable(w->objectName());
  }
  const QSet<QWidget*> expected{Main("cmbLanguage"), TimeButton(), Main("cmbTimeInt")};
  EXPECT_EQ(visited, expected);
}

TEST_F(KeyboardTest, LanguageSettingTabsRowByRowToOk) {
  h.frm.mnuLangSet.click();
  ASSERT_TRUE(QTest::qWaitForWindowActive(lanSetView.get()));
  FormView* d = lanSetView.get();
  EXPECT_EQ(Focus(d), Dialog("chkLangSet", 0));
  for (int i = 0; i < 29; ++i) {
    // The dialog opens with the focus on slot 0's check box, so the first row needs two Tabs and
    // the other 28 need three: 86 to the last type box, and the 87th reaches O.K.
    if (i > 0) {
      Press(Qt::Key_Tab, d);
      // ASSERT, because after one wrong stop all later ones would be out of step and report the
      // same fault again.
      ASSERT_EQ(Focus(d), Dialog("chkLangSet", i)) << "slot " << i;
    }
    Press(Qt::Key_Tab, d);
    ASSERT_EQ(Focus(d), Dialog("txtLanFolder", i)) << "slot " << i;
    Press(Qt::Key_Tab, d);
    ASSERT_EQ(Control(Focus(d)), Dialog("Combo1", i)) << "slot " << i;
  }
  Press(Qt::Key_Tab, d);
  EXPECT_EQ(Focus(d), Dialog("cmdOK"));
}

TEST_F(KeyboardTest, LanguageSettingClosesOnEscapeAsCancel) {
  h.frm.mnuLangSet.click();
  ASSERT_TRUE(QTest::qWaitForWindowActive(lanSetView.get()));
  // Sent straight to the box of slot 3, without tabbing to it first.
  QTest::keyClick(Dialog("chkLangSet", 3), Qt::Key_Space);  // ticks German
  // Proves that there is a change for Cancel to throw away.
  ASSERT_EQ(h.lanSet.chkLangSet[3].Value(), 1);
  Press(Qt::Key_Escape, lanSetView.get());
  EXPECT_FALSE(h.lanSet.window.Visible());
  EXPECT_FALSE(h.frm.SlotItem(3).Visible()) << "Cancel applies nothing";
}

TEST_F(KeyboardTest, ARingingAlarmBringsAMinimisedClockBack) {
  mainView->showMinimized();
  // Minimising takes effect only when the window system gets to it. Without this wait the check
  // after the alarm could pass before the window was ever minimised.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mainView->isMinimized(); }, 5000));
  h.frm.cmdAlarmTest.click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !mainView->isMinimized(); }, 5000));
  EXPECT_TRUE(mainView->isVisible());
}

// What a screen reader is told of each control the user can see.
QString AccessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  // A widget without an accessible interface gives an empty name, which fails in the callers just
  // as a missing name does.
  return a ? a->text(QAccessible::Name) : QString();
}

TEST_F(KeyboardTest, EveryControlShownHasAName) {
  h.frm.mnuAlarmTime.click();  // the frame's controls too
  // Searches all levels, so it finds the controls inside the frame and also the inner parts of
  // combo boxes.
  const auto widgets = mainView->ClientArea()->findChildren<QWidget*>();
  int named = 0;
  for (QWidget* w : widgets) {
    if (!w->isVisible() || w->objectName().isEmpty()) continue;  // a combo box's own parts
    EXPECT_FALSE(AccessibleName(w).trimmed().isEmpty()) << qPrintable(w->objectName());
    ++named;
  }
  // The exact count keeps the loop from passing because it skipped everything.
  EXPECT_EQ(named, 7);  // the frame and its six controls; the rest lies under it
  EXPECT_EQ(AccessibleName(Main("chkAlarmOn")), "alarm ON");
  EXPECT_EQ(AccessibleName(Main("cmbLanguage")), "Language");
  // The inner field needs the name too, since it is a widget of its own to a screen reader.
  EXPECT_EQ(AccessibleName(Main<QComboBox>("cmbLanguage")->lineEdit()), "Language");
  EXPECT_EQ(AccessibleName(Main("cmbTimeInt")), "Time interval");
  EXPECT_EQ(AccessibleName(Main("cmdAlarmCancel")), "Cancel");
}

TEST_F(KeyboardTest, BothFacesSayTheTime) {
  h.clock.SetTime(14, 22, 29);
  h.RunFor(100);
  EXPECT_EQ(AccessibleName(Main("lblTime")), "Time 02:22:29 PM");
  h.frm.mnuAnalog.click();
  EXPECT_EQ(AccessibleName(Main("Picture1")), "Analog clock 02:22:29 PM");
  // With the 100 ms above this makes 1600 ms since 14:22:29, so the seconds change once, to 30.
  h.RunFor(1500);
  EXPECT_EQ(AccessibleName(Main("Picture1")), "Analog clock 02:22:30 PM");
  h.frm.mnuDigital.click();
  // No time is run after the switch, so the label must already be up to date when it appears.
  EXPECT_EQ(AccessibleName(Main("lblTime")), "Time 02:22:30 PM");
}

TEST_F(KeyboardTest, HiddenAndParkedControlsAreNotOnShow) {
  // The last three are hidden by the model. cmdStopTest is different: layout_test.cpp brings it up
  // with Move alone, so here it is out of sight because of its place.
  for (const char* unseen : {"cmdStopTest", "cmdAlarmStop", "fraAlarmSet", "Picture1"}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Main(unseen));
    // Hidden widgets have an interface as well; what tells a screen reader to pass over them is
    // the invisible state.
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().invisible) << unseen;
  }
}

}  // namespace
}  // namespace zuno::ui::test

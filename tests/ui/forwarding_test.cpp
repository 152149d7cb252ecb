// User input reaches the model's handlers, and only user input does.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

TEST_F(ViewTest, ClicksReachTheirHandlers) {
  // Picture1 is hidden after start-up, so it has to be shown before it can be clicked like the
  // other three.
  h.frm.Picture1.SetVisible(true);
  struct Case {
    // A reference, because the handler has to be set on the harness's own control; a handler set
    // on a copy would never be called.
    Placed& control;
    const char* name;
  } cases[] = {{h.frm.cmdNowTime, "cmdNowTime"}, {h.frm.lblTime, "lblTime"},
               {h.frm.lblAlarmTime, "lblAlarmTime"}, {h.frm.Picture1, "Picture1"}};
  for (const Case& c : cases) {
    int clicks = 0;
    c.control.click = [&] { ++clicks; };
    QTest::mouseClick(Main(c.name), Qt::LeftButton);
    // Exactly one: a click that is lost and a click that is reported twice, say on press and again
    // on release, both fail here.
    EXPECT_EQ(clicks, 1) << c.name;
  }
}

TEST_F(ViewTest, EnterPressesTheDefaultButton) {
  // `time` counts presses of cmdNowTime and `test` those of cmdTest. Through the steps below
  // `time` goes 1, 2 and then stays at 2, while `test` reaches 1 once.
  int time = 0, test = 0;
  h.frm.cmdNowTime.click = [&] { ++time; };
  h.frm.cmdTest.click = [&] { ++test; };
  // Sent to the window and not to the button, so the press can only come from the button's role as
  // the default.
  QTest::keyClick(mainView.get(), Qt::Key_Return);
  EXPECT_EQ(time, 1);
  // From the language list too; its list gains nothing.
  auto* language = Main<QComboBox>("cmbLanguage");
  // An editable QComboBox by default adds the typed text to its items on Enter. The count taken
  // here shows that this one does not.
  const int entries = language->count();
  language->lineEdit()->setFocus();
  QTest::keyClicks(language->lineEdit(), "Thai");
  QTest::keyClick(language->lineEdit(), Qt::Key_Enter);
  EXPECT_EQ(time, 2);
  EXPECT_EQ(language->count(), entries);
  // A focused button takes Enter itself.
  h.frm.cmdTest.Move(1200, 1560, 540, 330);
  // Start-up leaves cmdTest hidden, and a hidden widget cannot take the focus.
  h.frm.cmdTest.SetVisible(true);
  Main("cmdTest")->setFocus();
  QTest::keyClick(Main("cmdTest"), Qt::Key_Return);
  EXPECT_EQ(test, 1);
  // Still 2: the Enter used by the focused button must not go on to the default button as well.
  EXPECT_EQ(time, 2);
  // No default, no press.
  h.frm.cmdNowTime.SetDefault(false);
  QTest::keyClick(mainView.get(), Qt::Key_Return);
  EXPECT_EQ(time, 2);
}

TEST_F(ViewTest, TypingInTheLanguageListReportsEveryKeystroke) {
  std::vector<std::string> changes;
  int picks = 0;
  // Reads the model's text from inside the handler, so the model must hold the new text before
  // `change` is called.
  h.frm.cmbLanguage.change = [&] { changes.push_back(h.frm.cmbLanguage.Text()); };
  h.frm.cmbLanguage.click = [&] { ++picks; };
  auto* edit = Main<QComboBox>("cmbLanguage")->lineEdit();
  QTest::keyClicks(edit, "Eng");
  // Comparing the whole vector also rules out a keystroke that is reported twice.
  EXPECT_EQ(changes, (std::vector<std::string>{"E", "En", "Eng"}));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(changes.back(), "En");
  // Typing is reported through `change` alone; `click` is kept for picking an entry.
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(edit->text(), "En");
}

// A handler that rewrites its own box: the view shows the model's text and
// reports nothing for what the model set.
TEST_F(ViewTest, TextSetByAHandlerIsNotInput) {
  int changes = 0;
  h.frm.cmbLanguage.change = [&] {
    ++changes;
    // Setting the text calls `change` again from inside `change`. That inner call sets "English"
    // over "English", which reports nothing, and so the recursion ends at two calls.
    h.frm.cmbLanguage.SetText("English");
  };
  QTest::keyClicks(Main<QComboBox>("cmbLanguage")->lineEdit(), "e");
  EXPECT_EQ(Main<QComboBox>("cmbLanguage")->currentText(), "English");
  EXPECT_EQ(changes, 2) << "the user's 'e', then the handler's own echo, then nothing";
}

TEST_F(ViewTest, PickFromTheListIsAClickWithoutChange) {
  for (const char* s : {"Programer", "Japanese", "English"}) h.frm.cmbLanguage.AddItem(s);
  int changes = 0, picks = 0;
  std::string seen;
  h.frm.cmbLanguage.change = [&] { ++changes; };
  h.frm.cmbLanguage.click = [&] {
    ++picks;
    // Taken during the click, so it proves that the model already holds the picked text when the
    // handler runs.
    seen = h.frm.cmbLanguage.Text();
  };
  auto* combo = Main<QComboBox>("cmbLanguage");
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  // The popup must be on screen and laid out before the place of a row in it means anything.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  const int english = combo->findText("English");
  // findText() gives -1 for a missing entry, which would lead to an empty rectangle and a click
  // beside the row.
  ASSERT_GE(english, 0);
  const QRect row = list->visualRect(list->model()->index(english, 0));
  // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
  // the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(seen, "English");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(combo->currentText(), "English");
}

TEST_F(ViewTest, CheckBoxAndTextBoxInput) {
  h.frm.fraAlarmSet.SetVisible(true);
  int value = -1, clicks = 0;
  h.frm.chkAlarmOn.click = [&] {
    ++clicks;
    value = h.frm.chkAlarmOn.Value();
  };
  auto* box = Main<QCheckBox>("chkAlarmOn");
  // A QCheckBox answers only to clicks on its box and text, so the click goes near the left edge;
  // the middle of a wide widget may miss.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(value, 1) << "the value is set before the click is reported";
  EXPECT_TRUE(box->isChecked());
  // The model may refuse: the box shows what the model holds.
  h.frm.chkAlarmOn.click = [&] { h.frm.chkAlarmOn.SetValue(1); };
  // Qt unticks the box by itself on this click. The handler sets the value back to 1, and the
  // widget has to follow the model again.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_TRUE(box->isChecked());

  std::vector<std::string> texts;
  h.frm.txtAlarmTime.change = [&] { texts.push_back(h.frm.txtAlarmTime.Text()); };
  auto* edit = Main<QLineEdit>("txtAlarmTime");
  // With the old text selected, the first key replaces it, so the first report is "7" alone.
  edit->selectAll();
  QTest::keyClicks(edit, "7:3");
  EXPECT_EQ(texts, (std::vector<std::string>{"7", "7:", "7:3"}));
}

TEST_F(ViewTest, CloseBoxEndsTheClock) {
  mainView->close();
  EXPECT_TRUE(h.z.Ended());
  EXPECT_FALSE(mainView->isVisible());
  // Hidden, not destroyed.
  EXPECT_EQ(Main<QLabel>("lblTime")->text(), QString::fromStdString(h.frm.lblTime.Caption()));
}

TEST_F(ViewTest, DialogCloseBoxOnlyHidesIt) {
  h.lanSet.window.SetVisible(true);
  QTest::keyClicks(Dialog<QLineEdit>("txtLanFolder", 9), "Thai");
  EXPECT_EQ(h.lanSet.txtLanFolder[9].Text(), "Thai");
  lanSetView->close();
  // Closing the widget must reach the model too, or the two would disagree about whether the
  // dialog is open.
  EXPECT_FALSE(h.lanSet.window.Visible());
  EXPECT_FALSE(lanSetView->isVisible());
  EXPECT_FALSE(h.z.Ended());
  h.lanSet.window.SetVisible(true);
  EXPECT_EQ(Dialog<QLineEdit>("txtLanFolder", 9)->text(), "Thai");
}

TEST_F(ViewTest, NothingIsForwardedOnceStopped) {
  int clicks = 0;
  h.frm.cmdNowTime.click = [&] { ++clicks; };
  mainView->StopForwarding();
  QTest::mouseClick(Main("cmdNowTime"), Qt::LeftButton);
  QTest::keyClicks(Main<QComboBox>("cmbLanguage")->lineEdit(), "x");
  EXPECT_EQ(clicks, 0);
  // The field may take the "x", but the model's text stays as it was.
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "");
}

}  // namespace
}  // namespace zuno::ui::test

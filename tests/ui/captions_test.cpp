// Captions, texts, colours and fonts read back from the widgets.
#include <QFontInfo>
#include <functional>

#include "ui/contrast.h"
#include "ui/control_widgets.h"
#include "ui/font_faces.h"
#include "view_fixture.h"
#include "widget_text.h"

namespace zuno::ui::test {
namespace {

TEST_F(ViewTest, WidgetsShowTheDesignTexts) {
  struct Case {
    const char* name;
    int index;
    QString shown;
  } cases[] = {
      // The time start-up read off the virtual clock, 09:00:00.
      {"lblAMPM", -1, "AM"},           {"lblTime", -1, "09:00:00"},
      {"lblAlarmTime", -1, "alarm OFF"}, {"cmdNowTime", -1, "Time"},
      {"fraAlarmSet", -1, "24hors Style"}, {"txtAlarmTime", -1, "8:00"},
      {"chkAlarmOn", -1, "Check1"},    {"cmbTimeInt", -1, "Combo1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(Main(c.name, c.index)), c.shown) << c.name;
  // Start-up put the date in the title bar.
  EXPECT_EQ(mainView->windowTitle(), QString::fromUtf8(h.frm.window.Caption().c_str()));
  EXPECT_EQ(lanSetView->windowTitle(), "Language Setting");
  EXPECT_EQ(ShownText(Dialog("chkLangSet", 2)), "Engl");
  EXPECT_EQ(ShownText(Dialog("txtLanFolder", 1)), "Japanese");
  EXPECT_EQ(ShownText(Dialog("Combo1", 11)), "Th");
}

// Every kind of widget follows its control the moment the model changes,
// also for text beyond ASCII (the model holds UTF-8 bytes).
TEST_F(ViewTest, ModelTextChangesShowAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<QWidget*()> widget;
    QString shown;
  } cases[] = {
      {"label", [&] { h.frm.lblTime.SetCaption("12:34:56"); }, [&] { return Main("lblTime"); }, "12:34:56"},
      {"button", [&] { h.frm.cmdNowTime.SetCaption("今"); }, [&] { return Main("cmdNowTime"); }, "今"},
      {"frame", [&] { h.frm.fraAlarmSet.SetCaption("アラーム"); }, [&] { return Main("fraAlarmSet"); }, "アラーム"},
      {"check box", [&] { h.frm.chkAlarmOn.SetCaption("on"); }, [&] { return Main("chkAlarmOn"); }, "on"},
      {"text box", [&] { h.frm.txtAlarmTime.SetText("7:15"); }, [&] { return Main("txtAlarmTime"); }, "7:15"},
      {"combo box", [&] { h.frm.cmbTimeInt.SetText("15min"); }, [&] { return Main("cmbTimeInt"); }, "15min"},
      {"window", [&] { h.frm.window.SetCaption("ZUNO 日本語"); }, [&] { return static_cast<QWidget*>(mainView.get()); }, "ZUNO 日本語"},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(ShownText(c.widget()), c.shown) << c.what;
  }
}

// What the Time button says when nothing was heard reaches the pointer's
// tooltip and the screen reader, and goes when sound works again.
TEST_F(ViewTest, TheTimeButtonShowsWhyNothingWasHeard) {
  QWidget* time = Main("cmdNowTime");
  h.player.problem = "cannot reach the sound server: Connection refused";
  h.frm.cmdNowTime.click();
  EXPECT_EQ(time->toolTip(), "No sound: cannot reach the sound server: Connection refused");
  EXPECT_EQ(time->accessibleDescription(), "Speaks the time now. No sound: cannot reach the sound server: Connection refused");
  h.player.problem.clear();
  h.frm.cmdNowTime.click();
  EXPECT_EQ(time->toolTip(), "");
  EXPECT_EQ(time->accessibleDescription(), "Speaks the time now");
}

TEST_F(ViewTest, ComboListsFollowTheModel) {
  auto* interval = Main<QComboBox>("cmbTimeInt");
  ASSERT_EQ(interval->count(), 8);
  EXPECT_EQ(interval->itemText(0), "Nothing");
  EXPECT_EQ(interval->itemText(7), "30min");
  // Start-up filled the dialog's type lists; the shown text stayed the model's.
  auto* type = Dialog<QComboBox>("Combo1", 0);
  ASSERT_EQ(type->count(), 6);
  EXPECT_EQ(type->itemText(5), "Ge");
  EXPECT_EQ(type->currentText(), "Ja");

  auto* language = Main<QComboBox>("cmbLanguage");
  const int before = language->count();
  ASSERT_EQ(before, h.frm.cmbLanguage.ListCount());
  const QString text = language->currentText();
  h.frm.cmbLanguage.AddItem("Japanese");
  h.frm.cmbLanguage.AddItem("English");
  ASSERT_EQ(language->count(), before + 2);
  EXPECT_EQ(language->itemText(before + 1), "English");
  EXPECT_EQ(language->currentText(), text) << "filling the list must not change the text";
  h.frm.cmbLanguage.Clear();
  EXPECT_EQ(language->count(), 0);
}

QRgb Rgb(const QWidget* w, QPalette::ColorRole role) { return w->palette().color(role).rgb(); }

TEST_F(ViewTest, ColoursFollowTheModel) {
  struct Case {
    const char* name;
    QPalette::ColorRole role;
    QRgb expected;
  } cases[] = {
      {"lblTime", QPalette::WindowText, qRgb(0, 0, 0xFF)},
      {"lblTime", QPalette::Window, qRgb(0xFF, 0xFF, 0xFF)},
      {"lblTimeInterval", QPalette::WindowText, qRgb(0, 0, 0x80)},
      {"fraAlarmSet", QPalette::Window, qRgb(0xC0, 0xFF, 0xFF)},
      {"Label1", QPalette::Window, qRgb(0xC0, 0xFF, 0xC0)},
      {"cmdNowTime", QPalette::Button, qRgb(0xC0, 0xC0, 0xC0)},
      // A colour the design fixes alone gets its partner: black text on a
      // light face or back, a black back behind light text.
      {"cmdNowTime", QPalette::ButtonText, qRgb(0, 0, 0)},
      {"fraAlarmSet", QPalette::WindowText, qRgb(0, 0, 0)},
      {"Label1", QPalette::WindowText, qRgb(0, 0, 0)},
      {"lblLanguage", QPalette::WindowText, qRgb(0xC0, 0xC0, 0xFF)},
      {"lblLanguage", QPalette::Window, qRgb(0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(Rgb(Main(c.name), c.role), c.expected) << c.name;
  EXPECT_TRUE(Main("lblTime")->autoFillBackground());
  EXPECT_TRUE(Main("lblLanguage")->autoFillBackground());
  // Red on white is a little too faint to read: as red as can be, readable.
  const QColor alarm = Main("lblAlarmTime")->palette().color(QPalette::WindowText);
  EXPECT_GE(Contrast(alarm, Qt::white), kTextContrast);
  EXPECT_LT(Contrast(alarm, Qt::white), kTextContrast + 0.1);
  EXPECT_GT(alarm.red(), 200);
  EXPECT_EQ(alarm.green(), alarm.blue());

  h.frm.lblTime.SetForeColor(0x008000);
  EXPECT_EQ(Rgb(Main("lblTime"), QPalette::WindowText), qRgb(0, 0x80, 0));
  h.frm.lblTime.SetBackColor(kDefaultColor);
  EXPECT_EQ(Rgb(Main("lblTime"), QPalette::Window), qRgb(0xFF, 0xFF, 0xFF)) << "the partner of dark green";
  h.frm.lblTime.SetForeColor(0x00FF00);
  EXPECT_EQ(Rgb(Main("lblTime"), QPalette::WindowText), qRgb(0, 0xFF, 0));
  EXPECT_EQ(Rgb(Main("lblTime"), QPalette::Window), qRgb(0, 0, 0)) << "the partner of light green";
  // Both default: the palette is left alone and no background is painted.
  h.frm.lblTime.SetForeColor(kDefaultColor);
  EXPECT_FALSE(Main("lblTime")->autoFillBackground());
  EXPECT_EQ(Rgb(Main("lblTime"), QPalette::Window), Rgb(Main("lblTime")->parentWidget(), QPalette::Window));
  EXPECT_EQ(Rgb(Main("lblTime"), QPalette::WindowText), Rgb(Main("lblTime")->parentWidget(), QPalette::WindowText));
}

TEST_F(ViewTest, FontsUseTheNamedFaceOrAStandIn) {
  struct Case {
    const char* name;
    const char* face;
    double points;
    bool bold, italic;
  } cases[] = {
      {"lblTime", "ＭＳ Ｐ明朝", 24, true, true},
      {"lblAMPM", "ＭＳ Ｐ明朝", 14.25, true, true},
      {"cmdNowTime", "ＭＳ Ｐゴシック", 14.25, true, false},
      {"cmdAlarmStop", "ＭＳ Ｐゴシック", 48, true, false},
  };
  for (const Case& c : cases) {
    const QFont f = Main(c.name)->font();
    const QString family = ResolveFamily(QString::fromUtf8(c.face));
    ASSERT_FALSE(family.isEmpty()) << "no Japanese face installed for " << c.face;
    EXPECT_EQ(f.family(), family) << c.name;
    EXPECT_EQ(QFontInfo(f).family(), family) << c.name << ": the face must really be used";
    EXPECT_DOUBLE_EQ(f.pointSizeF(), c.points) << c.name;
    EXPECT_EQ(f.bold(), c.bold) << c.name;
    EXPECT_EQ(f.italic(), c.italic) << c.name;
  }
  // Faces the design does not name keep the default.
  EXPECT_EQ(Main("lblLanguage")->font(), mainView->ClientArea()->font());
}

TEST(FontFaces, StandInsByStyle) {
  EXPECT_EQ(ResolveFamily("ＭＳ Ｐ明朝"), "IPAPMincho");
  EXPECT_EQ(ResolveFamily("ＭＳ Ｐゴシック"), "IPAPGothic");
  EXPECT_EQ(ResolveFamily("IPAGothic"), "IPAGothic");
  EXPECT_EQ(ResolveFamily("No Such Face Anywhere"), "");
}

}  // namespace
}  // namespace zuno::ui::test

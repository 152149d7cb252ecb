// The Qt side of the platform seams: boxes, file filters, the clock.
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

#include "qstring_print.h"

#include "ui/qt_clock.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_message_boxes.h"

namespace zuno::ui::test {
namespace {

// A copy of what the box showed, taken because the box is gone once it has been answered.
// ShowsTitleTextAndIcon also uses it to hold the expected values.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Shows the box and, once it is up, does what a user would.
int ShowAndAnswer(const MessageBox& box, const std::function<void(QMessageBox*)>& user, SeenBox& seen) {
  // Show does not return until the box is answered, so the answer has to come from a timer that
  // fires inside the box's own event loop.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // No message box is up yet: leave the timer running and look again 5 ms later.
    if (!m || !m->isVisible()) return;
    // Stopped before the user acts, so that a further tick cannot answer or record the box twice.
    poll.stop();
    seen = {m->windowTitle(), m->text(), m->icon(), {}};
    // Button labels may carry a mnemonic marker, which depends on the platform's style and is
    // dropped here.
    for (QAbstractButton* b : m->buttons()) seen.buttons << b->text().remove('&');
    user(m);
  });
  poll.start();
  return QtMessageBoxes().Show(box);
}

TEST(QtMessageBoxes, AnswersAsTheOldToolkitNumbersThem) {
  // These helpers build the user's action for a case. The key or button is captured by value,
  // since the returned function runs long after the helper's parameter is gone.
  auto key = [](Qt::Key k) { return [k](QMessageBox* m) { QTest::keyClick(m, k); }; };
  auto closeBox = [](QMessageBox* m) { m->close(); };
  auto press = [](QMessageBox::StandardButton b) { return [b](QMessageBox* m) { m->button(b)->click(); }; };
  struct Case {
    const char* what;
    BoxButtons buttons;
    // Decides what Enter gives, as the first two cases show. Escape and the close box ignore it:
    // they mean Cancel where there is such a button, and OK where that is the one button.
    int defaultAnswer;
    std::function<void(QMessageBox*)> user;
    int answer;
  } cases[] = {
      {"Enter on Yes/No/Cancel", BoxButtons::YesNoCancel, kAnswerYes, key(Qt::Key_Return), kAnswerYes},
      {"Enter, No the default", BoxButtons::YesNoCancel, kAnswerNo, key(Qt::Key_Return), kAnswerNo},
      {"Escape", BoxButtons::YesNoCancel, kAnswerYes, key(Qt::Key_Escape), kAnswerCancel},
      {"close box", BoxButtons::YesNoCancel, kAnswerYes, closeBox, kAnswerCancel},
      {"No", BoxButtons::YesNoCancel, kAnswerYes, press(QMessageBox::No), kAnswerNo},
      {"Enter on OK", BoxButtons::Ok, kAnswerOk, key(Qt::Key_Return), kAnswerOk},
      {"Escape on OK", BoxButtons::Ok, kAnswerOk, key(Qt::Key_Escape), kAnswerOk},
      {"close box on OK", BoxButtons::Ok, kAnswerOk, closeBox, kAnswerOk},
  };
  for (const Case& c : cases) {
    MessageBox box;
    box.text = "x";
    box.buttons = c.buttons;
    box.defaultAnswer = c.defaultAnswer;
    SeenBox seen;
    EXPECT_EQ(ShowAndAnswer(box, c.user, seen), c.answer) << c.what;
    EXPECT_EQ(seen.buttons.size(), c.buttons == BoxButtons::Ok ? 1 : 3) << c.what;
  }
}

TEST(QtMessageBoxes, ShowsTitleTextAndIcon) {
  struct Case {
    MessageBox box;
    // Its button list stays empty, as the checks below do not compare it. In the first case both
    // "\r" and "\r\n" turn into a single "\n"; in the second an empty title is replaced by
    // ZUNO105.
    SeenBox expected;
  } cases[] = {
      {{"line one\rline two\r\nthree", "ZUNO ver 1.05", BoxButtons::Ok, BoxIcon::Information, kAnswerOk},
       {"ZUNO ver 1.05", "line one\nline two\nthree", QMessageBox::Information, {}}},
      {{"誕生日", "", BoxButtons::YesNoCancel, BoxIcon::Warning, kAnswerYes},
       {"ZUNO105", "誕生日", QMessageBox::Warning, {}}},
      {{"plain", "t", BoxButtons::Ok, BoxIcon::None, kAnswerOk}, {"t", "plain", QMessageBox::NoIcon, {}}},
  };
  for (const Case& c : cases) {
    SeenBox seen;
    // Escape closes a box with either set of buttons, so one action serves all the cases; the
    // answer is not looked at.
    ShowAndAnswer(c.box, [](QMessageBox* m) { QTest::keyClick(m, Qt::Key_Escape); }, seen);
    EXPECT_EQ(seen.title, c.expected.title);
    EXPECT_EQ(seen.text, c.expected.text);
    EXPECT_EQ(seen.icon, c.expected.icon) << c.expected.title.toStdString();
  }
}

// The model's string is a row of description|pattern pairs. A description that already names its
// pattern is kept as it is; otherwise the patterns are added in brackets, with ';' turned into a
// space, so "Sounds|*.wav;*.au" becomes "Sounds (*.wav *.au)".
TEST(QtFileDialog, FiltersInQtsForm) {
  struct Case {
    const char* model;
    // Counts from 1. An index past the last pair, such as 3 with a single filter, selects nothing.
    int index;
    QString filters, selected;
  } cases[] = {
      {"WAV file(*.wav)|*.wav|すべて (*.*)|*.*|", 1, "WAV file(*.wav);;すべて (*.*)", "WAV file(*.wav)"},
      {"WAV file(*.wav)|*.wav|すべて (*.*)|*.*|", 2, "WAV file(*.wav);;すべて (*.*)", "すべて (*.*)"},
      {"Sounds|*.wav;*.au|All|*.*", 1, "Sounds (*.wav *.au);;All (*.*)", "Sounds (*.wav *.au)"},
      {"Sounds|*.wav|", 3, "Sounds (*.wav)", ""},
      {"", 1, "", ""},
  };
  for (const Case& c : cases) {
    const QtFilters f = ToQtFilters(c.model, c.index);
    EXPECT_EQ(f.filters, c.filters) << c.model;
    EXPECT_EQ(f.selected, c.selected) << c.model << " #" << c.index;
  }
}

// Qt numbers Monday 1 to Sunday 7, while the model wants Sunday 1 to Saturday 7. So Sunday, 8
// March 2026, goes from 7 to 1, and Saturday the 14th from 6 to 7.
TEST(QtClock, WeekdaysCountFromSunday) {
  struct Case {
    QDate date;
    int weekday;
  } cases[] = {{{2026, 3, 8}, 1}, {{2026, 3, 9}, 2}, {{2026, 3, 13}, 6}, {{2026, 3, 14}, 7}, {{2000, 1, 23}, 1}};
  for (const Case& c : cases) EXPECT_EQ(SundayFirstWeekday(c.date), c.weekday) << c.date.toString().toStdString();
}

TEST(QtClock, NowIsTheLocalTime) {
  QtClock clock;
  const QDateTime before = QDateTime::currentDateTime();
  const LocalTime t = clock.Now();
  const QDateTime got(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.millisecond));
  // Leaves a second for the time that passes between the two reads.
  EXPECT_LE(std::abs(before.msecsTo(got)), 1000);
  EXPECT_EQ(t.weekday, SundayFirstWeekday(got.date()));
  for (int m : {1, 12})
    EXPECT_EQ(clock.MonthName(m), QLocale::system().monthName(m).toLocal8Bit().toStdString());
  EXPECT_NE(clock.MonthName(1), clock.MonthName(2));
}


// The zone offset the clock applies: local minus UTC minutes of the day.
int ZoneOffsetMinutes(QtClock& clock) {
  const QTime before = QDateTime::currentDateTimeUtc().time();
  const LocalTime t = clock.Now();
  const QTime after = QDateTime::currentDateTimeUtc().time();
  const int local = t.hour * 60 + t.minute;
  // The minute may turn between the reads; take the UTC read it agrees with.
  const QTime utc = (t.second == before.second() || before.minute() == after.minute()) ? before : after;
  // Both times lack a date, so the difference can be a day off and is folded into -720 to 719. At
  // 02:00 UTC with EST5 the local time is 21:00: 1260 - 120 = 1140, plus 2160 is 3300, modulo 1440
  // is 420, less 720 is -300.
  return ((local - (utc.hour() * 60 + utc.minute())) % 1440 + 1440 + 720) % 1440 - 720;
}

// The zone is read at most once per recheck period, and a changed TZ shows
// at the next read.
TEST(QtClock, PicksUpAChangedTimeZoneAtTheRecheck) {
  const char* old = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the pointer that getenv returned. After this,
  // old merely tells whether TZ was set at all.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC0", 1);
  QtClock hourly(std::chrono::seconds(3600));
  EXPECT_EQ(ZoneOffsetMinutes(hourly), 0);
  setenv("TZ", "JST-9", 1);
  // The hour has not passed, so the clock must still use the offset it read under UTC0.
  EXPECT_EQ(ZoneOffsetMinutes(hourly), 0) << "re-read the zone before its recheck";

  QtClock everyCall(std::chrono::seconds(0));
  // In a POSIX TZ string the number is what must be added to local time to get UTC, so the sign
  // looks reversed: JST-9 is nine hours ahead, +540 minutes, and EST5 is five behind, -300.
  struct Zone {
    const char* tz;
    int offsetMinutes;
  } zones[] = {{"JST-9", 540}, {"EST5", -300}, {"IST-5:30", 330}, {"UTC0", 0}};
  for (const Zone& z : zones) {
    setenv("TZ", z.tz, 1);
    EXPECT_EQ(ZoneOffsetMinutes(everyCall), z.offsetMinutes) << z.tz;
  }
  // The environment belongs to the whole process, so later tests would inherit the last zone. A TZ
  // that was unset is removed again and not left empty, and tzset makes the C library take up the
  // restored value.
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace zuno::ui::test

#include "ui/qt_clock.h"

#include <QDateTime>
#include <QLocale>

#include "ui/qt_text.h"

namespace zuno::ui {

int SundayFirstWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

LocalTime QtClock::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  LocalTime lt;
  lt.year = d.year();
  lt.month = d.month();
  lt.day = d.day();
  lt.hour = t.hour();
  lt.minute = t.minute();
  lt.second = t.second();
  lt.millisecond = t.msec();
  lt.weekday = SundayFirstWeekday(d);
  return lt;
}

std::string QtClock::MonthName(int month) {
  return FromQt(QLocale::system().monthName(month, QLocale::LongFormat));
}

}  // namespace zuno::ui

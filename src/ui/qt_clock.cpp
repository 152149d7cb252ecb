#include "ui/qt_clock.h"

#include <QLocale>
#include <time.h>

#include "ui/qt_text.h"

namespace zuno::ui {

int SundayFirstWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

QtClock::QtClock(std::chrono::seconds zoneRecheck) : zoneRecheck_(zoneRecheck) {}

LocalTime QtClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // localtime_r keeps the zone it last read; tzset re-reads TZ and the zone
  // file, so a changed zone shows within one recheck period. A wall clock set
  // back re-reads at once rather than waiting out the jump.
  if (ts.tv_sec >= nextZoneRead_ || ts.tv_sec + zoneRecheck_.count() < nextZoneRead_) {
    tzset();
    nextZoneRead_ = ts.tv_sec + zoneRecheck_.count();
  }
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  LocalTime lt;
  lt.year = t.tm_year + 1900;
  lt.month = t.tm_mon + 1;
  lt.day = t.tm_mday;
  lt.hour = t.tm_hour;
  lt.minute = t.tm_min;
  lt.second = t.tm_sec;
  lt.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  lt.weekday = t.tm_wday + 1;  // tm counts Sunday as 0
  lt.utcOffsetSeconds = static_cast<int>(t.tm_gmtoff);
  return lt;
}

int QtClock::UtcOffsetSecondsAt(std::int64_t utcMs) {
  const std::time_t s = static_cast<std::time_t>(utcMs >= 0 ? utcMs / 1000 : -((-utcMs + 999) / 1000));
  tm t{};
  if (!localtime_r(&s, &t)) return 0;
  return static_cast<int>(t.tm_gmtoff);
}

std::string QtClock::MonthName(int month) {
  return FromQt(QLocale::system().monthName(month, QLocale::LongFormat));
}

}  // namespace zuno::ui

/*
 * Keeps the quiet hours as one text, quietHours, and tells from it whether a minute of the day is
 * silent. The menu's choices and the frame's OK both end in SetQuietHours, which parses the text,
 * stores it in one fixed form and brings the menu and the label up to date. IsQuietMinute parses
 * the stored text at each call, so there is no second copy to keep in step.
 */
#include "core/schedule/quiet_hours.h"

#include <cstdio>

#include "core/form/time_of_day.h"
#include "core/form/zuno.h"

namespace zuno {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

std::optional<int> MinuteOfDay(std::string_view text) {
  // "h:m:s" names a second: no end of a span.
  if (text.find(':') != text.rfind(':')) return std::nullopt;
  int hour = 0, minute = 0;
  if (!ParseTimeOfDay(std::string(text), hour, minute)) return std::nullopt;
  return hour * 60 + minute;
}

void ShowQuietChoice(Zuno& z) {
  frmZUNO& f = z.frm;
  bool preset = false;
  for (std::size_t i = 0; i < kQuietPresets.size(); ++i) {
    // Compared as text, so a preset is recognised only if it is written exactly as FormatQuietSpan
    // writes it.
    const bool chosen = f.quietHours == kQuietPresets[i];
    f.mnuQuietSpan[static_cast<int>(i)].SetChecked(chosen);
    preset = preset || chosen;
  }
  f.mnuQuietOff.SetChecked(f.quietHours.empty());
  f.mnuQuietCustom.SetChecked(!f.quietHours.empty() && !preset);
  f.mnuQuietCustom.SetCaption(!f.quietHours.empty() && !preset ? "Custom (" + f.quietHours + ")..." : "Custom...");
}

void OpenQuietFrame(Zuno& z) {
  frmZUNO& f = z.frm;
  if (!f.quietHours.empty()) f.txtQuiet.SetText(f.quietHours);
  f.fraQuietSet.SetVisible(true);
}

void QuietOk(Zuno& z) {
  frmZUNO& f = z.frm;
  // A text that is no span keeps the frame open: nothing typed is lost.
  const std::optional<QuietSpan> span = ParseQuietSpan(f.txtQuiet.Text());
  if (!span) return;
  f.fraQuietSet.SetVisible(false);
  SetQuietHours(z, FormatQuietSpan(*span));
}

}  // namespace

std::optional<QuietSpan> ParseQuietSpan(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos || text.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
  const std::optional<int> from = MinuteOfDay(text.substr(0, dash));
  const std::optional<int> to = MinuteOfDay(text.substr(dash + 1));
  // Equal ends are refused: InQuietSpan would take them as a span across midnight and find every
  // minute quiet.
  if (!from || !to || *from == *to) return std::nullopt;
  return QuietSpan{*from, *to};
}

std::string FormatQuietSpan(const QuietSpan& span) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d-%02d:%02d", span.from / 60, span.from % 60, span.to / 60, span.to % 60);
  return buf;
}

bool InQuietSpan(const QuietSpan& span, int minuteOfDay) {
  // Brings any minute into 0 to 1439; the added day is for negative remainders, so -10 becomes
  // 1430.
  const int m = ((minuteOfDay % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
  // The end is excluded: with 13:00-14:00, minute 839 is quiet and 840 is not.
  if (span.from < span.to) return m >= span.from && m < span.to;
  // For 22:00-07:00 (1320 to 420), 23:00 passes the first test, 03:00 the second, and noon
  // neither.
  return m >= span.from || m < span.to;  // across midnight
}

void ConnectQuietHours(Zuno& z) {
  frmZUNO& f = z.frm;
  f.mnuQuiet.click = [] {};
  f.mnuQuietOff.click = [&z] { SetQuietHours(z, ""); };
  for (std::size_t i = 0; i < kQuietPresets.size(); ++i)
    f.mnuQuietSpan[static_cast<int>(i)].click = [&z, i] { SetQuietHours(z, std::string(kQuietPresets[i])); };
  f.mnuQuietCustom.click = [&z] { OpenQuietFrame(z); };
  f.cmdQuietOK.click = [&z] { QuietOk(z); };
  f.cmdQuietCancel.click = [&z] { z.frm.fraQuietSet.SetVisible(false); };
}

void SetQuietHours(Zuno& z, const std::string& text) {
  const std::optional<QuietSpan> span = ParseQuietSpan(text);
  z.frm.quietHours = span ? FormatQuietSpan(*span) : "";
  ShowQuietChoice(z);
  // Shown at once, as the second tick refreshes the label only when a minute turns.
  const LocalTime now = z.platform.clock.Now();
  ShowQuiet(z, now.hour * 60 + now.minute);
}

bool IsQuietMinute(const Zuno& z, int minuteOfDay) {
  const std::optional<QuietSpan> span = ParseQuietSpan(z.frm.quietHours);
  return span && InQuietSpan(*span, minuteOfDay);
}

void ShowQuiet(Zuno& z, int minuteOfDay) {
  frmZUNO& f = z.frm;
  std::string said;
  if (!f.quietHours.empty())
    said = IsQuietMinute(z, minuteOfDay) ? "Quiet hours " + f.quietHours + ": no announcements now"
                                          : "Quiet hours " + f.quietHours;
  f.lblTimeInterval.SetToolTipText(said);
  f.lblTimeInterval.SetAccessibleDescription(said);
}

}  // namespace zuno

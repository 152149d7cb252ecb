/*
 * Keeps the chosen announcement interval in announceMinutes and shows it in the menu, the label
 * and the combo box. A menu click goes straight to IntervalCommand, while combo box text is first
 * matched to a caption by ChooseInterval, which then calls IntervalCommand too.
 */
#include "core/form/zuno.h"
#include "core/schedule/schedule.h"

namespace zuno {
namespace {

// Any text that is not exactly an interval's caption means kNoInterval.
void ChooseByText(Zuno& z) { ChooseInterval(z, z.frm.cmbTimeInt.Text()); }

}  // namespace

// "Nothing" and 0 minutes announce no minute at all.
bool IsAnnounceMinute(const frmZUNO& f, int minuteOfHour) {
  // With 15 chosen, minutes 0, 15, 30 and 45 match; testing for more than 0 first keeps the
  // remainder from dividing by zero.
  return f.announceMinutes > 0 && minuteOfHour % f.announceMinutes == 0;
}

void ChooseInterval(Zuno& z, const std::string& caption) {
  for (const frmZUNO::Interval& i : z.frm.Intervals())
    if (i.minutes != kNoAnnouncements && i.item->Caption() == caption) return IntervalCommand(z, *i.item);
  IntervalCommand(z, z.frm.mnuNothing);
}

void IntervalCommand(Zuno& z, MenuItem& item) {
  frmZUNO& f = z.frm;
  const std::vector<frmZUNO::Interval> intervals = f.Intervals();
  for (const frmZUNO::Interval& i : intervals) i.item->SetChecked(i.item == &item);
  for (const frmZUNO::Interval& i : intervals)
    if (i.item == &item) f.announceMinutes = i.minutes;
  f.lblTimeInterval.SetCaption("Time Interval  " + item.Caption());
  f.cmbTimeInt.SetText(item.Caption());
}

void ConnectIntervals(Zuno& z) {
  frmZUNO& f = z.frm;
  for (const frmZUNO::Interval& i : f.Intervals()) {
    // The handler holds the item's pointer by value, because i is gone once the loop ends.
    MenuItem* item = i.item;
    item->click = [&z, item] { IntervalCommand(z, *item); };
  }
  f.cmbTimeInt.change = [&z] { ChooseByText(z); };
  f.cmbTimeInt.click = [&z] { ChooseByText(z); };
  f.mnuTimeAnounce.click = [] {};
  f.lblTimeInterval.click = [&z] { z.frm.mnuTimeAnounce.click(); };
}

}  // namespace zuno

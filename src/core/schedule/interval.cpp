#include "core/app/zuno.h"
#include "core/schedule/schedule.h"

namespace zuno {
namespace {

struct Choice {
  MenuItem frmZUNO::*item;
  std::int16_t minutes;
};

const Choice kChoices[] = {
    {&frmZUNO::mnuNothing, -1}, {&frmZUNO::mnu0Min, 60},  {&frmZUNO::mnu1Min, 1},
    {&frmZUNO::mnu2Min, 2},     {&frmZUNO::mnu5Min, 5},   {&frmZUNO::mnu10Min, 10},
    {&frmZUNO::mnu15Min, 15},   {&frmZUNO::mnu30Min, 30},
};

// Any text that is not exactly an interval's caption means "Nothing".
void ChooseByText(Zuno& z) {
  const std::string& text = z.frm.cmbTimeInt.Text();
  for (const Choice& c : kChoices) {
    MenuItem& item = z.frm.*c.item;
    if (c.minutes != -1 && item.Caption() == text) return IntervalCommand(z, item);
  }
  IntervalCommand(z, z.frm.mnuNothing);
}

}  // namespace

void IntervalCommand(Zuno& z, MenuItem& item) {
  frmZUNO& f = z.frm;
  for (const Choice& c : kChoices) (f.*c.item).SetChecked(&(f.*c.item) == &item);
  for (const Choice& c : kChoices)
    if (&(f.*c.item) == &item) f.announceMinutes = c.minutes;
  f.lblTimeInterval.SetCaption("Time Interval  " + item.Caption());
  f.cmbTimeInt.SetText(item.Caption());
}

void ConnectIntervals(Zuno& z) {
  frmZUNO& f = z.frm;
  for (const Choice& c : kChoices) {
    MenuItem* item = &(f.*c.item);
    item->click = [&z, item] { IntervalCommand(z, *item); };
  }
  f.cmbTimeInt.change = [&z] { ChooseByText(z); };
  f.cmbTimeInt.click = [&z] { ChooseByText(z); };
  f.mnuTimeAnounce.click = [] {};
  f.lblTimeInterval.click = [&z] { z.frm.mnuTimeAnounce.click(); };
}

}  // namespace zuno

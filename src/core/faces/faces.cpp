#include "core/faces/faces.h"

#include <cstdio>

#include "core/form/rounding.h"
#include "core/form/text.h"
#include "core/form/time_of_day.h"
#include "core/form/time_text.h"
#include "core/form/zuno.h"

namespace zuno {

void ConnectFaces(Zuno& z) {
  frmZUNO& f = z.frm;
  f.Timer1.SetSecondPhaseMs(kDisplayTickPhaseMs);
  f.Timer1.tick = [&z] { DisplayTick(z); };
  f.mnuDigital.click = [&z] { ShowDigital(z); };
  f.Picture1.click = [&z] { ShowDigital(z); };
  f.mnuAnalog.click = [&z] { ShowAnalog(z); };
  f.lblTime.click = [&z] { ShowAnalog(z); };
}

// Once a second at the turn, and once more at once after a handler that
// blocked past a turn (speech), so the display catches up as speech ends.
namespace {

// A screen reader reads the time off the face shown, by its name.
void NameFaces(frmZUNO& f) {
  if (f.clockText.size() < 11) return;
  const std::string reading = Right(f.clockText, 8) + " " + Mid(f.clockText, 1, 2);
  if (f.Picture1.Visible()) f.Picture1.SetAccessibleName("Analog clock " + reading);
  if (f.lblTime.Visible()) f.lblTime.SetAccessibleName("Time " + reading);
}

}  // namespace

void DisplayTick(Zuno& z) {
  frmZUNO& f = z.frm;
  // The time's caption and its name change together: the view syncs each once.
  const Form::Batch once(f);
  f.clockText = MakeTimeText(f, TimeOfDay(z.platform.clock.Now()));
  f.lblAMPM.SetCaption(Mid(f.clockText, 1, 2));
  f.lblTime.SetCaption(Right(f.clockText, 8));
  NameFaces(f);
}

namespace {

// The face is held by the controls themselves: which one shows, which item is checked.
void ShowFace(Zuno& z, bool analog) {
  frmZUNO& f = z.frm;
  f.lblTime.SetVisible(!analog);
  f.Picture1.SetVisible(analog);
  f.mnuAnalog.SetChecked(analog);
  f.mnuDigital.SetChecked(!analog);
  NameFaces(f);
}

}  // namespace

void ShowDigital(Zuno& z) { ShowFace(z, false); }
void ShowAnalog(Zuno& z) { ShowFace(z, true); }

void ShowDateCaption(Zuno& z) {
  static const char* const kTags[] = {"(Sun)", "(Mon)", "(Tue)", "(Wed)", "(Thr)", "(Fri)", "(Sat)"};
  const LocalTime now = z.platform.clock.Now();
  char day[8];
  std::snprintf(day, sizeof day, "%02d", now.day % 100);
  const char* tag = now.weekday >= 1 && now.weekday <= 7 ? kTags[now.weekday - 1] : "(Lucky Day)";
  z.frm.window.SetCaption(z.platform.clock.MonthName(now.month) + " " + day + tag);
}

void LayoutDial(Zuno& z) {
  frmZUNO& f = z.frm;
  Shape& disc = f.Shape1;
  auto& marks = f.Shape2;
  f.Picture1.Move(1000, 0, 1000, 950);
  disc.SetTop(50);
  disc.SetLeft(100);
  disc.SetWidth(800);
  disc.SetHeight(800);
  marks[0].SetHeight(80);
  marks[0].SetWidth(80);
  for (int i = 1; i <= 3; ++i) {
    marks[i].SetHeight(marks[0].Height());
    marks[i].SetWidth(marks[0].Width());
    marks[i].SetBorderColor(marks[0].BorderColor());
    marks[i].SetFillColor(marks[0].FillColor());
  }
  marks[4].SetHeight(120);
  marks[4].SetWidth(120);

  const int s = marks[0].Height(), c = marks[4].Height();
  marks[0].SetTop(disc.Top() - s / 2);
  marks[1].SetTop(disc.Top() + disc.Height() / 2 - s / 2);
  marks[2].SetTop(disc.Top() + disc.Height() - s / 2);
  marks[3].SetTop(marks[1].Top());
  marks[4].SetTop(disc.Top() + disc.Height() / 2 - c / 2);

  marks[0].SetLeft(disc.Left() + disc.Width() / 2 - s / 2);
  marks[1].SetLeft(disc.Left() + disc.Width() - s / 2);
  marks[2].SetLeft(marks[0].Left());
  marks[3].SetLeft(disc.Left() - s / 2);
  marks[4].SetLeft(disc.Left() + disc.Width() / 2 - c / 2);

  f.Line1[0].SetStart(marks[0].Left() + s / 2, marks[1].Top() + s / 2);
  f.Line1[0].SetBorderWidth(4);
  f.Line1[1].SetStart(f.Line1[0].X1(), f.Line1[0].Y1());
  f.Line1[1].SetBorderWidth(4);
  f.Line1[2].SetStart(f.Line1[0].X1(), f.Line1[0].Y1());
  f.Line1[2].SetBorderWidth(1);

  f.dialX = static_cast<std::int16_t>(RoundHalfEven(marks[0].Left() + marks[0].Width() / 2.0));
  f.dialY = static_cast<std::int16_t>(RoundHalfEven(marks[1].Top() + marks[1].Height() / 2.0));
}

}  // namespace zuno

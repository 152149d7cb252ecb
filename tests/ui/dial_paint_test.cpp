// The dial and the dialog's rules, painted from the model's shapes and lines.
#include <QImage>

#include "ui/control_widgets.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

struct Probe {
  const char* what;
  QPoint px;
  QRgb expected;
};

void ExpectPixels(const QImage& image, const std::vector<Probe>& probes) {
  for (const Probe& p : probes)
    EXPECT_EQ(QColor(image.pixel(p.px)).name(), QColor(p.expected).name()) << p.what << " at " << p.px.x()
                                                                           << "," << p.px.y();
}

QImage Render(QWidget* w) { return w->grab().toImage(); }

// Every part of the dial in a place of its own or crossing another, so the
// stacking shows: disc, minute hand, hour hand, marks, second hand, cap.
TEST_F(ViewTest, DialDrawsItsPartsInOrder) {
  zuno::frmZUNO& f = h.frm;
  f.Picture1.SetVisible(true);
  f.Picture1.Move(3120, 0, 1245, 900);
  f.Shape1.Move(120, 60, 735, 735);
  f.Line1[1].SetStart(500, 450);
  f.Line1[1].SetEnd(730, 450);
  f.Line1[1].SetBorderColor(0x00FF00);
  f.Line1[1].SetBorderWidth(8);
  f.Line1[0].SetStart(500, 450);
  f.Line1[0].SetEnd(730, 450);
  f.Line1[0].SetBorderColor(0xC0FFC0);
  f.Line1[0].SetBorderWidth(4);
  f.Shape2[0].Move(690, 390, 135, 135);
  for (int i = 1; i < 4; ++i) f.Shape2[i].SetVisible(false);
  f.Line1[2].SetStart(760, 200);
  f.Line1[2].SetEnd(760, 700);
  f.Line1[2].SetBorderWidth(2);
  f.Shape2[4].Move(705, 630, 105, 105);

  const QImage image = Render(Main("Picture1"));
  ASSERT_EQ(image.size(), QSize(83, 60));
  const QRgb face = Main("Picture1")->palette().color(QPalette::Button).rgb();
  ExpectPixels(image, {
                          {"back colour", {75, 55}, qRgb(0xFF, 0xFF, 0xFF)},
                          {"disc", {25, 40}, qRgb(0x80, 0x80, 0xFF)},
                          {"disc border", {32, 5}, qRgb(0x00, 0x00, 0xC0)},
                          {"hour hand over the minute hand", {40, 30}, qRgb(0xC0, 0xFF, 0xC0)},
                          {"minute hand over the disc", {40, 27}, qRgb(0x00, 0xFF, 0x00)},
                          {"mark over the hour hand", {48, 31}, qRgb(0xFF, 0xC0, 0xFF)},
                          {"second hand over the mark", {50, 30}, qRgb(0xFF, 0x00, 0x00)},
                          {"cap over the second hand", {50, 45}, face},
                      });

  // A change in the model shows on the next paint.
  f.Line1[0].SetVisible(false);
  ExpectPixels(Render(Main("Picture1")), {{"hidden hour hand", {40, 30}, qRgb(0x00, 0xFF, 0x00)}});
}

TEST_F(ViewTest, DialLinesAreNotDrawnOnTheWindow) {
  h.frm.Line1[0].SetStart(300, 300);
  h.frm.Line1[0].SetEnd(1500, 300);
  h.frm.Line1[0].SetBorderWidth(6);
  h.frm.Line1[0].SetBorderColor(0xFF00FF);
  h.frm.lblTime.SetVisible(false);
  h.frm.lblAMPM.SetVisible(false);
  const QImage image = Render(mainView->ClientArea());
  EXPECT_NE(QColor(image.pixel(50, 20)).name(), QColor(0xFF00FF).name());
}

TEST_F(ViewTest, DialogRulesAreDrawnOnItsClientArea) {
  const QImage image = Render(lanSetView->ClientArea());
  const QRgb back = lanSetView->ClientArea()->palette().color(QPalette::Window).rgb();
  ExpectPixels(image, {
                          {"rule between columns", {160, 20}, qRgb(0, 0, 0)},
                          {"second rule", {320, 20}, qRgb(0, 0, 0)},
                          {"rule under the titles", {100, 40}, qRgb(0, 0, 0)},
                          {"frame's left edge", {9, 150}, qRgb(0, 0, 0)},
                          {"between", {200, 20}, back},
                      });
  h.lanSet.Line2.SetVisible(false);
  ExpectPixels(Render(lanSetView->ClientArea()), {{"hidden rule", {160, 20}, back}});
}

}  // namespace
}  // namespace zuno::ui::test

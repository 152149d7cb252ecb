// The dial and the dialog's rules, painted from the model's shapes and lines.
#include <QImage>

#include "core/faces/faces.h"
#include "ui/control_widgets.h"
#include "ui/shape_painter.h"
#include "ui/twips.h"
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

// The dial as the analog face draws it, at a device pixel ratio, with its
// shapes painted directly or through kept images.
QImage PaintDial(const Surface& dial, double dpr, ShapeImages* images) {
  QImage image(QSize(83, 60) * dpr, QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
  PaintAll(p, dial.Drawing(), QPalette(), images);
  return image;
}

int LargestChannelDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

// Kept images give the dial's pixels, to rounding, at every time and scale,
// and follow the model when a shape changes.
TEST_F(ViewTest, DialShapesFromKeptImagesMatchDirectPainting) {
  zuno::frmZUNO& f = h.frm;
  for (double dpr : {1.0, 2.0, 1.5}) {
    ShapeImages images;
    for (auto [hh, mm, ss] : {std::tuple{10, 8, 30}, std::tuple{3, 47, 13}, std::tuple{12, 0, 59}}) {
      h.clock.SetTime(hh, mm, ss);
      DisplayTick(h.z);
      const QImage direct = PaintDial(f.Picture1, dpr, nullptr);
      const QImage kept = PaintDial(f.Picture1, dpr, &images);
      ASSERT_EQ(direct.size(), kept.size());
      EXPECT_LE(LargestChannelDifference(direct, kept), 1) << "at scale " << dpr << ", " << hh << ":" << mm;
    }
    const QImage before = PaintDial(f.Picture1, dpr, &images);
    f.Shape1.SetFillColor(0x00FFFF);
    f.Shape2[4].Move(f.Shape2[4].Left() + 90, f.Shape2[4].Top(), f.Shape2[4].Width(), f.Shape2[4].Height());
    const QImage after = PaintDial(f.Picture1, dpr, &images);
    EXPECT_GT(LargestChannelDifference(before, after), 100) << "the change shows at scale " << dpr;
    EXPECT_LE(LargestChannelDifference(after, PaintDial(f.Picture1, dpr, nullptr)), 1) << "at scale " << dpr;
    f.Shape1.SetFillColor(0x8080FF);
    f.Shape2[4].Move(f.Shape2[4].Left() - 90, f.Shape2[4].Top(), f.Shape2[4].Width(), f.Shape2[4].Height());
  }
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

// The dialog's layout is stretched to its controls: the rules lie between
// the columns and rows their controls make.
TEST_F(ViewTest, DialogRulesAreDrawnOnItsClientArea) {
  h.frm.mnuLangSet.click();
  const QImage image = Render(lanSetView->ClientArea());
  const QRgb back = lanSetView->ClientArea()->palette().color(QPalette::Window).rgb();
  auto black = [&](int x, int y) { return QColor(image.pixel(x, y)).name() == QColor(Qt::black).name(); };
  // The first black column between two controls of a row, or -1.
  auto ruleBetween = [&](QWidget* left, QWidget* right, int y) {
    for (int x = left->geometry().right() + 1; x < right->geometry().left(); ++x)
      if (black(x, y)) return x;
    return -1;
  };
  const int y = Dialog("chkLangSet", 0)->geometry().center().y();
  const int first = ruleBetween(Dialog("Combo1", 0), Dialog("chkLangSet", 9), y);
  const int second = ruleBetween(Dialog("Combo1", 9), Dialog("chkLangSet", 19), y);
  EXPECT_GE(first, 0) << "rule between columns";
  EXPECT_GE(second, 0) << "second rule";
  EXPECT_TRUE(black(first, 5)) << "the rule runs up to the top";
  bool under = false;  // the rule under the titles
  for (int row = Dialog("Label1", 0)->geometry().bottom() + 1; row < Dialog("chkLangSet", 0)->geometry().top(); ++row)
    under = under || black(Dialog("txtLanFolder", 0)->geometry().center().x(), row);
  EXPECT_TRUE(under) << "rule under the titles";
  EXPECT_TRUE(black(9, y)) << "frame's left edge";
  EXPECT_EQ(QColor(image.pixel(first + 6, 5)).name(), QColor(back).name()) << "beside the rule";
  h.lanSet.Line2.SetVisible(false);
  EXPECT_EQ(QColor(Render(lanSetView->ClientArea()).pixel(first, 5)).name(), QColor(back).name()) << "hidden rule";
}

}  // namespace
}  // namespace zuno::ui::test

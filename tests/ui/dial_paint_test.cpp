// The dial and the dialog's rules, painted from the model's shapes and lines.
#include <QImage>
#include <QPaintEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/faces/faces.h"
#include "ui/control_widgets.h"
#include "ui/shape_painter.h"
#include "ui/qt_text.h"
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

// What Qt asks a widget to paint while this watches it.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget* w) : w_(w) { w->installEventFilter(this); }
  ~PaintedRegion() override { w_->removeEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == w_ && e->type() == QEvent::Paint) region |= static_cast<QPaintEvent*>(e)->region();
    return false;
  }

 private:
  QWidget* w_;
};

// The window's pixels as a backing store of this device pixel ratio holds
// them, w lying at `at` in the window: at 1.5, an odd place puts its origin
// between device pixels.
QImage RenderAt(QWidget* w, double dpr, QPoint at, QWidget::RenderFlags flags = QWidget::DrawWindowBackground |
                                                                             QWidget::DrawChildren) {
  QImage image(int(std::ceil((at.x() + w->width()) * dpr)), int(std::ceil((at.y() + w->height()) * dpr)),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::black);
  w->render(&image, at, QRegion(), flags);
  return image;
}

// Paints region of w over what image shows, as a repaint of it would.
void RenderOver(QImage& image, QWidget* w, QPoint at, const QRegion& region,
                QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren) {
  if (!region.isEmpty()) w->render(&image, at + region.boundingRect().topLeft(), region, flags);
}

int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Whatever Qt has yet to paint, painted: rendering a widget without its
// children leaves it to repaint them once more.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

int Area(const QRegion& r) {
  int area = 0;
  for (const QRect& rect : r) area += rect.width() * rect.height();
  return area;
}

struct ClockTime {
  int h, m, s;
};

std::string Text(double dpr, QPoint at, ClockTime t) {
  return "at scale " + std::to_string(dpr) + ", place " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
         ", " + std::to_string(t.h) + ":" + std::to_string(t.m) + ":" + std::to_string(t.s);
}

// The analog face shown, on the screen as the window has it.
class DialRepaintTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ShowAnalog(h.z);
    QCoreApplication::processEvents();
    dial = Main("Picture1");
    ASSERT_NE(dial, nullptr);
    ASSERT_TRUE(dial->isVisible());
    painted = std::make_unique<PaintedRegion>(dial);
  }
  // What Qt repaints of the dial for a change of the model.
  template <typename F>
  QRegion Repainted(F change) {
    Settle();
    painted->region = {};
    change();
    Settle();
    return painted->region;
  }
  QRegion ShowTime(ClockTime t) {
    return Repainted([&] {
      h.clock.SetTime(t.h, t.m, t.s);
      DisplayTick(h.z);
    });
  }

  QWidget* dial = nullptr;
  std::unique_ptr<PaintedRegion> painted;
};

// From one time to the next: across the dial, with the minute and hour hands
// moving at the turn of a minute and of noon.
const std::vector<std::pair<ClockTime, ClockTime>> kTicks = {
    {{10, 8, 30}, {10, 8, 31}}, {{10, 8, 7}, {10, 8, 8}},    {{10, 8, 59}, {10, 9, 0}},
    {{3, 47, 13}, {3, 47, 14}}, {{12, 0, 59}, {12, 1, 0}},   {{11, 59, 59}, {12, 0, 0}},
    {{7, 22, 44}, {7, 22, 45}}, {{4, 15, 21}, {4, 15, 22}},  {{5, 52, 10}, {9, 3, 40}},
};

// What is drawn again where the surface asks, over what was shown, is what
// drawing it all gives: the hands' old places are cleared, their new ones
// drawn, at whole and fractional scales, with the dial's origin on a device
// pixel or between two.
TEST_F(DialRepaintTest, TickRepaintedWhereAskedIsTheFullPicture) {
  for (double dpr : {1.0, 1.5, 2.0})
    for (QPoint at : {QPoint(0, 0), QPoint(67, 25)})
      for (const auto& [from, to] : kTicks) {
        ShowTime(from);
        QImage shown = RenderAt(dial, dpr, at);
        const QRegion asked = ShowTime(to);
        ASSERT_FALSE(asked.isEmpty()) << Text(dpr, at, to);
        RenderOver(shown, dial, at, asked);
        const QImage full = RenderAt(dial, dpr, at);
        EXPECT_EQ(DifferentPixels(shown, full), 0) << Text(dpr, at, to);
      }
}

// The picture as the surface drew it before it drew parts of itself: fill,
// then every graphic in order, shapes from kept images.
QImage PaintedWhole(QWidget* w, const Surface& model, double dpr, QColor back = QColor(0xFF, 0xFF, 0xFF)) {
  QImage image(QSize(w->width(), w->height()) * dpr, QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::black);
  QPainter p(&image);
  QPalette surface = w->palette();
  surface.setColor(QPalette::Window, back);
  p.fillRect(w->rect(), surface.color(QPalette::Window));
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(1 / TwipsPerPixel(), 1 / TwipsPerPixel());
  ShapeImages images;
  PaintAll(p, model.Drawing(), surface, &images);
  return image;
}

// Shown second by second, repainted only where asked, the dial stays the
// very picture a whole repaint gives, from the one image of its shapes too.
TEST_F(DialRepaintTest, DialKeptUpTickByTickIsThePictureOfAWholePaint) {
  ASSERT_EQ(h.frm.Picture1.BackColor(), 0xFFFFFFu);
  for (double dpr : {1.0, 1.5, 2.0}) {
    ShowTime({9, 59, 50});
    QImage shown = RenderAt(dial, dpr, QPoint());
    for (int s = 51; s < 75; ++s) {
      const ClockTime t{9 + (59 * 60 + s) / 3600, (59 + s / 60) % 60, s % 60};
      RenderOver(shown, dial, QPoint(), ShowTime(t));
      EXPECT_EQ(DifferentPixels(shown, PaintedWhole(dial, h.frm.Picture1, dpr)), 0) << Text(dpr, QPoint(), t);
    }
  }
}

// A dial whose colour, disc or hour hand changes between two ticks keeps
// nothing of the old look under the next ticks' hand, in the window it is
// shown in: across the turn of a minute too.
TEST_F(DialRepaintTest, DialChangedBetweenTicksShowsOnlyTheNewLook) {
  zuno::frmZUNO& f = h.frm;
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"back colour", [&] { f.Picture1.SetBackColor(0xE0F0C0); }},
      {"disc colour", [&] { f.Shape1.SetFillColor(0x80C080); }},
      {"hour hand colour", [&] { f.Line1[0].SetBorderColor(0xC00000); }},
      {"hour hand width", [&] { f.Line1[0].SetBorderWidth(4); }},
  };
  int second = 5;
  auto expectWhole = [&](const std::string& when) {
    EXPECT_EQ(DifferentPixels(ShownOnScreen(dial), PaintedWhole(dial, f.Picture1, 1.0, ToQColor(f.Picture1.BackColor(), {}))),
              0)
        << when;
  };
  for (const auto& c : changes) {
    for (int i = 0; i < 3; ++i, ++second) ShowTime({4, 15 + second / 60, second % 60});
    ASSERT_EQ(DifferentPixels(ShownOnScreen(dial), PaintedWhole(dial, f.Picture1, 1.0, ToQColor(f.Picture1.BackColor(), {}))),
              0)
        << "before the " << c.what;
    Repainted(c.change);
    for (int i = 0; i < 4; ++i, ++second) {
      ShowTime({4, 15 + second / 60, second % 60});
      expectWhole("after the " + std::string(c.what) + ", second " + std::to_string(second));
    }
  }
  // The minute hand moves under the second hand at the turn of the minute:
  // slanting, so that where it lay and where it lies part.
  for (const int minute : {15, 37, 52})
    for (second = 56; second < 63; ++second) {
      ShowTime({4, minute + second / 60, second % 60});
      expectWhole("across the minute " + std::to_string(minute) + ", second " + std::to_string(second));
    }
}

// A second's tick repaints the second hand's old and new bands, not the dial.
TEST_F(DialRepaintTest, TickRepaintsASmallPartOfTheDial) {
  const int surface = dial->width() * dial->height();
  ShowTime({10, 8, 0});
  int most = 0;
  for (int s = 1; s < 60; ++s) {
    const QRegion asked = ShowTime({10, 8, s});
    EXPECT_FALSE(asked.isEmpty()) << "second " << s;
    most = std::max(most, Area(asked));
  }
  EXPECT_LT(most * 4, surface) << most << " of " << surface << " pixels";
  // Across the dial's diagonal a hand's box is mostly beside it.
  ShowTime({10, 8, 7});
  const QRegion diagonal = ShowTime({10, 8, 8});
  const QRect box = diagonal.boundingRect();
  EXPECT_LT(Area(diagonal) * 2, box.width() * box.height()) << Area(diagonal) << " in a box of " << box.width() << "x"
                                                             << box.height();
}

// A hand recoloured, thickened, thinned, hidden or shown again is drawn again
// all over where it was and is: none of its old pixels stay.
// While the digital face shows, the hidden dial's hands move and nothing is
// drawn; back on the dial, the next tick repaints from where they are now.
TEST_F(DialRepaintTest, TicksWhileHiddenLeaveNoStaleHand) {
  ShowTime({3, 10, 5});
  RenderAt(dial, 1.0, QPoint());
  ShowDigital(h.z);
  Settle();
  ASSERT_FALSE(dial->isVisible());
  for (int s = 6; s < 40; ++s) EXPECT_TRUE(ShowTime({3, 10, s}).isEmpty()) << "second " << s;
  ShowAnalog(h.z);
  Settle();
  QImage shown = RenderAt(dial, 1.0, QPoint());
  for (int s = 40; s < 43; ++s) {
    RenderOver(shown, dial, QPoint(), ShowTime({3, 10, s}));
    EXPECT_EQ(DifferentPixels(shown, PaintedWhole(dial, h.frm.Picture1, 1.0)), 0) << "second " << s;
  }
}

TEST_F(DialRepaintTest, HandChangesLeaveNoTraceOfTheOldHand) {
  zuno::frmZUNO& f = h.frm;
  for (auto [dpr, at] : {std::pair{1.0, QPoint()}, std::pair{2.0, QPoint()}, std::pair{1.5, QPoint(67, 25)}}) {
    ShowTime({4, 37, 52});
    for (Line* hand : {&f.Line1[2], &f.Line1[1]}) {
      const std::vector<std::pair<std::string, std::function<void()>>> changes = {
          {"recoloured", [&] { hand->SetBorderColor(0x00A000); }},
          {"thickened", [&] { hand->SetBorderWidth(7); }},
          {"thinned", [&] { hand->SetBorderWidth(1); }},
          {"hidden", [&] { hand->SetVisible(false); }},
          {"shown", [&] { hand->SetVisible(true); }},
          {"moved", [&] { hand->SetEnd(hand->X2() - 200, hand->Y2() + 150); }},
      };
      for (const auto& [what, change] : changes) {
        QImage shown = RenderAt(dial, dpr, at);
        const QImage before = shown;
        RenderOver(shown, dial, at, Repainted(change));
        const QImage full = RenderAt(dial, dpr, at);
        EXPECT_GT(DifferentPixels(before, full), 0) << what << " shows, " << Text(dpr, at, {4, 37, 52});
        EXPECT_EQ(DifferentPixels(shown, full), 0) << what << ", " << Text(dpr, at, {4, 37, 52});
      }
      hand->SetBorderColor(hand == &f.Line1[2] ? 0xFF0000 : 0xC0FFC0);
      hand->SetBorderWidth(hand == &f.Line1[2] ? 1 : 4);
    }
  }
}

// One graphic painted on nothing, as a surface paints it, and what it was
// said to cover on the device's grid it was painted on.
class OneGraphic : public QWidget {
 public:
  explicit OneGraphic(Graphic g) : g_(g) { resize(130, 130); }
  QRegion covers;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QTransform toLogical = QTransform::fromScale(1 / TwipsPerPixel(), 1 / TwipsPerPixel());
    covers = Covers(g_, toLogical, GridOf(p));
    p.setRenderHint(QPainter::Antialiasing);
    p.setWorldTransform(toLogical);
    images_.Paint(p, g_, QPalette());
  }

 private:
  Graphic g_;
  ShapeImages images_;
};

// Every device pixel a line or shape paints lies in a logical pixel it is
// said to cover: any angle, pen, scale and place between device pixels.
TEST_F(ViewTest, GraphicsPaintOnlyWhereTheyAreSaidToCover) {
  std::mt19937 random(20240611);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Line& line = h.frm.Line1[0];
  Shape& shape = h.frm.Shape2[3];
  shape.SetVisible(true);
  int checked = 0;
  for (int i = 0; i < 40; ++i) {
    line.SetStart(in(150, 1800), in(150, 1800));
    line.SetEnd(i % 7 == 0 ? line.X1() : in(150, 1800), in(150, 1800));
    line.SetBorderWidth(in(0, 9));
    shape.SetKind(i % 2 ? ShapeKind::Circle : ShapeKind::Rectangle);
    shape.SetSolid(i % 3 != 0);
    shape.SetFillColor(0x804020);
    shape.SetBorderColor(0x2040FF);
    shape.SetBorderWidth(in(0, 6));
    shape.Move(in(0, 1200), in(0, 1200), in(5, 600), in(5, 600));
    for (Graphic g : {Graphic(&line), Graphic(&shape)}) {
      OneGraphic w(g);
      for (double dpr : {1.0, 1.25, 1.5, 2.0, 3.0})
        for (QPoint at : {QPoint(0, 0), QPoint(1, 3), QPoint(5, 2)}) {
          QImage image(QSize(w.width() + at.x(), w.height() + at.y()) * dpr, QImage::Format_ARGB32_Premultiplied);
          image.setDevicePixelRatio(dpr);
          image.fill(Qt::transparent);
          w.render(&image, at, QRegion(), QWidget::RenderFlags());
          for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
              if (qAlpha(image.pixel(x, y)) == 0) continue;
              // The logical pixel the device's pixel belongs to holds its centre.
              const QPoint logical(int(std::floor((x + 0.5) / dpr)) - at.x(),
                                   int(std::floor((y + 0.5) / dpr)) - at.y());
              ++checked;
              ASSERT_TRUE(w.covers.contains(logical))
                  << (std::holds_alternative<Line*>(g) ? "line " : "shape ") << i << " at scale " << dpr << ", place "
                  << at.x() << "," << at.y() << ": pixel " << x << "," << y << " outside";
            }
        }
    }
  }
  EXPECT_GT(checked, 10000);
}

// The dialog's rules lie where its stretched layout puts them: one changed
// repaints its own band there, and nothing of it stays where it was.
TEST_F(ViewTest, DialogRuleChangesRepaintOnlyTheirBand) {
  h.frm.mnuLangSet.click();
  QWidget* client = lanSetView->ClientArea();
  QCoreApplication::processEvents();
  ASSERT_TRUE(client->isVisible());
  PaintedRegion painted(client);
  Line& rule = h.lanSet.Line2;
  // The surface alone: a field's blinking caret is not the rule's.
  const QWidget::RenderFlags alone = QWidget::DrawWindowBackground;
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"recoloured", [&] { rule.SetBorderColor(0xFF0000); }},
      {"thickened", [&] { rule.SetBorderWidth(5); }},
      {"hidden", [&] { rule.SetVisible(false); }},
      {"shown", [&] { rule.SetVisible(true); }},
      {"thinned", [&] { rule.SetBorderWidth(1); }},
  };
  for (const auto& [what, change] : changes) {
    QImage shown = RenderAt(client, 1.0, QPoint(), alone);
    const QImage before = shown;
    Settle();
    painted.region = {};
    change();
    Settle();
    const QRegion asked = painted.region;
    RenderOver(shown, client, QPoint(), asked, alone);
    const QImage full = RenderAt(client, 1.0, QPoint(), alone);
    EXPECT_GT(DifferentPixels(before, full), 0) << what << " shows";
    EXPECT_EQ(DifferentPixels(shown, full), 0) << what;
    EXPECT_LT(Area(asked) * 4, client->width() * client->height()) << what << ": " << Area(asked);
  }
}

}  // namespace
}  // namespace zuno::ui::test

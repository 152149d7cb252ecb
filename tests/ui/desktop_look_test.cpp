// Both windows as users' desktops draw them: their font size (9, 11, 13 pt),
// their palette (light, dark, high contrast) and, run again by ctest with
// QT_SCALE_FACTOR, their scale. ZUNO_SHOTS=dir saves what was checked.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QToolButton>
#include <map>
#include <memory>

#include "core/faces/faces.h"
#include "ui/contrast.h"
#include "ui/control_widgets.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

enum class Theme { Light, Dark, HighContrast };

const char* NameOf(Theme t) {
  switch (t) {
    case Theme::Light: return "light";
    case Theme::Dark: return "dark";
    case Theme::HighContrast: return "contrast";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn of a new theme left without a name.
  return "";
}

// The palettes users pick: Fusion's own, a dark one as qt6ct's "darker"
// scheme gives, and white on black.
QPalette PaletteOf(Theme t) {
  // The factory hands over ownership of the style. The palette is a value, so it outlives the
  // style freed on return.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  QPalette p = fusion->standardPalette();
  if (t == Theme::Light) return p;
  const bool dark = t == Theme::Dark;
  const QColor window = dark ? QColor(0x35, 0x35, 0x35) : Qt::black;
  const QColor base = dark ? QColor(0x2a, 0x2a, 0x2a) : Qt::black;
  const QColor text = Qt::white;
  const QColor highlight = dark ? QColor(0x2a, 0x82, 0xda) : QColor(Qt::yellow);
  // The Disabled group is not set here and keeps Fusion's colours in each theme.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, window);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, window);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::BrightText, Qt::red);
    p.setColor(g, QPalette::Highlight, highlight);
    // Highlighted text turns black in high contrast because the highlight there is yellow, while
    // the dark theme has white on blue.
    p.setColor(g, QPalette::HighlightedText, dark ? Qt::white : Qt::black);
    p.setColor(g, QPalette::Light, dark ? QColor(0x50, 0x50, 0x50) : QColor(Qt::white));
    p.setColor(g, QPalette::Midlight, dark ? QColor(0x45, 0x45, 0x45) : QColor(Qt::white));
    p.setColor(g, QPalette::Mid, dark ? QColor(0x25, 0x25, 0x25) : QColor(Qt::white));
    p.setColor(g, QPalette::Dark, dark ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
    p.setColor(g, QPalette::Shadow, Qt::black);
    p.setColor(g, QPalette::ToolTipBase, window);
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::PlaceholderText, dark ? QColor(0xa0, 0xa0, 0xa0) : QColor(Qt::yellow));
  }
  return p;
}

struct Desktop {
  double points;
  Theme theme;
};

std::string NameOf(const Desktop& d) {
  return std::to_string(static_cast<int>(d.points)) + "pt_" + NameOf(d.theme);
}

// Sets the desktop's font and palette before the views are built, as the
// platform theme does before any window exists; puts them back after.
class DesktopLook : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    savedFont_ = QApplication::font();
    savedPalette_ = QApplication::palette();
    // A copy of the desktop's font with only the size changed, so family and weight stay those of
    // the machine.
    QFont f = savedFont_;
    f.setPointSizeF(GetParam().points);
    QApplication::setFont(f);
    QApplication::setPalette(PaletteOf(GetParam().theme));
    view_ = std::make_unique<Views>();
  }
  void TearDown() override {
    // The views go first, so no window is alive to react when the font and palette change back.
    view_.reset();
    QApplication::setFont(savedFont_);
    QApplication::setPalette(savedPalette_);
  }

  // Makes the ViewTest fixture usable as a member, since this class already has a fixture base of
  // its own. The using lines open its members to the tests below, and TestBody is defined only
  // because gtest leaves it pure virtual.
  struct Views : ViewTest {
    // gtest runs SetUp only on the test object it creates itself, so this one has to call it.
    Views() { SetUp(); }
    void TestBody() override {}
    using ViewTest::Dialog;
    using ViewTest::Main;
    using ViewTest::h;
    using ViewTest::lanSetView;
    using ViewTest::mainView;
  };

  // The window as drawn, menu bar and client area, in device pixels.
  QImage Shot(QWidget* window, const std::string& what) {
    // The window is rendered even when nothing is to be saved. With ZUNO_SHOTS set, "main" at 9
    // points in the dark theme and a ratio of 1.5 becomes main_9pt_dark_x1.5.png.
    QImage image = window->grab().toImage();
    if (const QByteArray dir = qgetenv("ZUNO_SHOTS"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      const QString scale = QString::number(window->devicePixelRatioF());
      image.save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(what + "_" + NameOf(GetParam())) +
                 "_x" + scale + ".png");
    }
    return image;
  }

  std::unique_ptr<Views> view_;

 private:
  QFont savedFont_;
  QPalette savedPalette_;
};

// The background a widget's text is drawn on: its own where it paints one,
// else its parent's.
QColor BackOf(const QWidget* w, QPalette::ColorRole role) {
  // The walk up ends at the first widget that fills its background, or at one without a parent.
  // Roles other than Window are taken from the widget itself.
  if (role != QPalette::Window || w->autoFillBackground() || !w->parentWidget()) return w->palette().color(role);
  return BackOf(w->parentWidget(), QPalette::Window);
}

// Text colour and background of what a widget draws its text on.
std::pair<QColor, QColor> TextColours(const QWidget* w) {
  // Push buttons, and line edits and combo boxes, have roles of their own. Whatever is left, such
  // as labels, check boxes, group boxes and the menu bar, counts as window text on the nearest
  // painted background.
  if (qobject_cast<const QPushButton*>(w))
    return {w->palette().color(QPalette::ButtonText), w->palette().color(QPalette::Button)};
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w))
    return {w->palette().color(QPalette::Text), w->palette().color(QPalette::Base)};
  return {w->palette().color(QPalette::WindowText), BackOf(w, QPalette::Window)};
}

TEST_P(DesktopLook, EveryMenuTitleIsInTheBar) {
  Shot(view_->mainView.get(), "main");
  QMenuBar* bar = view_->mainView->menuBar();
  ASSERT_EQ(bar->actions().size(), 3);
  for (QAction* a : bar->actions()) {
    // A title counts as shown only if its rectangle has an area and lies wholly inside the bar; a
    // clipped one fails the second check.
    const QRect r = bar->actionGeometry(a);
    EXPECT_FALSE(r.isEmpty()) << a->text().toStdString();
    EXPECT_TRUE(bar->rect().contains(r)) << a->text().toStdString();
  }
  for (auto* b : bar->findChildren<QToolButton*>()) EXPECT_FALSE(b->isVisible()) << "the overflow chevron";
}

TEST_P(DesktopLook, MainWindowControlsAreWhole) {
  const QRect client = view_->mainView->ClientArea()->rect();
  for (const char* name : {"lblAMPM", "lblTime", "lblAlarmTime", "cmbLanguage", "lblTimeInterval", "cmbTimeInt",
                           "cmdNowTime"}) {
    QWidget* w = view_->Main(name);
    // geometry() is in the parent's coordinates and the client's rect() starts at 0,0, so the two
    // compare without mapping for direct children of the client area.
    EXPECT_TRUE(client.contains(w->geometry())) << name;
  }
  // What the boxes show fits them.
  auto* time = view_->Main<QPushButton>("cmdNowTime");
  EXPECT_LE(QFontMetrics(time->font()).horizontalAdvance(time->text()), time->width()) << "Time";
  auto* interval = view_->Main<QComboBox>("cmbTimeInt");
  EXPECT_GE(interval->lineEdit()->height(), QFontMetrics(interval->font()).height()) << "interval box";
}

TEST_P(DesktopLook, LanguageSettingShowsEveryNameAndTypeWhole) {
  // The dialog is opened through its menu entry, as a user does, and waited for, so that what
  // follows measures it as shown.
  view_->h.frm.mnuLangSet.click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_->lanSetView.get()));
  Shot(view_->lanSetView.get(), "lanset");
  const QRect client = view_->lanSetView->ClientArea()->rect();
  // The three control arrays run in parallel: index i is the folder, type and check box of one
  // language, 0 to 28.
  for (int i = 0; i < 29; ++i) {
    auto* folder = view_->Dialog<QLineEdit>("txtLanFolder", i);
    auto* type = view_->Dialog<QComboBox>("Combo1", i);
    auto* check = view_->Dialog<QCheckBox>("chkLangSet", i);
    for (QWidget* w : std::initializer_list<QWidget*>{folder, type, check})
      EXPECT_TRUE(client.contains(w->geometry())) << w->objectName().toStdString();
    const QFontMetrics fm(folder->font());
    // The field's text area: the box less its frame and Qt's margins.
    EXPECT_LE(fm.horizontalAdvance(folder->text()) + 2 * 1 + 4, folder->width()) << folder->text().toStdString();
    // Two pixels more than the font's height, one above and one below: a 15 pixel font needs a
    // field of at least 17.
    EXPECT_GE(folder->height(), fm.height() + 2) << folder->text().toStdString();
    const QFontMetrics tm(type->font());
    // Measured against the inner line edit, not the whole combo box, whose width also holds the
    // drop-down button.
    EXPECT_LE(tm.horizontalAdvance(type->currentText()) + 2, type->lineEdit()->width()) << i;
    EXPECT_GE(type->lineEdit()->height(), tm.height()) << i;
    // The size hint counts the indicator and its spacing as well as the text.
    EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
    // Without this, a caption made to fit by a smaller font would pass the width check above.
    EXPECT_EQ(check->font().pointSizeF(), check->parentWidget()->font().pointSizeF()) << "not shrunk";
    EXPECT_FALSE(folder->geometry().intersects(type->geometry())) << i;
    EXPECT_FALSE(check->geometry().intersects(folder->geometry())) << i;
  }
}

TEST_P(DesktopLook, EveryTextIsReadable) {
  view_->h.frm.mnuLangSet.click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_->lanSetView.get()));
  for (FormView* v : {view_->mainView.get(), view_->lanSetView.get()}) {
    const auto [menuText, menuBack] = TextColours(v->menuBar());
    EXPECT_GE(Contrast(menuText, menuBack), kTextContrast) << "menu bar";
    for (QWidget* w : v->ClientArea()->findChildren<QWidget*>()) {
      // findChildren() also goes into the widgets, so a combo box's inner line edit turns up too.
      // Only direct children are judged, the combo box standing for its parts; hidden controls are
      // passed over.
      if (!w->isVisible() || w->parentWidget() != v->ClientArea()) continue;
      // Keeps the kinds that draw text; QAbstractButton takes in both push buttons and check
      // boxes.
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
          !qobject_cast<QComboBox*>(w) && !qobject_cast<QGroupBox*>(w))
        continue;
      const auto [text, back] = TextColours(w);
      EXPECT_GE(Contrast(text, back), kTextContrast)
          << w->objectName().toStdString() << ": " << text.name().toStdString() << " on " << back.name().toStdString();
    }
  }
}

// The dialog's rules and frame stand out from the window they lie on.
TEST_P(DesktopLook, DialogLinesAreVisible) {
  view_->h.frm.mnuLangSet.click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_->lanSetView.get()));
  ShapeSurface* client = view_->lanSetView->ClientArea();
  const QImage image = client->grab().toImage();
  // Widget geometry is in logical pixels but the image is in device pixels, so each coordinate
  // below is multiplied: at a ratio of 2, logical 100 is image column 200.
  const qreal dpr = image.devicePixelRatio();
  const QColor back = client->palette().color(QPalette::Window);
  const QRect left = view_->Dialog("Combo1", 0)->geometry(), right = view_->Dialog("chkLangSet", 9)->geometry();
  // One row of pixels through the middle of the first type box serves both scans.
  const int y = static_cast<int>(left.center().y() * dpr);
  // Keeps the strongest contrast found between the type box and the check box to its right. It
  // starts at 1 and can only grow, so a gap with nothing drawn in it leaves it there.
  // QRect::right() is the last column inside the box, hence the + 1 to start just past it.
  double best = 1;  // the rule between the first two columns
  for (int x = static_cast<int>((left.right() + 1) * dpr); x < static_cast<int>(right.left() * dpr); ++x)
    best = std::max(best, Contrast(image.pixelColor(x, y), back));
  EXPECT_GE(best, kLineContrast) << "rule between the columns";
  double frame = 1;  // the frame's left edge, left of the first check box
  // The same scan from the client's left edge up to the first check box, where only the frame
  // should differ from the background.
  for (int x = 0; x < static_cast<int>(view_->Dialog("chkLangSet", 0)->geometry().left() * dpr); ++x)
    frame = std::max(frame, Contrast(image.pixelColor(x, y), back));
  EXPECT_GE(frame, kLineContrast) << "frame";
}

// The last argument names each instance by its desktop instead of a number, as in
// Desktops/DesktopLook.EveryTextIsReadable/13pt_dark. High contrast runs at 9 and 11 points, the
// other themes at 13 as well.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopLook,
                         ::testing::Values(Desktop{9, Theme::Light}, Desktop{11, Theme::Light},
                                           Desktop{13, Theme::Light}, Desktop{9, Theme::Dark},
                                           Desktop{11, Theme::Dark}, Desktop{13, Theme::Dark},
                                           Desktop{9, Theme::HighContrast}, Desktop{11, Theme::HighContrast}),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace zuno::ui::test

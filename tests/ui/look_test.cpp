// The window's look where the look is the behaviour: whole captions inside
// their borders, menus that show marks only where the model keeps one, lists
// that highlight what they show, crisp hands, a bold Stop, one icon.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QSvgRenderer>
#include <QTest>
#include <cstring>
#include <functional>
#include <map>

#include "core/faces/faces.h"
#include "ui/app_icon.h"
#include "ui/bold_style.h"
#include "ui/caption_fit.h"
#include "ui/control_widgets.h"
#include "ui/font_faces.h"
#include "ui/menu_view.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

// A pixel is ink when it is far from the background in any channel.
bool IsInk(QRgb pixel, QRgb back) {
  return std::abs(qRed(pixel) - qRed(back)) + std::abs(qGreen(pixel) - qGreen(back)) +
             std::abs(qBlue(pixel) - qBlue(back)) > 60;
}

// The commonest colour inside rect: the background the caption sits on.
QRgb Background(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> count;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++count[image.pixel(x, y)];
  return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })
      ->first;
}

// The bounding box of the ink inside rect (empty: none).
QRect InkBox(const QImage& image, const QRect& rect, QRgb back) {
  QRect box;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (IsInk(image.pixel(x, y), back)) box |= QRect(x, y, 1, 1);
  return box;
}

int InkCount(const QImage& image, QRgb back) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += IsInk(image.pixel(x, y), back);
  return n;
}

// The caption as the label's font and colours draw it with no box around it.
QSize FreeInkSize(const QLabel* l, int width, QRgb back) {
  QImage image(width, 400, QImage::Format_RGB32);
  image.fill(back);
  QPainter p(&image);
  p.setFont(l->font());
  p.setPen(l->palette().color(QPalette::WindowText));
  p.drawText(QRect(0, 0, width, 400), int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0),
             l->text());
  p.end();
  return InkBox(image, image.rect(), back).size();
}

class LookTest : public ViewTest {
 protected:
  std::vector<QLabel*> BorderedLabels() {
    std::vector<QLabel*> v;
    for (const char* name : {"lblTime", "lblAMPM", "lblTimeInterval", "lblAlarmTime"})
      v.push_back(Main<QLabel>(name));
    for (int k = 0; k < 3; ++k) {
      v.push_back(Dialog<QLabel>("Label1", k));
      v.push_back(Dialog<QLabel>("Label2", k));
    }
    return v;
  }

  void ExpectWholeCaptionInside(QLabel* l, const std::string& when) {
    const std::string what = l->objectName().toStdString() + " \"" + l->text().toStdString() + "\" " + when;
    ASSERT_EQ(l->frameShape(), QFrame::Box) << what;
    const QImage image = l->grab().toImage();
    const int f = l->frameWidth();
    const QRect inside = image.rect().adjusted(f, f, -f, -f);
    const QRgb back = Background(image, inside);
    const QRect ink = InkBox(image, inside, back);
    ASSERT_FALSE(ink.isEmpty()) << what;
    // The ring of pixels next to the border carries no glyph.
    EXPECT_GT(ink.top(), inside.top()) << what;
    EXPECT_LT(ink.bottom(), inside.bottom()) << what;
    EXPECT_GT(ink.left(), inside.left()) << what;
    EXPECT_LT(ink.right(), inside.right()) << what;
    // No control over the label hides any of it.
    for (QObject* o : l->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == l || qobject_cast<QLabel*>(sibling) || !sibling->isVisible()) continue;
      EXPECT_FALSE(ink.translated(l->pos()).intersects(sibling->geometry()))
          << what << " lies under " << sibling->objectName().toStdString();
    }
    // Nothing is cut: the ink is as large as the caption drawn freely.
    const QSize free = FreeInkSize(l, inside.width(), back);
    EXPECT_EQ(ink.size(), free) << what;
    // And its text width fits the box: no line runs past it.
    const QFontMetrics fm(l->font());
    const QRect laid = fm.boundingRect(QRect(QPoint(0, 0), inside.size()),
                                       int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), l->text());
    EXPECT_LE(laid.width(), inside.width()) << what;
  }

  QAction* Action(const MenuItem& m) { return mainView->Menus().ActionOf(&m); }
};

TEST_F(LookTest, BorderedLabelsShowTheirWholeCaptionInsideTheBorder) {
  h.lanSet.window.SetVisible(true);
  const int times[][3] = {{10, 8, 30}, {12, 59, 59}, {0, 0, 0}, {23, 47, 58}, {1, 11, 11}, {8, 48, 8}};
  for (const auto& t : times) {
    h.clock.SetTime(t[0], t[1], t[2]);
    DisplayTick(h.z);
    ASSERT_TRUE(Main("lblTime")->isVisible());
    const std::string when = "at " + std::to_string(t[0]) + ":" + std::to_string(t[1]) + ":" + std::to_string(t[2]);
    for (QLabel* l : BorderedLabels()) ExpectWholeCaptionInside(l, when);
  }
  // The texts the commands put there, too.
  for (const char* caption : {"Time Interval  30min", "Time Interval  Nothing", "Time Interval  1hour"}) {
    h.frm.lblTimeInterval.SetCaption(caption);
    ExpectWholeCaptionInside(Main<QLabel>("lblTimeInterval"), "");
  }
  h.frm.lblAlarmTime.SetCaption("alarm 23:59");
  ExpectWholeCaptionInside(Main<QLabel>("lblAlarmTime"), "");
}

// Each second only the digits that changed are drawn again, and what the
// window then shows is the time drawn whole: no ink of the old digits stays,
// none of the new is cut, and the border is untouched. Other faces too: a
// face that kerns or whose digits differ in width is drawn whole, as right.
TEST_F(LookTest, ANewTimeRedrawsOnlyTheDigitsThatChanged) {
  struct Painted : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } painted;
  auto* time = Main<QLabel>("lblTime");
  time->installEventFilter(&painted);
  auto shown = [&] { return ShownOnScreen(time); };
  // From the time before to the time shown; how many digits change.
  const struct {
    int h, m, s, changed;
  } steps[] = {{10, 8, 30, 2}, {10, 8, 31, 1}, {10, 8, 32, 1}, {10, 8, 38, 1}, {10, 8, 39, 1}, {10, 8, 40, 2},
               {10, 9, 0, 3},  {10, 10, 0, 2}, {11, 0, 0, 3},  {11, 0, 2, 1},  {9, 59, 59, 6}};
  const Font design = h.frm.lblTime.GetFont();
  const Font faces[] = {design, {"DejaVu Sans", 20, false, false}, {"DejaVu Serif", 22, true, true},
                        {"IPAGothic", 18, false, true}};
  for (const Font& face : faces) {
    h.frm.lblTime.SetFont(face);
    h.clock.SetTime(10, 8, 29);
    DisplayTick(h.z);
    QCoreApplication::processEvents();
    const int inside = time->contentsRect().width();
    int narrow = 0;
    for (const auto& t : steps) {
      painted.region = QRegion();
      const QString before = time->text();
      h.clock.SetTime(t.h, t.m, t.s);
      DisplayTick(h.z);
      QCoreApplication::processEvents();
      const std::string when = face.name + " " + time->text().toStdString();
      const QRect drawn = painted.region.boundingRect();
      ASSERT_FALSE(drawn.isEmpty()) << when;
      const QImage whole = time->grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shown(), whole) << when << ": the window does not show the time drawn whole";
      // The design's digits share one advance; a centred time that grew or
      // shrank would move every glyph, and all of it would be drawn again.
      const QFontMetricsF fm(time->font());
      if (&face == &faces[0] && t.changed <= 2 &&
          fm.horizontalAdvance(before) == fm.horizontalAdvance(time->text())) {
        ++narrow;
        EXPECT_TRUE(time->contentsRect().contains(drawn)) << when << ": the border was drawn again";
        EXPECT_LT(drawn.width(), inside / 2)
            << when << ": " << t.changed << " digits took " << drawn.width() << " of " << inside;
      }
    }
    if (&face == &faces[0]) {
      EXPECT_GE(narrow, 4);
    }
  }
}

// While the dial shows, the hidden time is not drawn second by second; shown
// again, it reads the time of now, names it so, and is drawn whole.
TEST_F(LookTest, TheTimeShownAgainReadsNow) {
  auto* time = Main<QLabel>("lblTime");
  h.clock.SetTime(10, 8, 29);
  DisplayTick(h.z);
  ShowAnalog(h.z);
  QCoreApplication::processEvents();
  ASSERT_FALSE(time->isVisible());
  for (int s = 30; s < 46; ++s) {
    h.clock.SetTime(10, 8, s);
    DisplayTick(h.z);
    QCoreApplication::processEvents();
  }
  ShowDigital(h.z);
  QCoreApplication::processEvents();
  ASSERT_TRUE(time->isVisible());
  EXPECT_EQ(time->text().toStdString(), h.frm.lblTime.Caption());
  EXPECT_EQ(time->text().toStdString(), "10:08:45");
  EXPECT_EQ(time->accessibleName().toStdString(), h.frm.lblTime.AccessibleName());
  EXPECT_EQ(ShownOnScreen(time), time->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Where some digits fit a box and others would not, every time gets the one
// font that holds them all: the time keeps its size from second to second.
TEST_F(LookTest, TimesShareTheFontThatHoldsEveryDigit) {
  const QFont design = ToQFont(h.frm.lblTime.GetFont(), QFont());
  const int flags = Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap;
  const QStringList times = {"10:08:30", "12:59:59", "00:00:00", "23:47:58", "01:11:11", "08:48:08"};
  auto fitsAll = [&](const QFont& f, QSize box) {
    for (char d = '0'; d <= '9'; ++d)
      if (!TextFits(f, QString(8, QChar(d)).replace(2, 1, ":").replace(5, 1, ":"), box, flags)) return false;
    return true;
  };
  // The narrowest box where some time still fits at the design size.
  const QFontMetrics fm(design);
  QSize box;
  for (int w = fm.horizontalAdvance("00:00:00") + fm.height(); w > 0; --w) {
    const QSize b(w, fm.height() + 4);
    const bool some = std::any_of(times.begin(), times.end(), [&](const QString& t) { return TextFits(design, t, b, flags); });
    if (some && !fitsAll(design, b)) {
      box = b;
      break;
    }
  }
  ASSERT_TRUE(box.isValid()) << "no box where the digits' ink decides the fit";
  const QFont shared = FitText(design, times[0], box, flags);
  EXPECT_TRUE(fitsAll(shared, box));
  for (const QString& t : times) {
    EXPECT_EQ(FitText(design, t, box, flags), shared) << t.toStdString();
    EXPECT_TRUE(TextFits(shared, t, box, flags)) << t.toStdString();
  }
  // A caption with no digits is fitted on its own.
  EXPECT_TRUE(TextFits(FitText(design, "AM", box, flags), "AM", box, flags));
}

// The fit is the largest half-point size at which the face, or else its
// condensed cut, holds the caption: the same answer as trying every size
// from the design's down, whatever order the sizes are probed in.
TEST_F(LookTest, FitIsTheLargestSizeThatHolds) {
  const QFont design = ToQFont(h.frm.lblTime.GetFont(), QFont());
  const int flags = Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap;
  auto reference = [&](const QString& text, QSize box) {
    if (TextFits(design, text, box, flags)) return design;
    for (double points = design.pointSizeF(); points >= 6; points -= 0.5)
      for (int stretch : {int(design.stretch()), int(QFont::Condensed)}) {
        QFont f = design;
        f.setPointSizeF(points);
        f.setStretch(stretch);
        if (TextFits(f, text, box, flags)) return f;
      }
    return design;
  };
  const QStringList texts = {"Time Interval  Nothing", "alarm OFF", "Japanese", "Language Setting dialog text that wraps"};
  for (const QString& text : texts)
    for (QSize box : {QSize(40, 20), QSize(90, 18), QSize(120, 40), QSize(150, 25), QSize(200, 60), QSize(8, 8)}) {
      const QFont want = reference(text, box);
      const QFont got = FitText(design, text, box, flags);
      EXPECT_EQ(got.pointSizeF(), want.pointSizeF()) << text.toStdString() << " in " << box.width() << "x" << box.height();
      EXPECT_EQ(got.stretch(), want.stretch()) << text.toStdString() << " in " << box.width() << "x" << box.height();
    }
}

TEST_F(LookTest, AutoSizedLabelFitsItsCaptionSnugly) {
  h.clock.SetTime(15, 0, 0);
  DisplayTick(h.z);
  auto* ampm = Main<QLabel>("lblAMPM");
  const QFontMetrics fm(ampm->font());
  EXPECT_EQ(ampm->text(), "PM");
  // Its border and a pixel of air around one line of text.
  EXPECT_LE(ampm->height(), fm.height() + 2 * ampm->frameWidth() + 2);
}

TEST_F(LookTest, CheckBoxAndButtonCaptionsFitTheirBoxes) {
  std::vector<QAbstractButton*> buttons;
  for (int i = 0; i < kSlotCount; ++i) buttons.push_back(Dialog<QCheckBox>("chkLangSet", i));
  for (const char* name : {"cmdOK", "cmdCancel"}) buttons.push_back(Dialog<QPushButton>(name));
  // (chkAlarmOn is drawn with room for its box alone; Label1 names it.)
  for (const char* name : {"cmdNowTime", "cmdAlrmOK", "cmdAlarmCancel", "cmdAlarmTime", "cmdAlarmStop",
                           "cmdStopTest"})
    buttons.push_back(Main<QAbstractButton>(name));
  for (QAbstractButton* b : buttons) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
    const QRect room =
        b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, b);
    const QFontMetrics fm(b->font());
    EXPECT_LE(fm.horizontalAdvance(b->text()), room.width()) << b->objectName().toStdString();
    EXPECT_LE(fm.height(), b->height()) << b->objectName().toStdString();
    EXPECT_GE(b->font().pointSizeF(), 6) << b->objectName().toStdString();
  }
  // A caption that fits keeps the design size.
  EXPECT_EQ(Main("cmdAlarmStop")->font().pointSizeF(), 48);
}

// Fitting a caption loads a font for each size it tries, so a hidden control
// is fitted only once it is shown, and then as any other.
TEST_F(LookTest, AHiddenControlIsFittedWhenShown) {
  auto* stop = Main<QPushButton>("cmdAlarmStop");
  ASSERT_FALSE(stop->isVisible());
  const QString caption = "Stop the alarm";
  h.frm.cmdAlarmStop.SetCaption(caption.toStdString());
  EXPECT_EQ(stop->font().pointSizeF(), 48);
  h.frm.cmdAlarmStop.SetVisible(true);
  h.frm.cmdAlarmStop.SetLeft(0);  // off the window it would stay unseen
  ASSERT_TRUE(stop->isVisible());
  QStyleOptionButton opt;
  opt.initFrom(stop);
  opt.text = caption;
  const QRect room = stop->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, stop);
  EXPECT_LT(stop->font().pointSizeF(), 48);
  EXPECT_LE(QFontMetrics(stop->font()).horizontalAdvance(caption), room.width());
}

// Every action of a menu tree, with the model item it stands for.
void ForEachAction(const MenuView& menus, const std::vector<MenuItem*>& items,
                   const std::function<void(const MenuItem&, QAction*)>& f) {
  for (MenuItem* m : items) {
    f(*m, menus.ActionOf(m));
    ForEachAction(menus, m->items, f);
  }
}

TEST_F(LookTest, MenuItemsAreCheckableOnlyWhileTheModelKeepsAMark) {
  auto expectHonest = [&](const std::string& when) {
    int actions = 0;
    ForEachAction(mainView->Menus(), h.frm.menuBar, [&](const MenuItem& m, QAction* a) {
      ASSERT_NE(a, nullptr) << m.Name();
      ++actions;
      if (m.IsSeparator()) {
        EXPECT_TRUE(a->isSeparator()) << m.Name();
        EXPECT_TRUE(a->text().isEmpty()) << m.Name() << " " << when;
        EXPECT_FALSE(a->isCheckable()) << m.Name();
        return;
      }
      EXPECT_FALSE(a->isSeparator()) << m.Name();
      EXPECT_EQ(a->isCheckable(), m.Checked()) << m.Name() << " " << when;
      EXPECT_EQ(a->isChecked(), m.Checked()) << m.Name() << " " << when;
    });
    EXPECT_GT(actions, 50);
  };
  expectHonest("after start-up");
  const std::vector<std::pair<MenuItem*, const char*>> commands = {
      {&h.frm.mnu15Min, "15min"}, {&h.frm.mnuAnalog, "Analog"},  {&h.frm.mnuDigital, "Digital"},
      {&h.frm.mnu1Min, "1min"},   {&h.frm.SlotItem(2), "English"}, {&h.frm.mnuUser00, "Random"},
      {&h.frm.mnuAlarmOn, "AlarmON"}, {&h.frm.mnuAlarmOn, "AlarmON again"},
  };
  for (auto [item, what] : commands) {
    item->click();
    expectHonest(std::string("after ") + what);
  }
  // The commands that keep no mark show none, whatever happened before.
  for (const MenuItem* m : {&h.frm.mnuLangSet, &h.frm.mnuInfo, &h.frm.mnuEnd, &h.frm.mnuHour})
    EXPECT_FALSE(Action(*m)->isCheckable()) << m->Name();
  ForEachAction(lanSetView->Menus(), h.lanSet.menuBar,
                [](const MenuItem& m, QAction* a) { EXPECT_FALSE(a->isCheckable()) << m.Name(); });
}

TEST_F(LookTest, ComboBoxHighlightsTheEntryItShows) {
  auto* list = Main<QComboBox>("cmbLanguage");
  ComboBox& model = h.frm.cmbLanguage;
  auto expectAgree = [&](const std::string& when) {
    ASSERT_EQ(list->count(), model.ListCount()) << when;
    for (int i = 0; i < list->count(); ++i)
      EXPECT_EQ(list->itemText(i).toStdString(), model.List()[static_cast<size_t>(i)]) << when;
    const auto first = std::find(model.List().begin(), model.List().end(), model.Text());
    const int expected = first == model.List().end() ? -1 : int(first - model.List().begin());
    EXPECT_EQ(list->currentIndex(), expected) << when;
    EXPECT_EQ(list->currentText().toStdString(), model.Text()) << when;
  };
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"clear", [&] { model.Clear(); }},
      {"text before any entry", [&] { model.SetText("German"); }},
      {"add Japanese", [&] { model.AddItem("Japanese"); }},
      {"add German", [&] { model.AddItem("German"); }},
      {"add a second German", [&] { model.AddItem("German"); }},
      {"add Random", [&] { model.AddItem("Random"); }},
      {"text Random", [&] { model.SetText("Random"); }},
      {"text not listed", [&] { model.SetText("Thai"); }},
      {"text German", [&] { model.SetText("German"); }},
      {"user picks the last", [&] { model.UserPicked(3); }},
      {"clear and refill with the same count", [&] {
         model.Clear();
         for (const char* s : {"A", "B", "C", "Random"}) model.AddItem(s);
       }},
      {"text B", [&] { model.SetText("B"); }},
  };
  expectAgree("at start");
  for (const auto& [what, step] : steps) {
    step();
    expectAgree(what);
  }
  // The first Down moves to the entry after the one shown.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(model.Text(), "C");
  EXPECT_EQ(list->currentIndex(), 2);

  // The dialog's type boxes too.
  h.lanSet.Combo1[3].SetText("Ge");
  auto* type = Dialog<QComboBox>("Combo1", 3);
  EXPECT_EQ(type->currentText(), "Ge");
  EXPECT_EQ(type->itemText(type->currentIndex()), "Ge");
}

TEST_F(LookTest, ComboBoxesCompleteNothingAndBuildNoCompleter) {
  // The dialog makes its widgets when first shown or asked for one.
  ASSERT_NE(lanSetView->WidgetOf("Combo1", 0), nullptr);
  int boxes = 0;
  for (QWidget* view : {static_cast<QWidget*>(mainView.get()), static_cast<QWidget*>(lanSetView.get())})
    for (QComboBox* c : view->findChildren<QComboBox*>()) {
      ++boxes;
      EXPECT_TRUE(c->isEditable()) << c->objectName().toStdString();
      EXPECT_EQ(c->completer(), nullptr) << c->objectName().toStdString();
      EXPECT_TRUE(c->findChildren<QCompleter*>().isEmpty()) << c->objectName().toStdString();
    }
  EXPECT_EQ(boxes, 2 + kSlotCount);
  // Typing the start of an entry completes nothing.
  auto* list = Main<QComboBox>("cmbLanguage");
  list->lineEdit()->clear();
  h.frm.cmbLanguage.SetText("");
  QTest::keyClicks(list->lineEdit(), "Eng");
  EXPECT_EQ(list->lineEdit()->text(), "Eng");
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "Eng");
}

TEST_F(LookTest, LongTextsShowTheirStart) {
  const std::string name = "a very long voice folder name indeed";
  h.lanSet.txtLanFolder[9].SetText(name);
  auto* edit = Dialog<QLineEdit>("txtLanFolder", 9);
  EXPECT_EQ(edit->text().toStdString(), name);
  EXPECT_EQ(edit->cursorPosition(), 0);
  h.frm.cmbLanguage.SetText(name);
  EXPECT_EQ(Main<QComboBox>("cmbLanguage")->lineEdit()->cursorPosition(), 0);

  // The user's own typing keeps the cursor where the user put it.
  h.lanSet.window.SetVisible(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(lanSetView.get()));
  edit->setFocus();
  edit->setCursorPosition(2);
  QTest::keyClicks(edit, "xy");
  EXPECT_EQ(h.lanSet.txtLanFolder[9].Text(), "a xyvery long voice folder name indeed");
  EXPECT_EQ(edit->cursorPosition(), 4);
  auto* list = Main<QComboBox>("cmbLanguage");
  list->lineEdit()->setCursorPosition(1);
  QTest::keyClicks(list->lineEdit(), "Z");
  EXPECT_EQ(list->lineEdit()->cursorPosition(), 2);
}

TEST_F(LookTest, FocusStartsOnTheTimeButton) {
  EXPECT_EQ(mainView->focusWidget(), Main("cmdNowTime"));
  int spoken = 0;
  h.frm.cmdNowTime.click = [&] { ++spoken; };
  QTest::keyClick(mainView.get(), Qt::Key_Return);
  EXPECT_EQ(spoken, 1);
  // A stray key edits no list.
  const std::string before = h.frm.cmbLanguage.Text();
  QTest::keyClicks(mainView->focusWidget(), "xq");
  EXPECT_EQ(h.frm.cmbLanguage.Text(), before);
}

TEST_F(LookTest, LanguageSetBringsAnOpenDialogToTheFront) {
  h.frm.mnuLangSet.click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(lanSetView.get()));
  mainView->raise();
  mainView->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mainView.get()));
  h.frm.mnuLangSet.click();
  EXPECT_TRUE(QTest::qWaitForWindowActive(lanSetView.get()));
  // Shown by no command, a hidden dialog stays hidden.
  h.lanSet.window.SetVisible(false);
  lanSetView->BringToFront();
  EXPECT_FALSE(lanSetView->isVisible());
}

// A second hand at 15 and 45 seconds lies on one pixel row, pure red.
TEST_F(LookTest, HorizontalSecondHandIsOneCrispRow) {
  for (int second : {15, 45}) {
    h.clock.SetTime(3, 30, second);
    DisplayTick(h.z);
    h.frm.mnuAnalog.click();
    const QImage image = Main("Picture1")->grab().toImage();
    const Line& hand = h.frm.Line1[2];
    ASSERT_EQ(hand.Y1(), hand.Y2());
    // Along the hand, clear of its round tip and of the cap over the centre.
    const int centre = hand.X1() / 15, from = std::min(hand.X1(), hand.X2()) / 15 + 2,
              to = std::max(hand.X1(), hand.X2()) / 15 - 2;
    ASSERT_LT(from + 10, to);
    for (int x = from; x <= to; ++x) {
      if (std::abs(x - centre) < 7) continue;
      int red = 0, tinted = 0;
      for (int y = 0; y < image.height(); ++y) {
        const QColor c(image.pixel(x, y));
        if (c.red() == 255 && c.green() == 0 && c.blue() == 0) ++red;
        else if (c.red() > c.blue() + 40 && c.green() < 100) ++tinted;
      }
      EXPECT_EQ(red, 1) << "column " << x << " at second " << second;
      EXPECT_EQ(tinted, 0) << "column " << x << " at second " << second;
    }
  }
}

TEST_F(LookTest, StopButtonIsBold) {
  h.frm.cmdAlarmStop.Move(0, 0, 2775, 1215);
  h.frm.cmdAlarmStop.SetVisible(true);
  auto* stop = Main<QPushButton>("cmdAlarmStop");
  EXPECT_TRUE(stop->font().bold());
  auto ink = [&] {
    const QImage image = stop->grab().toImage();
    return InkCount(image, stop->palette().color(QPalette::Button).rgb());
  };
  const int bold = ink();
  Font regular = h.frm.cmdAlarmStop.GetFont();
  regular.bold = false;
  h.frm.cmdAlarmStop.SetFont(regular);
  const int plain = ink();
  EXPECT_GT(bold, plain * 6 / 5) << "bold " << bold << ", regular " << plain;
}

// The digits drawn again alone, from the glyphs of the line laid out a
// second before, land where a whole redraw puts them: in every box width
// from one to the next (a centred line starts on every 1/128 of a pixel
// the advances allow), left, centred and right, at several sizes.
TEST(ClickLabelDigits, ChangedDigitsLandWhereAWholeRedrawPutsThem) {
  QWidget window;
  window.resize(420, 100);
  BoldTextStyle style;
  auto* label = new ClickLabel(&window);
  label->setStyle(&style);
  label->setFrameShape(QFrame::Box);
  label->setMargin(1);
  label->setIndent(0);
  label->setWordWrap(true);
  label->setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
  pal.setColor(QPalette::Window, Qt::white);
  label->setPalette(pal);
  struct Painted : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } painted;
  label->installEventFilter(&painted);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto shown = [&] { return ShownOnScreen(label); };
  int partial = 0;
  // The design's face for the time, by the name it gives, and another.
  for (const char* family : {"ＭＳ Ｐ明朝", "DejaVu Sans"})
    for (double points : {11.5, 17.0, 24.0})
      for (Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight})
        for (int width = 200; width < 208; ++width) {
          QFont font(ResolveFamily(QString::fromUtf8(family)));
          font.setPointSizeF(points);
          font.setBold(true);
          font.setItalic(true);
          label->setFont(font);
          label->setAlignment(Qt::AlignTop | align);
          label->setGeometry(10, 10, width, 60);
          // The first change lays the line out, the second swaps its glyphs;
          // the second time round, what was drawn is copied as kept.
          for (const char* next : {"10:08:28", "10:08:29", "10:08:30", "10:09:41", "10:08:28", "10:08:29",
                                   "10:08:30"}) {
            if (!std::strcmp(next, "10:08:28")) {
              label->setText(QString::fromUtf8(next));
              QCoreApplication::processEvents();
              continue;
            }
            painted.region = QRegion();
            label->ShowText(QString::fromUtf8(next));
            QCoreApplication::processEvents();
            const std::string when = std::string(family) + " " + std::to_string(points) + "pt align " +
                                     std::to_string(int(align)) + " width " + std::to_string(width) + " " + next;
            partial += label->contentsRect().contains(painted.region.boundingRect());
            ASSERT_EQ(shown(), label->grab().toImage().convertToFormat(QImage::Format_RGB32)) << when;
          }
        }
  // Nearly every change here is drawn in part (a too-narrow box is whole).
  EXPECT_GT(partial, 2 * 3 * 3 * 8 * 5 * 9 / 10);
}

TEST_F(LookTest, WindowIconIsTheSvgAtDesktopSizes) {
  const QIcon icon = AppIcon();
  QList<QSize> sizes;
  for (int s : {16, 24, 32, 48}) sizes << QSize(s, s);
  EXPECT_EQ(icon.availableSizes(), sizes);
  QSvgRenderer svg(QStringLiteral(ZUNO_ICON_SVG));
  ASSERT_TRUE(svg.isValid());
  for (const QSize& s : sizes) {
    QImage expected(s, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter p(&expected);
    svg.render(&p);
    p.end();
    const QImage got = icon.pixmap(s).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(got, expected) << s.width();
  }
}

}  // namespace
}  // namespace zuno::ui::test

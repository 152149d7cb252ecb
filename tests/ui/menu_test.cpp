// The menu bar: structure, check marks, hidden items, clicks, mnemonics and
// shortcut keys.
#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/menu_view.h"
#include "ui/mnemonics.h"
#include "ui/qt_text.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

// What the user reads: the text without its mnemonic marker, "&&" as "&".
QString Shown(const QString& text) {
  // The marker is stepped over and the character after it is kept whatever it is. "&Rock&&Roll"
  // becomes "Rock&Roll": the first '&' gives way to 'R', and the "&&" pair leaves its second '&'.
  QString v;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // A lone '&' at the very end has nothing after it; leaving here keeps text[i] from reading
      // past the string.
      if (++i == text.size()) break;
    }
    v += text[i];
  }
  return v;
}

// A menu's items are labelled as the event loop turns (or as it opens).
void Settle() { QCoreApplication::processEvents(); }

// Settles first, so callers may compare right after changing the model. Separators come out as "-"
// whatever their text, and with visibleOnly the hidden actions are left out instead of being
// marked.
QStringList Texts(const QList<QAction*>& actions, bool visibleOnly = false) {
  Settle();
  QStringList v;
  for (QAction* a : actions)
    if (!visibleOnly || a->isVisible()) v << (a->isSeparator() ? "-" : Shown(a->text()));
  return v;
}

// Captions are served in list order, so an earlier one can push a later one off its letter. In the
// Hour/Min case "Hour" takes H, "Hour(Cont)" finds H gone and takes the C that starts its next
// word, "Min" takes M, and "Min(Cont)" finds both M and C gone and falls back to the 'i' inside
// its first word.
TEST(MnemonicsTest, EachCaptionGetsAFreeLetterOrNone) {
  struct Case {
    QStringList captions, texts;
  } cases[] = {
      {{"File"}, {"&File"}},
      {{"File", "Language", "Setting"}, {"&File", "&Language", "&Setting"}},
      // The first item keeps its first letter; the later one looks further.
      {{"End(Save Setting)", "End"}, {"&End(Save Setting)", "E&nd"}},
      {{"Language Set", "Save Setting", "Info.", "End(Save Setting)", "End"},
       {"&Language Set", "&Save Setting", "&Info.", "&End(Save Setting)", "E&nd"}},
      // The first letters of the other words come before the rest.
      {{"Time", "Time Announce Interval"}, {"&Time", "Time &Announce Interval"}},
      {{"Hour", "Hour(Cont)", "Min", "Min(Cont)"}, {"&Hour", "Hour(&Cont)", "&Min", "M&in(Cont)"}},
      {{"Save", "Save Setting"}, {"&Save", "S&ave Setting"}},
      // Letters clash without case.
      {{"alarm", "Ant"}, {"&alarm", "A&nt"}},
      {{"Über", "über"}, {"&Über", "ü&ber"}},
      // Digits are keys too.
      {{"1hour", "1min", "10min", "15min"}, {"&1hour", "1&min", "1&0min", "1&5min"}},
      // A caption's own '&' is shown, never taken for a marker.
      {{"Rock&Roll"}, {"&Rock&&Roll"}},
      {{"R", "Rock&Roll"}, {"&R", "R&ock&&Roll"}},
      {{"&"}, {"&&"}},
      {{"A&&B", "a"}, {"&A&&&&B", "a"}},
      {{"(x) &y"}, {"(&x) &&y"}},
      // Nothing left: no mnemonic.
      {{"ab", "ba", "ab"}, {"&ab", "&ba", "ab"}},
      {{"Go", "Og", "Go&"}, {"&Go", "&Og", "Go&&"}},
      // No key types these with Alt.
      {{"日本語", "日本語 Eng", "--", ""}, {"日本語", "日本語 &Eng", "--", ""}},
  };
  for (const Case& c : cases) {
    const QStringList texts = WithMnemonics(c.captions);
    EXPECT_EQ(texts, c.texts) << c.captions.join('|').toStdString();
    // A wrong count does not stop the loop body, as the check above is not fatal, so both sizes
    // bound the index. Reading the text back through Shown proves that the marker and the doubled
    // '&' leave the caption as it was.
    for (qsizetype i = 0; i < texts.size() && i < c.captions.size(); ++i)
      EXPECT_EQ(Shown(texts[i]), c.captions[i]);
  }
  // A caption shown without a mnemonic still needs its '&' doubled, or Qt would take it for a
  // marker and underline the R.
  EXPECT_EQ(WithoutMnemonic("Rock&Roll"), "Rock&&Roll");
  EXPECT_EQ(WithoutMnemonic("Rock"), "Rock");
}

// Ties the model's items to the widgets built from them: tests change the item in h.frm, then look
// at the QAction or QMenu that stands for it.
class MenuTest : public ViewTest {
 protected:
  QAction* Action(const MenuItem& m) { return mainView->Menus().ActionOf(&m); }
  // Null has two meanings here: the item has no action, or its action is a plain command without a
  // submenu. Tests that use the result unchecked must pass an item that has children.
  QMenu* MenuOf(const MenuItem& m) { return Action(m) ? Action(m)->menu() : nullptr; }
  // Opens the item's menu and clicks the item, as the user does.
  void ClickItem(QMenu* menu, const MenuItem& m) {
    // The click is aimed at the action's rectangle, so the menu has to be up and laid out first. A
    // failed wait returns from this helper alone; the test goes on, and its own checks then show
    // that no click arrived.
    menu->popup(mainView->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Action(m)).center());
  }
};

// Hidden actions are listed too, so this checks the full structure whatever is shown at start-up.
TEST_F(MenuTest, MenuBarHoldsEveryItemInOrder) {
  EXPECT_EQ(Texts(mainView->menuBar()->actions()), QStringList({"File", "Language", "Setting"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuFile)->actions()),
            QStringList({"Language Set", "Save Setting", "Info.", "-", "End(Save Setting)", "End"}));
  QStringList language;
  // The name is passed as pointer and length, so it needs no terminating zero.
  for (const auto& d : kSlots) language << QString::fromUtf8(d.slotName.data(), d.slotName.size());
  language << "-" << "Random";
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuLanguage)->actions()), language);
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuSetting)->actions()),
            QStringList({"Time Announce Interval", "Quiet Hours", "Chime", "Alarm", "Test", "Type", "Volume"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuTimeAnounce)->actions()),
            QStringList({"Nothing", "1hour", "1min", "2min", "5min", "10min", "15min", "30min"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuTest)->actions()),
            QStringList({"Hour", "Hour(Cont)", "Min", "Min(Cont)"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuType)->actions()), QStringList({"Analog", "Digital"}));
  // The dialog's only menu is a plain command on the bar.
  const QList<QAction*> dialogBar = lanSetView->menuBar()->actions();
  // Fatal on purpose: the next line indexes the list, which must not be empty by then.
  ASSERT_EQ(Texts(dialogBar), QStringList({"Close"}));
  EXPECT_EQ(dialogBar[0]->menu(), nullptr);
}

// An item can be hidden and still keep a gap in its menu, so the test measures the menu's height
// and the item's rectangle besides asking for visibility.
TEST_F(MenuTest, HiddenItemsTakeNoRoom) {
  QMenu* menu = MenuOf(h.frm.mnuLanguage);
  for (MenuItem* m : h.frm.LanguageItems()) m->SetVisible(true);
  const int fullHeight = menu->sizeHint().height();
  // Slots 0 to 8 stay, which leaves nine names, the separator and Random. The height is compared
  // as a loose ratio because the row height depends on the style.
  for (int slot = 9; slot < kSlotCount; ++slot) h.frm.SlotItem(slot).SetVisible(false);
  EXPECT_EQ(Texts(menu->actions(), true),
            QStringList({"Programer", "Japanese", "English", "German", "Korean", "Chinese", "French",
                         "Spanish", "Italian", "-", "Random"}));
  EXPECT_LT(menu->sizeHint().height(), fullHeight * 2 / 3);
  EXPECT_TRUE(menu->actionGeometry(Action(h.frm.SlotItem(12))).isEmpty());
  h.frm.SlotItem(12).SetVisible(true);
  EXPECT_TRUE(Action(h.frm.SlotItem(12))->isVisible());
  h.frm.SlotItem(12).SetCaption("Thai");
  // Visibility was checked above without a wait, but a new caption reaches the action's text when
  // the event loop turns.
  Settle();
  EXPECT_EQ(Shown(Action(h.frm.SlotItem(12))->text()), "Thai");
}

// A menu opened right after its items changed, before the event loop has
// turned, already shows them with their letters.
TEST_F(MenuTest, AMenuOpenedAtOnceShowsItsItemsAsTheyAreNow) {
  for (int slot = 0; slot < kSlotCount; ++slot) h.frm.SlotItem(slot).SetVisible(slot < 3);
  // Brings the labels up to date for the three shown slots, so that the changes below are the sole
  // ones still pending when the menu opens.
  Settle();
  QMenu* menu = MenuOf(h.frm.mnuLanguage);
  h.frm.SlotItem(1).SetCaption("Thai");
  h.frm.SlotItem(9).SetCaption("Rock&Roll");
  h.frm.SlotItem(9).SetVisible(true);
  menu->popup(mainView->mapToGlobal(QPoint(0, 0)));
  // Reads the actions directly, because Texts would turn the event loop and so hide a menu that
  // opened with old labels. Rock&Roll in slot 9 stands before Random and takes R, which leaves
  // Random with 'a'.
  QStringList v;
  for (QAction* a : menu->actions())
    if (a->isVisible() && !a->isSeparator()) v << a->text();
  EXPECT_EQ(v, QStringList({"&Programer", "&Thai", "&English", "&Rock&&Roll", "R&andom"}));
  menu->close();
}

// The separator has a model item of its own, so its visibility must follow that item and not
// whether anything is shown above it.
TEST_F(MenuTest, SeparatorStaysAboveRandomWithNoSlotShown) {
  // Started with no settings file: no slot is enabled, Random stands alone.
  for (int slot = 0; slot < kSlotCount; ++slot) ASSERT_FALSE(h.frm.SlotItem(slot).Visible());
  QMenu* menu = MenuOf(h.frm.mnuLanguage);
  QAction* sep = Action(h.frm.mnuSeparation);
  QAction* random = Action(h.frm.mnuUser00);
  ASSERT_TRUE(sep->isSeparator());
  EXPECT_EQ(Texts(menu->actions(), true), QStringList({"-", "Random"}));
  menu->popup(mainView->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  const QRect line = menu->actionGeometry(sep);
  EXPECT_GT(line.height(), 0);
  EXPECT_LE(line.bottom(), menu->actionGeometry(random).top());
  // The line takes its room in the open menu, not just on paper.
  const int withLine = menu->height();
  menu->hide();
  h.frm.mnuSeparation.SetVisible(false);
  EXPECT_TRUE(menu->actionGeometry(sep).isEmpty());
  EXPECT_EQ(menu->sizeHint().height(), withLine - line.height());
  // Shown again before the slot changes, since the checks below expect the line to have its first
  // height.
  h.frm.mnuSeparation.SetVisible(true);

  // A slot coming and going leaves it where it is.
  h.frm.SlotItem(3).SetVisible(true);
  EXPECT_EQ(Texts(menu->actions(), true), QStringList({"German", "-", "Random"}));
  EXPECT_EQ(menu->actionGeometry(sep).height(), line.height());
  h.frm.SlotItem(3).SetVisible(false);
  EXPECT_EQ(menu->actionGeometry(sep).height(), line.height());

  // The File menu's line is still between its two groups.
  QMenu* file = MenuOf(h.frm.mnuFile);
  // A height above zero shows that the line is drawn; the two checks after it place it below Info.
  // and above End(Save Setting).
  EXPECT_GT(file->actionGeometry(Action(h.frm.sep)).height(), 0);
  EXPECT_LE(file->actionGeometry(Action(h.frm.mnuInfo)).bottom(),
            file->actionGeometry(Action(h.frm.sep)).top());
  EXPECT_LE(file->actionGeometry(Action(h.frm.sep)).bottom(),
            file->actionGeometry(Action(h.frm.mnuEndSaveSet)).top());
}

// Qt flips a checkable action by itself when it is clicked, while here the model alone decides.
// The test therefore looks at both the item and its action after each click.
TEST_F(MenuTest, CheckMarksMirrorTheModelOnly) {
  h.frm.SlotItem(0).SetChecked(true);
  for (MenuItem* m : h.frm.LanguageItems()) {
    EXPECT_EQ(Action(*m)->isChecked(), m->Checked()) << m->Name();
    // Slots start hidden, and a hidden or disabled item could not take the clicks made further
    // down.
    m->SetVisible(true);
    m->SetEnabled(true);
  }
  EXPECT_TRUE(Action(h.frm.SlotItem(0))->isChecked());
  h.frm.mnu15Min.SetChecked(true);
  EXPECT_TRUE(Action(h.frm.mnu15Min)->isChecked());
  h.frm.mnu15Min.SetChecked(false);
  EXPECT_FALSE(Action(h.frm.mnu15Min)->isChecked());

  // A click reaches the handler and toggles nothing by itself.
  struct Case {
    // One item starts without a tick and one with it, so an action that toggled itself would be
    // caught in both directions.
    MenuItem& item;
    bool checked;
  } cases[] = {{h.frm.SlotItem(4), false}, {h.frm.SlotItem(0), true}};
  for (const Case& c : cases) {
    int clicks = 0;
    c.item.click = [&] { ++clicks; };
    c.item.SetChecked(c.checked);
    ClickItem(MenuOf(h.frm.mnuLanguage), c.item);
    // The count comes first: without a click that arrived, an unchanged check mark would prove
    // nothing.
    EXPECT_EQ(clicks, 1) << c.item.Caption();
    EXPECT_EQ(c.item.Checked(), c.checked);
    EXPECT_EQ(Action(c.item)->isChecked(), c.checked) << c.item.Caption();
  }
  // A handler that ticks its item shows the tick.
  h.frm.mnuDigital.click = [&] { h.frm.mnuDigital.SetChecked(!h.frm.mnuDigital.Checked()); };
  ClickItem(MenuOf(h.frm.mnuType), h.frm.mnuDigital);
  EXPECT_TRUE(Action(h.frm.mnuDigital)->isChecked());
}

TEST_F(MenuTest, EnabledStateAndTitleClicks) {
  h.frm.mnuSaveSet.SetEnabled(false);
  EXPECT_FALSE(Action(h.frm.mnuSaveSet)->isEnabled());
  h.frm.mnuSetting.SetEnabled(false);
  EXPECT_FALSE(Action(h.frm.mnuSetting)->isEnabled());

  // Opening a menu counts as a click on its title. The count is read straight after popup, with no
  // turn of the event loop, so the handler must have run while the menu was opening.
  int opened = 0;
  h.frm.mnuLanguage.click = [&] { ++opened; };
  QMenu* menu = MenuOf(h.frm.mnuLanguage);
  menu->popup(mainView->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(opened, 1);
  menu->hide();
}

// Every menu of a bar, the bar first: each menu's actions with their items.
std::vector<std::vector<std::pair<const MenuItem*, QAction*>>> Menus(
    const MenuView& view, const std::vector<MenuItem*>& items) {
  // Starts with one empty list for this level. Submenus are added behind it, depth first, so the
  // front list stays the level that was asked for.
  std::vector<std::vector<std::pair<const MenuItem*, QAction*>>> menus(1);
  for (MenuItem* m : items) {
    menus.front().emplace_back(m, view.ActionOf(m));
    if (m->items.empty()) continue;
    // The nested call returns the submenu's own list first and then those below it. front() is
    // looked up afresh for each item because push_back may move the lists in memory.
    for (auto& sub : Menus(view, m->items)) menus.push_back(std::move(sub));
  }
  return menus;
}

// Each shown item's text is its caption with a mnemonic no sibling shares;
// with more items than letters, some may have none.
enum class Letters { ForEvery, MayRunOut };
// Checks each menu by itself: the key map is new for every menu, so File on the bar and an entry
// in some submenu may share a letter. A null action is fatal, and it ends this helper but not the
// calling test.
void ExpectUniqueMnemonics(const MenuView& view, const std::vector<MenuItem*>& bar,
                           const std::string& when, Letters letters = Letters::ForEvery) {
  Settle();
  int checked = 0, without = 0;
  for (const auto& menu : Menus(view, bar)) {
    std::map<int, std::string> keys;
    for (const auto& [m, a] : menu) {
      ASSERT_NE(a, nullptr) << m->Name();
      if (m->IsSeparator() || !m->Visible()) continue;
      ++checked;
      EXPECT_EQ(Shown(a->text()), ToQt(m->Caption())) << m->Name() << " " << when;
      // mnemonic() turns the marked letter into Alt plus that key, without regard to case, and
      // gives an empty sequence when the text has no marker. Comparing sequences thus finds
      // clashes that comparing characters would miss, such as 'a' with 'A'.
      const QKeySequence key = QKeySequence::mnemonic(a->text());
      if (key.isEmpty()) {
        ++without;
        if (letters == Letters::ForEvery)
          ADD_FAILURE() << m->Name() << " has no mnemonic: " << a->text().toStdString() << " "
                        << when;
        continue;
      }
      // emplace leaves an existing entry alone, so on a clash it->second still names the item that
      // took the letter first.
      const auto [it, fresh] = keys.emplace(key[0].toCombined(), m->Name());
      EXPECT_TRUE(fresh) << m->Name() << " and " << it->second << " share "
                         << key.toString().toStdString() << " " << when;
    }
  }
  // Guards against passing on empty or hidden menus. The next check limits how many may go without
  // a letter even under MayRunOut: with 40 items checked, at most 9.
  EXPECT_GT(checked, 25) << when;
  EXPECT_LT(without, checked / 4) << when;
}

TEST_F(MenuTest, EveryShownItemHasItsCaptionAndAMnemonicOfItsOwn) {
  ExpectUniqueMnemonics(mainView->Menus(), h.frm.menuBar, "after start-up");
  const std::vector<std::pair<const MenuItem*, QString>> expected = {
      {&h.frm.mnuFile, "Alt+F"}, {&h.frm.mnuLanguage, "Alt+L"}, {&h.frm.mnuSetting, "Alt+S"}};
  for (const auto& [m, key] : expected)
    EXPECT_EQ(QKeySequence::mnemonic(Action(*m)->text()).toString(), key) << m->Name();
  // Read from the bar widget itself and not through ActionOf, so it also shows that the actions
  // found by item are the ones on the bar.
  QStringList bar;
  for (QAction* a : mainView->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, QStringList({"&File", "&Language", "&Setting"}));
  // End(Save Setting) stands above End and takes E, so End moves on to its second letter.
  EXPECT_EQ(Action(h.frm.mnuEnd)->text(), "E&nd");
  EXPECT_EQ(Action(h.frm.mnuEndSaveSet)->text(), "&End(Save Setting)");
  EXPECT_EQ(QKeySequence::mnemonic(lanSetView->menuBar()->actions().front()->text()).toString(),
            "Alt+C");
  // The captions stay the model's own.
  EXPECT_EQ(h.frm.mnuFile.Caption(), "File");
  EXPECT_EQ(h.frm.SlotItem(0).Caption(), "Programer");

  // Every slot shown, then renamed as folders are.
  for (MenuItem* m : h.frm.LanguageItems()) m->SetVisible(true);
  ExpectUniqueMnemonics(mainView->Menus(), h.frm.menuBar, "with every slot shown",
                        Letters::MayRunOut);
  h.frm.SlotItem(2).SetCaption("Rock&Roll");
  // A caption of a single '&' offers no letter at all, so its text is just the doubled sign.
  // MayRunOut lets it pass below.
  h.frm.SlotItem(3).SetCaption("&");
  ExpectUniqueMnemonics(mainView->Menus(), h.frm.menuBar, "after renaming", Letters::MayRunOut);
  EXPECT_EQ(h.frm.SlotItem(2).Caption(), "Rock&Roll");
  EXPECT_EQ(Action(h.frm.SlotItem(3))->text(), "&&");
}

TEST_F(MenuTest, MnemonicsFollowCaptionsAndVisibility) {
  for (int slot = 0; slot < kSlotCount; ++slot) h.frm.SlotItem(slot).SetVisible(slot < 3);
  // Keeps the markers, unlike Texts, because where the letter falls is what this test compares.
  auto texts = [&] {
    Settle();
    QStringList v;
    for (QAction* a : MenuOf(h.frm.mnuLanguage)->actions())
      if (a->isVisible() && !a->isSeparator()) v << a->text();
    return v;
  };
  EXPECT_EQ(texts(), QStringList({"&Programer", "&Japanese", "&English", "&Random"}));
  // A renamed item takes a free letter; the others keep theirs...
  h.frm.SlotItem(1).SetCaption("Thai");
  EXPECT_EQ(texts(), QStringList({"&Programer", "&Thai", "&English", "&Random"}));
  // ...unless it takes a later item's, which moves on.
  h.frm.SlotItem(1).SetCaption("Rock&Roll");
  // Slot 1 comes before Random and claims R first, so Random moves to 'a'. Once slot 1 is Thai
  // again, Random gets R back.
  EXPECT_EQ(texts(), QStringList({"&Programer", "&Rock&&Roll", "&English", "R&andom"}));
  h.frm.SlotItem(1).SetCaption("Thai");
  EXPECT_EQ(texts(), QStringList({"&Programer", "&Thai", "&English", "&Random"}));
  // A shown item takes its letter in menu order; a hidden one frees its own.
  h.frm.SlotItem(9).SetCaption("Thai2");
  h.frm.SlotItem(9).SetVisible(true);
  // Thai in slot 1 holds T, so Thai2 takes 'h'. Hiding slot 1 frees T, and Thai2 moves to it.
  EXPECT_EQ(texts(), QStringList({"&Programer", "&Thai", "&English", "T&hai2", "&Random"}));
  h.frm.SlotItem(1).SetVisible(false);
  EXPECT_EQ(texts(), QStringList({"&Programer", "&English", "&Thai2", "&Random"}));
  // The hidden item's text loses its marker as well, so no letter stays tied to something the user
  // cannot see.
  EXPECT_EQ(Action(h.frm.SlotItem(1))->text(), "Thai");
  // The same captions shown give the same texts, whatever came before.
  h.frm.SlotItem(9).SetVisible(false);
  h.frm.SlotItem(1).SetCaption("Japanese");
  h.frm.SlotItem(1).SetVisible(true);
  // Back to the captions of the first check, and the texts match it exactly: letters are worked
  // out from what is shown now, not from what was handed out before.
  EXPECT_EQ(texts(), QStringList({"&Programer", "&Japanese", "&English", "&Random"}));
}

// Replaces the click handlers of the five File commands with counters, so a key press is recorded
// and the command itself does not run.
class MenuKeysTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so without this check
    // the lines below would go on with a window that may not exist.
    if (HasFatalFailure()) return;
    mainView->activateWindow();
    // Qt delivers window shortcuts to the active window, so keys sent before this point could be
    // lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainView.get()));
    for (MenuItem* m : {&h.frm.mnuSaveSet, &h.frm.mnuEnd, &h.frm.mnuLangSet, &h.frm.mnuInfo,
                        &h.frm.mnuEndSaveSet})
      m->click = [this, m] { ++clicks[m]; };
  }
  // The key goes to the window and not to an action, so Qt's own shortcut lookup is part of what
  // is tested.
  void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(mainView.get(), key, mods);
  }
  // An item gets an entry at its first click, so comparing the whole map catches a wrong item as
  // well as a wrong count, and an empty map means that nothing ran.
  std::map<const MenuItem*, int> clicks;
};

TEST_F(MenuKeysTest, ShortcutsRunTheirItemOnce) {
  struct Case {
    MenuItem& item;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* portable;
  } cases[] = {{h.frm.mnuSaveSet, Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
               {h.frm.mnuEnd, Qt::Key_Q, Qt::ControlModifier, "Ctrl+Q"},
               {h.frm.mnuLangSet, Qt::Key_L, Qt::ControlModifier, "Ctrl+L"},
               {h.frm.mnuInfo, Qt::Key_F1, Qt::NoModifier, "F1"}};
  for (const Case& c : cases) {
    QAction* a = Action(c.item);
    // The portable form is the same in every language and on every platform, unlike the native
    // one.
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), c.portable);
    EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
    clicks.clear();
    Press(c.key, c.mods);
    EXPECT_EQ(clicks, (std::map<const MenuItem*, int>{{&c.item, 1}})) << c.portable;
  }
  // Items without a key have none.
  EXPECT_TRUE(Action(h.frm.mnuEndSaveSet)->shortcut().isEmpty());
  EXPECT_TRUE(Action(h.frm.mnuDigital)->shortcut().isEmpty());
}

TEST_F(MenuKeysTest, ShortcutsOfItemsOutOfReachDoNothing) {
  h.frm.mnuSaveSet.SetEnabled(false);
  h.frm.mnuInfo.SetVisible(false);
  Press(Qt::Key_S, Qt::ControlModifier);
  Press(Qt::Key_F1);
  EXPECT_TRUE(clicks.empty());
  // The same keys must work again once the items are back, which shows that the state had blocked
  // them and not that the shortcuts were lost.
  h.frm.mnuSaveSet.SetEnabled(true);
  h.frm.mnuInfo.SetVisible(true);
  Press(Qt::Key_S, Qt::ControlModifier);
  Press(Qt::Key_F1);
  EXPECT_EQ(clicks, (std::map<const MenuItem*, int>{{&h.frm.mnuSaveSet, 1}, {&h.frm.mnuInfo, 1}}));

  // Nor those in a menu the user cannot open.
  clicks.clear();
  // End itself stays enabled and visible here; the state of the menu above it is what must silence
  // its key. Disabling and hiding are tried in turn, with File restored in between.
  h.frm.mnuFile.SetEnabled(false);
  Press(Qt::Key_Q, Qt::ControlModifier);
  h.frm.mnuFile.SetEnabled(true);
  h.frm.mnuFile.SetVisible(false);
  Press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(clicks.empty());
  h.frm.mnuFile.SetVisible(true);
  Press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(clicks, (std::map<const MenuItem*, int>{{&h.frm.mnuLangSet, 1}}));
}

TEST_F(MenuKeysTest, AltAndTheUnderlinedLetterOpenItsMenu) {
  const std::vector<std::pair<const MenuItem*, Qt::Key>> titles = {
      {&h.frm.mnuFile, Qt::Key_F}, {&h.frm.mnuLanguage, Qt::Key_L}, {&h.frm.mnuSetting, Qt::Key_S}};
  for (const auto& [m, key] : titles) {
    Press(key, Qt::AltModifier);
    QMenu* menu = MenuOf(*m);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << m->Name();
    EXPECT_EQ(QApplication::activePopupWidget(), menu) << m->Name();
    // Closed before the next round, or the next Alt key would meet an open popup instead of the
    // bar.
    menu->hide();
  }
  // In the open menu the item's letter alone runs it, once.
  Press(Qt::Key_F, Qt::AltModifier);
  QMenu* file = MenuOf(h.frm.mnuFile);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  // N is the letter marked in "E&nd". It goes to the popup and without Alt, as an open menu takes
  // bare letters.
  QTest::keyClick(file, Qt::Key_N);
  EXPECT_EQ(clicks, (std::map<const MenuItem*, int>{{&h.frm.mnuEnd, 1}}));
  EXPECT_FALSE(file->isVisible());
}

}  // namespace
}  // namespace zuno::ui::test

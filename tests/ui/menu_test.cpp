// The menu bar: structure, check marks, hidden items, clicks.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/menu_view.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

QStringList Texts(const QList<QAction*>& actions, bool visibleOnly = false) {
  QStringList v;
  for (QAction* a : actions)
    if (!visibleOnly || a->isVisible()) v << (a->isSeparator() ? "-" : a->text());
  return v;
}

class MenuTest : public ViewTest {
 protected:
  QAction* Action(const MenuItem& m) { return mainView->Menus().ActionOf(&m); }
  QMenu* MenuOf(const MenuItem& m) { return Action(m) ? Action(m)->menu() : nullptr; }
  // Opens the item's menu and clicks the item, as the user does.
  void ClickItem(QMenu* menu, const MenuItem& m) {
    menu->popup(mainView->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Action(m)).center());
  }
};

TEST_F(MenuTest, MenuBarHoldsEveryItemInOrder) {
  EXPECT_EQ(Texts(mainView->menuBar()->actions()), QStringList({"File", "Language", "Setting"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuFile)->actions()),
            QStringList({"Language Set", "Save Setting", "Info.", "-", "End(Save Setting)", "End"}));
  QStringList language;
  for (const auto& d : kSlots) language << QString::fromUtf8(d.slotName.data(), d.slotName.size());
  language << "-" << "Random";
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuLanguage)->actions()), language);
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuSetting)->actions()),
            QStringList({"Time Announce Interval", "Alarm", "Test", "Type"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuTimeAnounce)->actions()),
            QStringList({"Nothing", "1hour", "1min", "2min", "5min", "10min", "15min", "30min"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuTest)->actions()),
            QStringList({"Hour", "Hour(Cont)", "Min", "Min(Cont)"}));
  EXPECT_EQ(Texts(MenuOf(h.frm.mnuType)->actions()), QStringList({"Analog", "Digital"}));
  // The dialog's only menu is a plain command on the bar.
  const QList<QAction*> dialogBar = lanSetView->menuBar()->actions();
  ASSERT_EQ(Texts(dialogBar), QStringList({"Close"}));
  EXPECT_EQ(dialogBar[0]->menu(), nullptr);
}

TEST_F(MenuTest, HiddenItemsTakeNoRoom) {
  QMenu* menu = MenuOf(h.frm.mnuLanguage);
  for (MenuItem* m : h.frm.LanguageItems()) m->SetVisible(true);
  const int fullHeight = menu->sizeHint().height();
  for (int slot = 9; slot < kSlotCount; ++slot) h.frm.SlotItem(slot).SetVisible(false);
  EXPECT_EQ(Texts(menu->actions(), true),
            QStringList({"Programer", "Japanese", "English", "German", "Korean", "Chinese", "French",
                         "Spanish", "Italian", "-", "Random"}));
  EXPECT_LT(menu->sizeHint().height(), fullHeight * 2 / 3);
  EXPECT_TRUE(menu->actionGeometry(Action(h.frm.SlotItem(12))).isEmpty());
  h.frm.SlotItem(12).SetVisible(true);
  EXPECT_TRUE(Action(h.frm.SlotItem(12))->isVisible());
  h.frm.SlotItem(12).SetCaption("Thai");
  EXPECT_EQ(Action(h.frm.SlotItem(12))->text(), "Thai");
}

TEST_F(MenuTest, CheckMarksMirrorTheModelOnly) {
  h.frm.SlotItem(0).SetChecked(true);
  for (MenuItem* m : h.frm.LanguageItems()) {
    EXPECT_EQ(Action(*m)->isChecked(), m->Checked()) << m->Name();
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
    MenuItem& item;
    bool checked;
  } cases[] = {{h.frm.SlotItem(4), false}, {h.frm.SlotItem(0), true}};
  for (const Case& c : cases) {
    int clicks = 0;
    c.item.click = [&] { ++clicks; };
    c.item.SetChecked(c.checked);
    ClickItem(MenuOf(h.frm.mnuLanguage), c.item);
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

  int opened = 0;
  h.frm.mnuLanguage.click = [&] { ++opened; };
  QMenu* menu = MenuOf(h.frm.mnuLanguage);
  menu->popup(mainView->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(opened, 1);
  menu->hide();
}

}  // namespace
}  // namespace zuno::ui::test

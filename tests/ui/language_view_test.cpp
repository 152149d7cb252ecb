// The Language menu and the Language Setting dialog as the user sees them.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "ui/menu_view.h"
#include "view_fixture.h"

namespace zuno::ui::test {
namespace {

TEST_F(ViewTest, LanguageMenuShowsTheEnabledSlotsThenRandom) {
  h.frm.mnuLangSet.click();
  ASSERT_TRUE(lanSetView->isVisible());
  // Ticked and named through the dialog's own widgets, last slot first.
  const std::pair<int, const char*> chosen[] = {{28, "Zwanzig"}, {2, "English"}, {13, "Mine"}};
  for (auto [slot, folder] : chosen) {
    QTest::mouseClick(Dialog<QCheckBox>("chkLangSet", slot), Qt::LeftButton, {}, QPoint(4, 4));
    auto* text = Dialog<QLineEdit>("txtLanFolder", slot);
    text->clear();
    h.lanSet.txtLanFolder[slot].SetText("");
    QTest::keyClicks(text, folder);
    EXPECT_EQ(h.lanSet.txtLanFolder[slot].Text(), folder);
    EXPECT_EQ(h.lanSet.chkLangSet[slot].Value(), 1);
  }
  auto* type = Dialog<QComboBox>("Combo1", 13);
  type->lineEdit()->selectAll();
  QTest::keyClicks(type->lineEdit(), "Ge");
  EXPECT_EQ(h.lanSet.Combo1[13].Text(), "Ge");
  QTest::mouseClick(Dialog<QPushButton>("cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(lanSetView->isVisible());

  QMenu* menu = mainView->Menus().ActionOf(&h.frm.mnuLanguage)->menu();
  QStringList shown;
  for (QAction* a : menu->actions())
    if (a->isVisible()) shown << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(shown, (QStringList{"English", "Mine", "Zwanzig", "-", "Random"}));
  auto* list = Main<QComboBox>("cmbLanguage");
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  EXPECT_EQ(entries, (QStringList{"English", "Mine", "Zwanzig", "Random"}));
}

}  // namespace
}  // namespace zuno::ui::test

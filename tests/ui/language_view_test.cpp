// The Language menu and the Language Setting dialog as the user sees them.
#include <QRegularExpression>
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
  QCoreApplication::processEvents();  // its items are labelled as the loop turns
  QStringList shown;
  for (QAction* a : menu->actions())
    if (a->isVisible()) shown << (a->isSeparator() ? "-" : QString(a->text()).replace(QRegularExpression("&(.)"), "\\1"));
  EXPECT_EQ(shown, (QStringList{"English", "Mine", "Zwanzig", "-", "Random"}));
  auto* list = Main<QComboBox>("cmbLanguage");
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  EXPECT_EQ(entries, (QStringList{"English", "Mine", "Zwanzig", "Random"}));
}

// The dialog costs nothing at start-up: its widgets are made when the model
// first shows it, and then show what the model holds, changes made while it
// was hidden included.
TEST_F(ViewTest, LanguageSettingIsBuiltWhenFirstShown) {
  ASSERT_FALSE(lanSetView->isVisible());
  EXPECT_TRUE(lanSetView->findChildren<QComboBox*>().isEmpty());
  EXPECT_TRUE(lanSetView->findChildren<QLineEdit*>().isEmpty());
  EXPECT_TRUE(lanSetView->findChildren<QCheckBox*>().isEmpty());
  EXPECT_TRUE(lanSetView->findChildren<QPushButton*>().isEmpty());

  h.frm.mnuLangSet.click();
  ASSERT_TRUE(lanSetView->isVisible());
  int boxes = 0, texts = 0, checks = 0;
  for (const Control* c : h.lanSet.Controls()) {
    if (auto* x = dynamic_cast<const ComboBox*>(c)) {
      auto* w = qobject_cast<QComboBox*>(lanSetView->WidgetOf(*c));
      ASSERT_NE(w, nullptr) << c->Name() << c->Index();
      EXPECT_EQ(w->currentText().toStdString(), x->Text()) << c->Name() << c->Index();
      ++boxes;
    } else if (auto* t = dynamic_cast<const TextBox*>(c)) {
      auto* w = qobject_cast<QLineEdit*>(lanSetView->WidgetOf(*c));
      ASSERT_NE(w, nullptr) << c->Name() << c->Index();
      EXPECT_EQ(w->text().toStdString(), t->Text()) << c->Name() << c->Index();
      ++texts;
    } else if (auto* k = dynamic_cast<const CheckBox*>(c)) {
      auto* w = qobject_cast<QCheckBox*>(lanSetView->WidgetOf(*c));
      ASSERT_NE(w, nullptr) << c->Name() << c->Index();
      EXPECT_EQ(w->isChecked(), k->Value() == 1) << c->Name() << c->Index();
      ++checks;
    }
  }
  EXPECT_EQ(lanSetView->findChildren<QComboBox*>().size(), boxes);
  EXPECT_EQ(lanSetView->findChildren<QCheckBox*>().size(), checks);
  EXPECT_GT(boxes, 0);
  EXPECT_GT(texts, 0);
  EXPECT_GT(checks, 0);
  // Built once: showing it again makes no second set.
  h.lanSet.window.SetVisible(false);
  ASSERT_FALSE(lanSetView->isVisible());
  h.frm.mnuLangSet.click();
  ASSERT_TRUE(lanSetView->isVisible());
  EXPECT_EQ(lanSetView->findChildren<QComboBox*>().size(), boxes);
}

}  // namespace
}  // namespace zuno::ui::test

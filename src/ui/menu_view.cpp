#include "ui/menu_view.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

#include "ui/mnemonics.h"
#include "ui/qt_text.h"

namespace zuno::ui {

MenuView::MenuView(QMenuBar* bar, const std::vector<MenuItem*>& items, const bool& forwarding)
    : QObject(bar), forwarding_(forwarding) {
  Siblings& titles = menus_.emplace_back();
  for (MenuItem* m : items) Add(bar, m, titles);
  for (const Siblings& s : menus_) Label(s);
}

void MenuView::Add(QWidget* parent, MenuItem* m, Siblings& siblings) {
  siblings.push_back(m);
  siblingsOf_.insert(m, &siblings);
  QAction* action = nullptr;
  if (!m->items.empty()) {
    auto* menu = new QMenu(parent);
    // The model alone says which lines show: Qt would drop one that leads
    // its menu, as the Language menu's does above Random with no slot shown.
    menu->setSeparatorsCollapsible(false);
    action = menu->menuAction();
    parent->addAction(action);
    // A menu title's click comes as its list opens.
    connect(menu, &QMenu::aboutToShow, this, [this, m] {
      if (forwarding_ && m->click) m->click();
      LabelChanged();
    });
    Siblings& sub = menus_.emplace_back();
    for (MenuItem* item : m->items) Add(menu, item, sub);
  } else {
    action = new QAction(parent);
    parent->addAction(action);
    // The item's key works wherever its window is active, the menu closed.
    // Qt keeps it from firing while the item, or a menu holding it, is
    // hidden or disabled: the user could not reach the item then either.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, m] { Triggered(m); });
  }
  actions_.insert(m, action);
  SyncState(*m);
}

void MenuView::Triggered(MenuItem* m) {
  if (forwarding_ && m->click) m->click();
  // Qt has toggled the mark already; the model alone decides it.
  Sync(*m);
}

void MenuView::Sync(const MenuItem& m) {
  SyncState(m);
  const Siblings* s = siblingsOf_.value(&m);
  if (!s) return;
  // The bar's own titles are on show, with their letters. A menu's items
  // are seen only once it opens, and a handler changes many at a time (the
  // Language menu's 29 slots): each menu is labelled once for them all.
  if (s == &menus_.front()) return Label(*s);
  if (unlabelled_.isEmpty()) QTimer::singleShot(0, this, &MenuView::LabelChanged);
  unlabelled_.insert(s);
}

void MenuView::LabelChanged() {
  const QSet<const Siblings*> due = std::exchange(unlabelled_, {});
  for (const Siblings* s : due) Label(*s);
}

void MenuView::SyncState(const MenuItem& m) {
  QAction* a = ActionOf(&m);
  if (!a) return;
  const QSignalBlocker block(a);
  // A caption of "-" asks for a separator line; it is never shown as text.
  a->setSeparator(m.IsSeparator());
  if (!a->menu()) {
    // A command shows no empty box: only a set mark makes an item checkable.
    a->setCheckable(m.Checked() && !m.IsSeparator());
    a->setChecked(m.Checked() && !m.IsSeparator());
    a->setShortcut(QKeySequence::fromString(ToQt(m.shortcut), QKeySequence::PortableText));
  }
  a->setEnabled(m.Enabled());
  a->setVisible(m.Visible());
}

// Mnemonics are chosen afresh for the whole menu, first item first: the same
// captions shown always get the same letters.
void MenuView::Label(const Siblings& siblings) {
  QStringList captions;
  for (const MenuItem* m : siblings)
    if (m->Visible() && !m->IsSeparator()) captions << ToQt(m->Caption());
  const QStringList shown = WithMnemonics(captions);
  qsizetype next = 0;
  for (const MenuItem* m : siblings) {
    QString text;  // a separator's stays empty
    if (!m->IsSeparator())
      text = m->Visible() ? shown[next++] : WithoutMnemonic(ToQt(m->Caption()));
    // A change of one item relabels all its siblings: only those whose text
    // changed are touched, or each would re-lay out its menu again.
    if (QAction* a = ActionOf(m); a && a->text() != text) {
      const QSignalBlocker block(a);
      a->setText(text);
    }
  }
}

}  // namespace zuno::ui

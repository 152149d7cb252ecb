#include "ui/menu_view.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "ui/qt_text.h"

namespace zuno::ui {

MenuView::MenuView(QMenuBar* bar, const std::vector<MenuItem*>& items, const bool& forwarding)
    : QObject(bar), forwarding_(forwarding) {
  for (MenuItem* m : items) Add(bar, m);
}

void MenuView::Add(QWidget* parent, MenuItem* m) {
  QAction* action = nullptr;
  if (!m->items.empty()) {
    auto* menu = new QMenu(parent);
    action = menu->menuAction();
    parent->addAction(action);
    // A menu title's click comes as its list opens.
    connect(menu, &QMenu::aboutToShow, this, [this, m] {
      if (forwarding_ && m->click) m->click();
    });
    for (MenuItem* sub : m->items) Add(menu, sub);
  } else {
    action = new QAction(parent);
    parent->addAction(action);
    connect(action, &QAction::triggered, this, [this, m] { Triggered(m); });
  }
  actions_.insert(m, action);
  Sync(*m);
}

void MenuView::Triggered(MenuItem* m) {
  if (forwarding_ && m->click) m->click();
  // Qt has toggled the mark already; the model alone decides it.
  Sync(*m);
}

void MenuView::Sync(const MenuItem& m) {
  QAction* a = ActionOf(&m);
  if (!a) return;
  const QSignalBlocker block(a);
  // A caption of "-" asks for a separator line; it is never shown as text.
  a->setText(m.IsSeparator() ? QString() : ToQt(m.Caption()));
  a->setSeparator(m.IsSeparator());
  if (!a->menu()) {
    // A command shows no empty box: only a set mark makes an item checkable.
    a->setCheckable(m.Checked() && !m.IsSeparator());
    a->setChecked(m.Checked() && !m.IsSeparator());
  }
  a->setEnabled(m.Enabled());
  a->setVisible(m.Visible());
}

}  // namespace zuno::ui

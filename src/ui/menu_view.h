#pragma once
// A real menu bar built from a form's menu items, kept in step with them.

#include <QHash>
#include <QObject>
#include <QSet>
#include <deque>
#include <vector>

#include "core/form/controls.h"

class QAction;
class QMenuBar;
class QWidget;

namespace zuno::ui {

class MenuView : public QObject {
  Q_OBJECT
 public:
  // Actions and menus are children of bar; forwarding gates the handlers.
  MenuView(QMenuBar* bar, const std::vector<MenuItem*>& items, const bool& forwarding);

  // The action of an item (a submenu's own action for a menu title), or null.
  QAction* ActionOf(const MenuItem* m) const { return actions_.value(m); }
  // Every item it shows.
  QList<const MenuItem*> Items() const { return actions_.keys(); }
  // Mirrors the item's caption, check mark, enabled and visible state and
  // shortcut; its menu's mnemonics follow its caption and visibility (in a
  // menu of the bar, by the time it opens or the event loop turns).
  void Sync(const MenuItem& m);
  // Labels now every menu whose items changed.
  void LabelChanged();

 private:
  // The items of one menu, or of the bar, top to bottom.
  using Siblings = std::vector<const MenuItem*>;

  void Add(QWidget* parent, MenuItem* m, Siblings& siblings);
  void Triggered(MenuItem* m);
  void SyncState(const MenuItem& m);
  void Label(const Siblings& siblings);

  QHash<const MenuItem*, QAction*> actions_;
  // Deque: the menus' addresses stay put as more are added.
  std::deque<Siblings> menus_;
  QHash<const MenuItem*, const Siblings*> siblingsOf_;
  QSet<const Siblings*> unlabelled_;
  const bool& forwarding_;
};

}  // namespace zuno::ui

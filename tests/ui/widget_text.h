/*
 * Turns a widget into the one string its user would read, by trying each widget class in turn.
 */
#pragma once
// What a widget shows as its text, whatever its kind.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace zuno::ui::test {

inline QString ShownText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  // A null w fails the casts above and this test too, so it ends at the marker below.
  if (w && w->isWindow()) return w->windowTitle();
  return "<no text>";
}

}  // namespace zuno::ui::test

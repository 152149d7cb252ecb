/*
 * Gives combo boxes an accessible interface that reports name and value separately.
 * InstallAccessibleComboBoxes registers Factory with QAccessible, which calls it with a class name
 * and an object; the interface it returns reads the widget afresh at each query.
 */
#include "ui/accessible_combo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace zuno::ui {
namespace {

class AccessibleComboBox : public QAccessibleWidget {
 public:
  explicit AccessibleComboBox(QComboBox* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    const QComboBox* box = static_cast<const QComboBox*>(widget());
    const QString value = box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
    switch (t) {
      case QAccessible::Name:
        // With no accessible name set, a box showing "English" has that as both name and value.
        return box->accessibleName().isEmpty() ? value : box->accessibleName();
      case QAccessible::Value:
        return value;
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = static_cast<const QComboBox*>(widget())->isEditable();
    s.expandable = true;
    return s;
  }
};

QAccessibleInterface* Factory(const QString& key, QObject* object) {
  // Null leaves other classes to Qt's remaining factories.
  if (key != QLatin1String("QComboBox")) return nullptr;
  auto* box = qobject_cast<QComboBox*>(object);
  return box ? new AccessibleComboBox(box) : nullptr;
}

}  // namespace

void InstallAccessibleComboBoxes() {
  // The static's initialiser runs once, so later calls register nothing more.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace zuno::ui

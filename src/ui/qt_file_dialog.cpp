#include "ui/qt_file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "ui/qt_text.h"

namespace zuno::ui {

QtFilters ToQtFilters(const std::string& filter, int filterIndex) {
  QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = parts[i].trimmed();
    // Several patterns are joined by ";" in the model, by spaces in Qt.
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(' ');
    const QString tail = "(" + patterns + ")";
    // A description that shows its patterns already needs no second copy.
    entries << (desc.endsWith(tail) ? desc : desc + " " + tail);
  }
  QtFilters f;
  f.filters = entries.join(QStringLiteral(";;"));
  if (filterIndex >= 1 && filterIndex <= entries.size()) f.selected = entries[filterIndex - 1];
  return f;
}

std::string QtFileDialog::ShowOpen(const std::string& filter, int filterIndex) {
  QtFilters f = ToQtFilters(filter, filterIndex);
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                                      f.filters, &f.selected);
  return chosen.isEmpty() ? std::string() : FromQt(chosen);
}

}  // namespace zuno::ui

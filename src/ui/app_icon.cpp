#include "ui/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace zuno::ui {

QList<int> AppIconSizes() { return {16, 24, 32, 48}; }

QIcon AppIcon() {
  QSvgRenderer svg(QStringLiteral(":/zuno.svg"));
  QIcon icon;
  if (!svg.isValid()) return icon;
  for (int size : AppIconSizes()) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    svg.render(&p);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace zuno::ui

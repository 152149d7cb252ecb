#include "ui/font_faces.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <array>

#include "ui/qt_text.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

const QStringList& MinchoStandIns() {
  static const QStringList v{"IPAPMincho", "IPAMincho", "Noto Serif CJK JP", "Noto Serif CJK"};
  return v;
}

const QStringList& GothicStandIns() {
  static const QStringList v{"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "Noto Sans CJK"};
  return v;
}

bool Installed(const QString& family) {
  return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QString Lookup(const QString& name) {
  // hasFamily runs the user's fontconfig aliases, which cost milliseconds a
  // call: only for the design's own name, where a user may have chosen a face.
  if (Installed(name) || QFontDatabase::hasFamily(name)) return name;
  const QStringList* standIns = nullptr;
  if (name.contains(QStringLiteral("明朝")) || name.contains("Mincho", Qt::CaseInsensitive))
    standIns = &MinchoStandIns();
  else if (name.contains(QStringLiteral("ゴシック")) || name.contains("Gothic", Qt::CaseInsensitive))
    standIns = &GothicStandIns();
  if (standIns)
    for (const QString& f : *standIns)
      if (Installed(f)) return f;
  return {};
}

}  // namespace

QString ResolveFamily(const QString& name) {
  // The font database is slow to ask; the forms name only a few faces.
  static QHash<QString, QString> cache;
  auto it = cache.constFind(name);
  if (it != cache.constEnd()) return *it;
  return *cache.insert(name, Lookup(name));
}

QFont ToQFont(const Font& f, const QFont& base) {
  const Font plain;
  if (f.name.empty() && f.points == plain.points && f.bold == plain.bold && f.italic == plain.italic)
    return base;
  // Labels are synced every second with the same few fonts.
  struct Made {
    Font font;
    double scale = 1;
    QFont base;
    QFont made;
    bool filled = false;
  };
  static std::array<Made, 4> made;
  static std::size_t next = 0;
  for (const Made& m : made)
    if (m.font.points == f.points && m.font.bold == f.bold && m.font.italic == f.italic && m.font.name == f.name &&
        m.filled && m.scale == DesignScale() && m.base == base)
      return m.made;
  QFont q = base;
  if (!f.name.empty()) {
    const QString family = ResolveFamily(ToQt(f.name));
    if (!family.isEmpty()) q.setFamilies({family});
  }
  // The design's sizes grow with its boxes under a larger desktop font.
  q.setPointSizeF(f.points * DesignScale());
  q.setBold(f.bold);
  q.setItalic(f.italic);
  made[next++ % made.size()] = Made{f, DesignScale(), base, q, true};
  return q;
}

}  // namespace zuno::ui

#include "ui/caption_cache.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zuno::ui {
namespace {

// Written first in the file and hashed into every stamp: a file of another
// layout is never read as this one.
constexpr char kHeader[] = "zuno caption fits 1";
// Far above what kCapacity answers take: a larger file is none of ours.
constexpr qint64 kMaxFileBytes = 256 * 1024;
// Measured in the desktop's font: its advances and heights follow the
// display's resolution, pixel ratio and hinting, on which every fit rests. A
// few glyphs tell as much as many, at a fraction of the cost.
constexpr char kSample[] = "Hg0";

void AddNumber(QCryptographicHash& h, qint64 n) {
  h.addData(QByteArray::number(n));
  h.addData(QByteArrayView(" "));
}

void AddReal(QCryptographicHash& h, double v) {
  h.addData(QByteArray::number(v, 'g', 17));
  h.addData(QByteArrayView(" "));
}

void AddText(QCryptographicHash& h, const QByteArray& s) {
  AddNumber(h, s.size());
  h.addData(s);
}

// A file's identity and when it last changed (content or inode); a missing
// file counts too, as one that may appear.
void AddFile(QCryptographicHash& h, const char* path) {
  AddText(h, QByteArray(path));
  struct stat st {};
  if (::stat(path, &st) != 0) {
    h.addData(QByteArrayView("missing "));
    return;
  }
  AddNumber(h, qint64(st.st_ino));
  AddNumber(h, qint64(st.st_size));
  AddNumber(h, qint64(st.st_mtim.tv_sec));
  AddNumber(h, qint64(st.st_mtim.tv_nsec));
  AddNumber(h, qint64(st.st_ctim.tv_sec));
  AddNumber(h, qint64(st.st_ctim.tv_nsec));
}

void AddFiles(QCryptographicHash& h, FcStrList* list) {
  if (!list) return;
  while (FcChar8* path = FcStrListNext(list)) AddFile(h, reinterpret_cast<const char*>(path));
  FcStrListDone(list);
}

// What every fit rests on: Qt and fontconfig, fontconfig's configuration
// (which names what, and how it renders) and its font folders (a font added
// or removed changes its folder), and this program, whose fitting may
// differ from one build to the next.
QByteArray FontSetStamp() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  h.addData(QByteArrayView(kHeader));
  AddText(h, QByteArray(qVersion()));
  AddNumber(h, FcGetVersion());
  if (QCoreApplication::instance()) AddFile(h, QCoreApplication::applicationFilePath().toLocal8Bit().constData());
  AddFiles(h, FcConfigGetConfigFiles(nullptr));
  AddFiles(h, FcConfigGetConfigDirs(nullptr));
  AddFiles(h, FcConfigGetFontDirs(nullptr));
  return h.result().toHex();
}

// The files of a face, each as it is now: one rewritten in place leaves its
// folder as it was.
QByteArray FaceStamp(const QByteArray& face) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  h.addData(QByteArrayView(kHeader));
  AddText(h, face);
  for (const QString& file : FontFilesOf(QString::fromUtf8(face))) AddFile(h, file.toLocal8Bit().constData());
  return h.result().toHex();
}

// How the display lays out text, in the desktop's font (whose engine its
// windows load anyway).
QByteArray DisplayStamp() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  if (!qGuiApp) return {};
  AddText(h, QGuiApplication::platformName().toUtf8());
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    AddReal(h, s->logicalDotsPerInchX());
    AddReal(h, s->logicalDotsPerInchY());
    AddReal(h, s->devicePixelRatio());
  }
  AddNumber(h, QCoreApplication::testAttribute(Qt::AA_Use96Dpi));
  const QFont desktop = QGuiApplication::font();
  AddText(h, desktop.toString().toUtf8());
  const QFontMetricsF fm(desktop);
  AddReal(h, fm.horizontalAdvance(QString::fromLatin1(kSample)));
  AddReal(h, fm.ascent());
  AddReal(h, fm.descent());
  AddReal(h, fm.leading());
  return h.result();
}


// The family as fontconfig spells it, if it has files of it.
QString Installed(const QString& family) {
  const QByteArray name = family.toUtf8();
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* set = FcConfigGetFonts(nullptr, which);
    if (!set) continue;
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* s = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &s) == FcResultMatch; ++n)
        if (FcStrCmpIgnoreCase(s, reinterpret_cast<const FcChar8*>(name.constData())) == 0)
          return QString::fromUtf8(reinterpret_cast<const char*>(s));
    }
  }
  return {};
}

bool SameFont(const QFont& a, const QFont& b) {
  return a == b && a.resolveMask() == b.resolveMask() && a.toString() == b.toString() &&
         a.families() == b.families() && a.kerning() == b.kerning() &&
         a.hintingPreference() == b.hintingPreference();
}

// A kept value as the answer it stands for; nullopt when it could not be an
// answer for font (a value that does not parse, a size beyond the font's
// own).
std::optional<CaptionCache::Answer> Rebuild(FitKind kind, const QFont& font, const QByteArray& value) {
  if (value == "same") return CaptionCache::Answer(font);
  if (value == "none") {
    if (kind != FitKind::Reading) return std::nullopt;
    return CaptionCache::Answer();
  }
  const QList<QByteArray> parts = value.split(' ');
  if (parts.size() != 2) return std::nullopt;
  bool pointsOk = false, stretchOk = false;
  const double points = parts[0].toDouble(&pointsOk);
  const int stretch = parts[1].toInt(&stretchOk);
  if (!pointsOk || !stretchOk || !std::isfinite(points) || points <= 0 || points > font.pointSizeF() ||
      stretch < QFont::AnyStretch || stretch > 4000)
    return std::nullopt;
  QFont f = font;
  f.setPointSizeF(points);
  f.setStretch(stretch);
  return CaptionCache::Answer(f);
}

}  // namespace

QString DefaultCaptionCacheFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/caption-fits");
}

QStringList FontFilesOf(const QString& face) {
  const QByteArray name = face.toUtf8();
  QStringList files;
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* set = FcConfigGetFonts(nullptr, which);
    if (!set) continue;
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* s = nullptr;
      bool ofFace = false;
      for (int n = 0; !ofFace && FcPatternGetString(set->fonts[i], FC_FAMILY, n, &s) == FcResultMatch; ++n)
        ofFace = FcStrCmpIgnoreCase(s, reinterpret_cast<const FcChar8*>(name.constData())) == 0;
      FcChar8* file = nullptr;
      if (ofFace && FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
        files << QString::fromUtf8(reinterpret_cast<const char*>(file));
    }
  }
  files.sort();
  files.removeDuplicates();
  return files;
}

QString FaceOf(const QFont& font) {
  const QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
  for (const QString& family : families)
    if (QString face = Installed(family); !face.isEmpty()) return face;
  // An alias (or no family at all) stands for what fontconfig's rules make
  // of it, which Qt has settled in the font it loaded. The desktop's font,
  // asked for the same families, is one the windows load anyway.
  QFont asked = qGuiApp ? QGuiApplication::font() : QFont();
  if (asked.families() != font.families() || asked.family() != font.family()) asked.setFamilies(families);
  return Installed(QFontInfo(asked).family());
}

QString LayoutKey(const QFont& font) {
  return font.toString() + QChar(0) + font.families().join(QChar(1)) + QChar(0) +
         QString::number(font.kerning()) + ',' + QString::number(int(font.hintingPreference()));
}

CaptionCache::CaptionCache(QString path) : path_(std::move(path)) {}

void CaptionCache::Load() {
  loaded_ = true;
  if (path_.isEmpty()) return;
  fontSet_ = FontSetStamp();
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray all = file.read(kMaxFileBytes + 1);
  if (all.size() > kMaxFileBytes || !all.endsWith('\n')) return;
  // The last line sums all before it: a file cut short or changed in any
  // byte is not read at all.
  const qsizetype sumAt = all.lastIndexOf('\n', all.size() - 2) + 1;
  const QByteArray body = all.left(sumAt);
  if (all.mid(sumAt) != "sum " + QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex() + '\n') return;
  const QList<QByteArray> lines = body.split('\n');
  if (lines.size() < 3 || lines[0] != kHeader || lines[1] != "set " + fontSet_) return;
  QHash<QByteArray, Entry> entries;
  QHash<QByteArray, QByteArray> faces;
  QHash<QByteArray, QByteArray> faceNames;  // by number in the file
  qint64 order = 0;
  for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
    const QList<QByteArray> parts = lines[i].split(' ');
    if (parts.size() == 4 && parts[0] == "face") {
      const QByteArray name = QByteArray::fromPercentEncoding(parts[2]);
      faceNames.insert(parts[1], name);
      faces.insert(name, parts[3]);
    } else if (parts.size() >= 4 && parts[0] == "fit" && faceNames.contains(parts[1]) && parts[2].size() == 32) {
      // Written latest first: they keep that order behind this run's own.
      entries.insert(parts[2], Entry{faceNames.value(parts[1]), parts.mid(3).join(' '), --order});
    } else {
      return;
    }
  }
  entries_ = std::move(entries);
  faces_ = std::move(faces);
}

QByteArray CaptionCache::Key(FitKind kind, const QFont& font, const QString& text, QSize box, int flags) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  h.addData(QByteArrayView(kHeader));
  AddNumber(h, int(kind));
  AddText(h, LayoutKey(font).toUtf8());
  AddText(h, text.toUtf8());
  AddNumber(h, box.width());
  AddNumber(h, box.height());
  AddNumber(h, flags);
  // Measured once for each desktop font and screen.
  const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
  const QFont desktop = qGuiApp ? QGuiApplication::font() : QFont();
  if (display_.isEmpty() || screen != displayScreen_ || !(desktop == displayFont_) ||
      (screen && (screen->logicalDotsPerInch() != displayDpi_ || screen->devicePixelRatio() != displayRatio_))) {
    display_ = DisplayStamp();
    displayScreen_ = screen;
    displayFont_ = desktop;
    displayDpi_ = screen ? screen->logicalDotsPerInch() : 0;
    displayRatio_ = screen ? screen->devicePixelRatio() : 0;
  }
  h.addData(display_);
  return h.result().left(16).toHex();
}

QByteArray CaptionCache::CheckedFace(const QFont& font) {
  const QString asked = font.family() + QChar(0) + font.families().join(QChar(0));
  auto known = faceOf_.constFind(asked);
  if (known == faceOf_.constEnd()) known = faceOf_.insert(asked, FaceOf(font).toUtf8());
  const QByteArray face = *known;
  if (!checked_.contains(face)) {
    checked_.insert(face, true);
    const QByteArray stamp = FaceStamp(face);
    if (faces_.value(face, stamp) != stamp) {
      for (auto it = entries_.begin(); it != entries_.end();)
        it = it->face == face ? entries_.erase(it) : std::next(it);
      changed_ = true;
    }
    faces_.insert(face, stamp);
  }
  return face;
}

std::optional<CaptionCache::Answer> CaptionCache::Find(FitKind kind, const QFont& font, const QString& text,
                                                       QSize box, int flags) {
  if (!loaded_) Load();
  const QByteArray face = CheckedFace(font);
  const auto it = entries_.find(Key(kind, font, text, box, flags));
  if (it == entries_.end() || it->face != face) return std::nullopt;
  std::optional<Answer> answer = Rebuild(kind, font, it->value);
  if (!answer) {
    entries_.erase(it);
    changed_ = true;
    return std::nullopt;
  }
  it->used = ++clock_;
  return answer;
}

void CaptionCache::Keep(FitKind kind, const QFont& font, const QString& text, QSize box, int flags,
                        const Answer& fitted) {
  if (!loaded_) Load();
  QByteArray value;
  if (!fitted) {
    value = "none";
  } else if (fitted->isCopyOf(font)) {
    value = "same";
  } else {
    value = QByteArray::number(fitted->pointSizeF(), 'g', 17) + ' ' + QByteArray::number(fitted->stretch());
  }
  const std::optional<Answer> back = Rebuild(kind, font, value);
  if (!back || back->has_value() != fitted.has_value() || (fitted && !SameFont(**back, *fitted))) return;
  entries_.insert(Key(kind, font, text, box, flags), Entry{CheckedFace(font), value, ++clock_});
  changed_ = true;
}

bool CaptionCache::Save() {
  if (path_.isEmpty()) return false;
  if (!loaded_) Load();
  std::vector<std::pair<QByteArray, const Entry*>> kept;
  kept.reserve(entries_.size());
  for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) kept.emplace_back(it.key(), &it.value());
  // This run's latest first, then the file's in their order; the rest go.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second->used > b.second->used; });
  if (kept.size() > std::size_t(kCapacity)) kept.resize(kCapacity);
  QByteArray body = QByteArray(kHeader) + "\nset " + fontSet_ + '\n';
  QHash<QByteArray, int> faceNumbers;
  QByteArray fits;
  for (const auto& [key, entry] : kept) {
    auto number = faceNumbers.constFind(entry->face);
    if (number == faceNumbers.constEnd()) {
      number = faceNumbers.insert(entry->face, int(faceNumbers.size()));
      body += "face " + QByteArray::number(*number) + ' ' + entry->face.toPercentEncoding() + ' ' +
              faces_.value(entry->face) + '\n';
    }
    fits += "fit " + QByteArray::number(*number) + ' ' + key + ' ' + entry->value + '\n';
  }
  body += fits;
  const QByteArray all = body + "sum " + QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex() + '\n';
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly) || file.write(all) != all.size() || !file.commit()) return false;
  changed_ = false;
  return true;
}

}  // namespace zuno::ui

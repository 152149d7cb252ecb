#pragma once
// Fitting a caption loads a font for every size it tries, and the same
// captions are fitted on every start: their fits are kept in a small file
// and used again while nothing that decides them has changed.
//
// What decides a fit: the font asked for (all of its key), the text, the
// box, the layout flags; the display (its platform, resolution, pixel ratio
// and how it renders the desktop's font); and the fonts installed: the files
// of the face the font resolves to, fontconfig's configuration and font
// folders, the versions of Qt and fontconfig and this program's own file.
// An entry for any other value of these is never used; entries of a face
// whose files changed are dropped.
//
// The file is only ever a shortcut: one that cannot be read, does not check
// out or cannot be written is ignored (and written afresh where it can be).

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QScreen;

namespace zuno::ui {

// All of a font that can change how its text lays out: QFont::key() leaves
// out the families after the first, the kerning and the hinting.
QString LayoutKey(const QFont& font);

// A caption is fitted as it stands; a reading (a time, a date) as the one
// font that holds every digit at each of its places, where there is one.
enum class FitKind { Caption, Reading };

class CaptionCache {
 public:
  // An answer of fitting: the font to show, or (for a reading) none that
  // holds every digit.
  using Answer = std::optional<QFont>;

  // path: the file; empty keeps nothing beyond this object.
  explicit CaptionCache(QString path);

  // The answer kept for these, rebuilt from font as fitting builds it;
  // nullopt when none is kept under the display and fonts of now.
  std::optional<Answer> Find(FitKind kind, const QFont& font, const QString& text, QSize box, int flags);
  // Keeps what fitting answered for these. An answer that would not come
  // back exactly as given is not kept.
  void Keep(FitKind kind, const QFont& font, const QString& text, QSize box, int flags, const Answer& fitted);

  // Whether answers were kept since the file was read or written.
  bool Changed() const { return changed_; }
  // Writes the file (through a temporary one, so that it is whole or not
  // there); false where it cannot.
  bool Save();

  const QString& path() const { return path_; }

  // The largest number of answers the file keeps.
  static constexpr int kCapacity = 256;

 private:
  struct Entry {
    QByteArray face;
    QByteArray value;  // as written in the file
    qint64 used = 0;   // when last found or kept in this run; 0: not yet
  };

  void Load();
  QByteArray Key(FitKind kind, const QFont& font, const QString& text, QSize box, int flags);
  // The face the font's files are those of, and whether its entries still
  // stand (those of a face whose files changed are dropped here).
  QByteArray CheckedFace(const QFont& font);

  QString path_;
  bool loaded_ = false;
  bool changed_ = false;
  qint64 clock_ = 0;
  QByteArray fontSet_;
  QHash<QByteArray, Entry> entries_;       // by key
  QHash<QByteArray, QByteArray> faces_;    // face -> stamp of its files
  QHash<QString, QByteArray> faceOf_;      // families asked for -> face
  QHash<QByteArray, bool> checked_;        // faces compared with their files in this run
  // The display as measured last, and what it was measured for.
  QByteArray display_;
  const QScreen* displayScreen_ = nullptr;
  QFont displayFont_;
  qreal displayDpi_ = 0;
  qreal displayRatio_ = 0;
};

// Where the clock keeps its fits: a file in the user's cache folder.
QString DefaultCaptionCacheFile();

// The family fontconfig holds the files of that a font's families resolve
// to (an alias such as "Sans Serif" becomes the family it stands for);
// empty when it has none.
QString FaceOf(const QFont& font);

// The font files fontconfig lists for a family, sorted.
QStringList FontFilesOf(const QString& face);

}  // namespace zuno::ui

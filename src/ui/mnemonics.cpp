#include "ui/mnemonics.h"

#include <QSet>
#include <vector>

namespace zuno::ui {
namespace {

// Only what a key types with Alt held: ASCII digits and letters that have a
// case. Kana and ideographs have no key of their own.
bool Typeable(QChar c) {
  if (c >= u'0' && c <= u'9') return true;
  return c.isLetter() && (c.isUpper() || c.isLower() || c.isTitleCase());
}

// The places a mnemonic may go, best first.
std::vector<qsizetype> Candidates(const QString& caption) {
  std::vector<qsizetype> starts, rest;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (!Typeable(caption[i])) continue;
    const bool wordStart = i == 0 || !caption[i - 1].isLetterOrNumber();
    (wordStart ? starts : rest).push_back(i);
  }
  starts.insert(starts.end(), rest.begin(), rest.end());
  return starts;
}

// Qt matches a mnemonic to a key without case, as its upper-case letter.
char16_t Key(QChar c) { return c.toUpper().unicode(); }

// The caption with its own '&'s doubled and a marker before position at
// (none for at < 0).
QString Marked(const QString& caption, qsizetype at) {
  QString out;
  out.reserve(caption.size() + 2);
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (i == at) out += u'&';
    out += caption[i];
    if (caption[i] == u'&') out += u'&';
  }
  return out;
}

}  // namespace

QStringList WithMnemonics(const QStringList& captions) {
  QSet<char16_t> taken;
  QStringList texts;
  texts.reserve(captions.size());
  for (const QString& caption : captions) {
    qsizetype at = -1;
    for (const qsizetype i : Candidates(caption)) {
      if (taken.contains(Key(caption[i]))) continue;
      at = i;
      taken.insert(Key(caption[i]));
      break;
    }
    texts << Marked(caption, at);
  }
  return texts;
}

QString WithoutMnemonic(const QString& caption) { return Marked(caption, -1); }

}  // namespace zuno::ui

#pragma once
// Keyboard mnemonics for one menu's items. The view chooses them: the model's
// captions are read as data elsewhere (folder names), so they carry none.

#include <QString>
#include <QStringList>

namespace zuno::ui {

// The texts to show for the items of one menu, given their captions in menu
// order (shown items only). Each '&' of a caption stays a literal '&'. An
// item's mnemonic is the first one not taken by an earlier item of: its
// first letter, the first letters of its other words, any other letter or
// digit of it; an item that finds none free gets none.
QStringList WithMnemonics(const QStringList& captions);
// The text of an item not shown: its '&'s literal, no mnemonic.
QString WithoutMnemonic(const QString& caption);

}  // namespace zuno::ui

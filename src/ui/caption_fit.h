#pragma once
// The design boxes were drawn for the design's faces; the stand-ins found here
// run wider. A caption that would be cut is shown smaller, never in a larger box.

#include <QFont>
#include <QSize>
#include <QString>

namespace zuno::ui {

// Whether text laid out with these flags (alignment, Qt::TextWordWrap) fits
// box, including the ink of italic overhangs.
bool TextFits(const QFont& font, const QString& text, QSize box, int flags);

// font itself when the text fits; else the largest size, down to a legible
// minimum, at which the face or its condensed cut fits; font itself again if
// even the minimum does not (the box was never meant to show it).
QFont FitText(const QFont& font, const QString& text, QSize box, int flags);

// How many times a text has been measured against a box (each size measured
// may load a font): what fitting costs, for the tests to see.
long CaptionProbes();

// Fits are kept across starts in a file, by default in the user's cache
// folder. This one uses path instead (none at all when empty) and forgets
// every fit made so far, as a fresh start of the program would.
void UseCaptionFitFile(const QString& path);
// Writes the fits made since the file was read. FitText has it done at the
// next turn of the event loop after it fits afresh, and at the program's end.
void SaveCaptionFits();

}  // namespace zuno::ui

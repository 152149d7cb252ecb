#pragma once
// Draws the model's shapes and lines, in twips, onto a painter already scaled
// from twips to pixels.

#include <QPainter>
#include <QPalette>
#include <vector>

#include "core/form/controls.h"

namespace zuno::ui {

void Paint(QPainter& p, const Shape& s, const QPalette& palette);
void Paint(QPainter& p, const Line& l, const QPalette& palette);
// A surface's drawing, bottom to top.
void PaintAll(QPainter& p, const std::vector<Graphic>& drawing, const QPalette& palette);

}  // namespace zuno::ui

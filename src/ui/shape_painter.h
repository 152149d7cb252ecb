#pragma once
// Draws the model's shapes and lines, in twips, onto a painter already scaled
// from twips to pixels, and decides which surface draws which and in what order.

#include <QPainter>
#include <QPalette>
#include <vector>

#include "core/form/controls.h"

namespace zuno::ui {

// The surface a line lies on. Lines carry no container of their own yet:
// then the dial claims its hands by name and every other line is the window's.
template <typename L>
const Placed* ContainerOf(const L& line) {
  if constexpr (requires { line.container; })
    return line.container;
  else
    return nullptr;
}

// Bottom to top: the shapes and lines that container (null: the window's
// client area) draws. The clock's dial has a fixed order of its own.
std::vector<const Control*> PaintOrder(const Form& form, const Placed* container);

void PaintShape(QPainter& p, const Shape& s, const QPalette& palette);
void PaintLine(QPainter& p, const Line& l, const QPalette& palette);
// Shapes and lines from the list; other controls are skipped.
void PaintAll(QPainter& p, const std::vector<const Control*>& items, const QPalette& palette);

}  // namespace zuno::ui

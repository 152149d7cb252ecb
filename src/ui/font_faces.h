#pragma once
// The design names Japanese faces that Linux rarely has; find the closest
// installed one.

#include <QFont>
#include <QString>

#include "core/form/controls.h"

namespace zuno::ui {

// The named family if installed, else an installed stand-in of the same
// style (Mincho or Gothic), else an empty string (the default face).
QString ResolveFamily(const QString& name);

// base with the model's face, size and style; base itself for the default Font.
QFont ToQFont(const Font& f, const QFont& base);

}  // namespace zuno::ui

#include "ui/control_sync.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>
#include <algorithm>
#include <optional>

#include "ui/caption_fit.h"
#include "ui/contrast.h"
#include "ui/font_faces.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

Qt::Alignment Horizontal(Align a) {
  switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

// Only the roles the model sets; the rest stays inherited, so a colour set
// back to the default really returns to it.
// shown: where the colours last set are kept, if the widget has a place of
// its own for them (a label synced every second); else a property.
void SetColours(QWidget* w, const Placed& c, QPalette::ColorRole fore, QPalette::ColorRole back,
                bool fillBackground, std::optional<quint64>* shown = nullptr) {
  // A new palette makes the widget re-polish and repaint: only on a change.
  const quint64 key = (quint64(c.ForeColor()) << 32) | c.BackColor();
  if (shown) {
    if (*shown == key) return;
    *shown = key;
  } else {
    const QVariant wanted = QVariant::fromValue(key);
    if (w->property("zunoColours") == wanted) return;
    w->setProperty("zunoColours", wanted);
  }
  QPalette pal;
  QColor f = ToQColor(c.ForeColor(), w->palette());
  QColor b = ToQColor(c.BackColor(), w->palette());
  // Text and its background from one source: a colour the design fixes
  // gets a partner that goes with it, not the theme's (white text on the
  // design's light grey face in a dark theme), and a pair that is too
  // faint is made just readable.
  if (f.isValid() != b.isValid()) (f.isValid() ? b : f) = PartnerFor(f.isValid() ? f : b);
  if (f.isValid()) f = ReadableOn(f, b);
  if (f.isValid()) pal.setColor(fore, f);
  if (b.isValid()) pal.setColor(back, b);
  w->setPalette(pal);
  if (fillBackground) w->setAutoFillBackground(b.isValid());
}

QFont DesignFont(const QWidget* w, const Placed& c) {
  // The parent's default font, not the widget's current one, is the base.
  return ToQFont(c.GetFont(), w->parentWidget() ? w->parentWidget()->font() : QFont());
}

// size: the widget's own size instead of the model's (an auto-sized label).
void Place(QWidget* w, const Placed& c, const QRect& box, const QFont& font, std::optional<QSize> size = {}) {
  QRect r = box;
  if (size) {
    r.setSize(*size);
    if (w->minimumSize() == w->maximumSize()) {
      w->setMinimumSize(0, 0);
      w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (w->geometry() != r) w->setGeometry(r);
  } else {
    // The model's size, fixed: a label whose text changes every second then
    // does not ask its parent to lay out again (a posted event) each time.
    if (w->minimumSize() != r.size() || w->maximumSize() != r.size()) w->setFixedSize(r.size());
    if (w->pos() != r.topLeft()) w->move(r.topLeft());
  }
  if (w->isEnabled() != c.Enabled()) w->setEnabled(c.Enabled());
  if (w->font() != font) w->setFont(font);
  // Shown or hidden by the window, which knows what covers what.
  SyncAccessible(w, c);
}

// Model text shown in a line edit starts at its beginning, as a fresh text
// box shows it; the user's own typing never comes back here (its text matches).
void ShowFromStart(QLineEdit* e, const QString& text) {
  e->setText(text);
  e->setCursorPosition(0);
}

// Room a button leaves its caption, and a check box beside its indicator.
QSize ButtonTextRoom(const QPushButton* w, QSize box) {
  QStyleOptionButton opt;
  opt.initFrom(w);
  opt.rect = QRect(QPoint(0, 0), box);
  const QRect r = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w);
  return QSize(r.width() - 2, r.height());
}

QSize CheckBoxTextRoom(const QCheckBox* w, QSize box) {
  const int indicator = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                        w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
  return QSize(box.width() - indicator, box.height());
}


}  // namespace

void SyncAccessible(QWidget* w, const Placed& c) {
  // Empty leaves Qt's own: the caption or text names the control.
  const QString name = ToQt(c.AccessibleName()), description = ToQt(c.AccessibleDescription());
  if (w->accessibleName() != name) w->setAccessibleName(name);
  if (w->accessibleDescription() != description) w->setAccessibleDescription(description);
  const QString tip = ToQt(c.ToolTipText());
  if (w->toolTip() != tip) w->setToolTip(tip);
}

void SyncPlaced(QWidget* w, const Placed& c, const QRect& box) { Place(w, c, box, DesignFont(w, c)); }

void SyncLabel(ClickLabel* w, const Label& c, int shownHeight, const QRect& box) {
  const QSignalBlocker block(w);
  // The clock's labels change every second: touch only what differs.
  const QString text = ToQt(c.Caption());
  w->ShowText(text);
  const QFrame::Shape frame = c.Border() ? QFrame::Box : QFrame::NoFrame;
  if (w->frameShape() != frame) w->setFrameShape(frame);
  // Qt indents framed text by half an x, which pushes it onto the bottom
  // border; a pixel of air keeps glyphs off the line all round instead.
  if (w->indent() != 0) w->setIndent(0);
  const int margin = c.Border() ? 1 : 0;
  if (w->margin() != margin) w->setMargin(margin);
  const Qt::Alignment align = Qt::AlignTop | Horizontal(c.Alignment());
  if (w->alignment() != align) w->setAlignment(align);
  if (w->wordWrap() == c.AutoSize()) w->setWordWrap(!c.AutoSize());
  SetColours(w, c, QPalette::WindowText, QPalette::Window, true, &w->shownColours);
  const int inset = w->frameWidth() + margin;
  QFont font = DesignFont(w, c);
  // A hidden control is fitted once it is shown: each size tried loads a font.
  if (!c.AutoSize() && c.Visible()) {
    const QSize shown(box.width(), std::min(box.height(), Px(shownHeight)));
    font = FitText(font, text, shown - QSize(2 * inset, 2 * inset), int(align) | Qt::TextWordWrap);
  }
  // An auto-sized label fits its caption and keeps its top-left corner;
  // placed once, so a caption that changes every second moves nothing twice.
  std::optional<QSize> size;
  if (c.AutoSize()) {
    if (w->font() != font) w->setFont(font);
    size = w->sizeHint();
  }
  Place(w, c, box, font, size);
}

void SyncButton(QPushButton* w, const Button& c, const QRect& box) {
  const QSignalBlocker block(w);
  const QString text = ToQt(c.Caption());
  if (w->text() != text) w->setText(text);
  w->setDefault(c.IsDefault());
  // A focused button takes Enter itself, whichever button is the default.
  w->setAutoDefault(true);
  SetColours(w, c, QPalette::ButtonText, QPalette::Button, false);
  const QFont design = DesignFont(w, c);
  Place(w, c, box, c.Visible() ? FitText(design, text, ButtonTextRoom(w, box.size()), Qt::AlignCenter) : design);
}

void SyncCheckBox(QCheckBox* w, const CheckBox& c, const QStringList& peers, const QRect& box) {
  const QSignalBlocker block(w);
  const QString text = ToQt(c.Caption());
  if (w->text() != text) w->setText(text);
  w->setTristate(c.Value() == 2);
  w->setCheckState(c.Value() == 1 ? Qt::Checked : c.Value() == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  SetColours(w, c, QPalette::WindowText, QPalette::Window, true);
  const QFont design = DesignFont(w, c);
  QFont font = design;
  for (const QString& peer : c.Visible() ? peers : QStringList()) {
    const QFont fitted = FitText(design, peer, CheckBoxTextRoom(w, box.size()), Qt::AlignLeft | Qt::AlignVCenter);
    if (fitted.pointSizeF() < font.pointSizeF() ||
        (fitted.pointSizeF() == font.pointSizeF() && fitted.stretch() != font.stretch()))
      font = fitted;
  }
  Place(w, c, box, font);
}

void SyncTextBox(QLineEdit* w, const TextBox& c, const QRect& box) {
  const QSignalBlocker block(w);
  const QString text = ToQt(c.Text());
  if (w->text() != text) ShowFromStart(w, text);
  const Qt::Alignment align = Qt::AlignVCenter | Horizontal(c.Alignment());
  if (w->alignment() != align) w->setAlignment(align);
  SetColours(w, c, QPalette::Text, QPalette::Base, false);
  SyncPlaced(w, c, box);
}

void SyncComboBox(QComboBox* w, const ComboBox& c, ComboListState& list, const QRect& box) {
  const QSignalBlocker block(w);
  QLineEdit* edit = w->lineEdit();
  const QSignalBlocker blockEdit(edit);
  const std::vector<std::string>& entries = c.List();
  const int n = static_cast<int>(entries.size());
  if (n < list.count) {  // emptied (and perhaps refilled since)
    w->clear();
    list = {};
  }
  if (n > list.count) {
    QStringList tail;
    tail.reserve(n - list.count);
    for (int i = list.count; i < n; ++i) {
      tail << ToQt(entries[static_cast<size_t>(i)]);
      list.firstAt.try_emplace(entries[static_cast<size_t>(i)], i);
    }
    w->addItems(tail);
    list.count = n;
  }
  // The highlighted entry is the one the text names, so the drop-down and the
  // arrow keys start from what the box shows.
  const auto at = list.firstAt.find(c.Text());
  const int index = at == list.firstAt.end() ? -1 : at->second;
  const QString text = ToQt(c.Text());
  // Moving the index rewrites the field; a text the field already shows (the
  // user's own typing) keeps the user's cursor, a new one shows its start.
  const bool shown = edit->text() == text;
  const int cursor = edit->cursorPosition();
  if (w->currentIndex() != index) w->setCurrentIndex(index);
  if (edit->text() != text) edit->setText(text);
  const int wanted = shown ? cursor : 0;
  if (edit->cursorPosition() != wanted) edit->setCursorPosition(wanted);
  SetColours(w, c, QPalette::Text, QPalette::Base, false);
  SyncPlaced(w, c, box);
  // The field is what takes the keyboard: a screen reader meets it first.
  if (edit->accessibleName() != w->accessibleName()) edit->setAccessibleName(w->accessibleName());
  if (edit->accessibleDescription() != w->accessibleDescription())
    edit->setAccessibleDescription(w->accessibleDescription());
}

void SyncFrame(QGroupBox* w, const Frame& c, const QRect& box) {
  const QSignalBlocker block(w);
  w->setTitle(ToQt(c.Caption()));
  SetColours(w, c, QPalette::WindowText, QPalette::Window, true);
  SyncPlaced(w, c, box);
}

void SyncPictureBox(ShapeSurface* w, const PictureBox& c, const QRect& box) {
  w->SetBackColor(ToQColor(c.BackColor(), w->palette()));
  SyncPlaced(w, c, box);
}

}  // namespace zuno::ui

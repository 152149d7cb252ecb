#include "ui/control_sync.h"

#include <QSignalBlocker>
#include <QStringList>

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
void SetColours(QWidget* w, const Placed& c, QPalette::ColorRole fore, QPalette::ColorRole back,
                bool fillBackground) {
  QPalette pal;
  const QColor f = ToQColor(c.ForeColor(), w->palette());
  const QColor b = ToQColor(c.BackColor(), w->palette());
  if (f.isValid()) pal.setColor(fore, f);
  if (b.isValid()) pal.setColor(back, b);
  w->setPalette(pal);
  if (fillBackground) w->setAutoFillBackground(b.isValid());
}

}  // namespace

void SyncPlaced(QWidget* w, const Placed& c) {
  w->setGeometry(PxRect(c.Left(), c.Top(), c.Width(), c.Height()));
  w->setEnabled(c.Enabled());
  // The parent's default font, not the widget's current one, is the base.
  const QFont base = w->parentWidget() ? w->parentWidget()->font() : QFont();
  w->setFont(ToQFont(c.GetFont(), base));
  w->setVisible(c.Visible());
}

void SyncLabel(ClickLabel* w, const Label& c) {
  const QSignalBlocker block(w);
  // The clock's labels change every second: touch only what differs.
  w->setText(ToQt(c.Caption()));
  const QFrame::Shape frame = c.Border() ? QFrame::Box : QFrame::NoFrame;
  if (w->frameShape() != frame) w->setFrameShape(frame);
  const Qt::Alignment align = Qt::AlignTop | Horizontal(c.Alignment());
  if (w->alignment() != align) w->setAlignment(align);
  if (w->wordWrap() == c.AutoSize()) w->setWordWrap(!c.AutoSize());
  SetColours(w, c, QPalette::WindowText, QPalette::Window, true);
  SyncPlaced(w, c);
  // An auto-sized label fits its caption and keeps its top-left corner.
  if (c.AutoSize()) w->resize(w->sizeHint());
}

void SyncButton(QPushButton* w, const Button& c) {
  const QSignalBlocker block(w);
  w->setText(ToQt(c.Caption()));
  w->setDefault(c.IsDefault());
  // A focused button takes Enter itself, as in the old toolkit.
  w->setAutoDefault(true);
  SetColours(w, c, QPalette::ButtonText, QPalette::Button, false);
  SyncPlaced(w, c);
}

void SyncCheckBox(QCheckBox* w, const CheckBox& c) {
  const QSignalBlocker block(w);
  w->setText(ToQt(c.Caption()));
  w->setTristate(c.Value() == 2);
  w->setCheckState(c.Value() == 1 ? Qt::Checked : c.Value() == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  SetColours(w, c, QPalette::WindowText, QPalette::Window, true);
  SyncPlaced(w, c);
}

void SyncTextBox(QLineEdit* w, const TextBox& c) {
  const QSignalBlocker block(w);
  const QString text = ToQt(c.Text());
  if (w->text() != text) w->setText(text);
  w->setAlignment(Qt::AlignVCenter | Horizontal(c.Alignment()));
  SetColours(w, c, QPalette::Text, QPalette::Base, false);
  SyncPlaced(w, c);
}

void SyncComboBox(QComboBox* w, const ComboBox& c) {
  const QSignalBlocker block(w);
  const QSignalBlocker blockEdit(w->lineEdit());
  QStringList items;
  for (const std::string& s : c.List()) items << ToQt(s);
  QStringList shown;
  for (int i = 0; i < w->count(); ++i) shown << w->itemText(i);
  if (shown != items) {
    w->clear();
    w->addItems(items);
  }
  // Filling the list picks its first entry; the model's text wins.
  const QString text = ToQt(c.Text());
  if (w->currentText() != text) w->setEditText(text);
  SetColours(w, c, QPalette::Text, QPalette::Base, false);
  SyncPlaced(w, c);
}

void SyncFrame(QGroupBox* w, const Frame& c) {
  const QSignalBlocker block(w);
  w->setTitle(ToQt(c.Caption()));
  SetColours(w, c, QPalette::WindowText, QPalette::Window, true);
  SyncPlaced(w, c);
}

void SyncPictureBox(ShapeSurface* w, const PictureBox& c) {
  w->SetBackColor(ToQColor(c.BackColor(), w->palette()));
  SyncPlaced(w, c);
}

}  // namespace zuno::ui

#include "ui/form_view.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>

#include "ui/bold_style.h"
#include "ui/control_sync.h"
#include "ui/menu_view.h"
#include "ui/qt_text.h"
#include "ui/shape_painter.h"
#include "ui/twips.h"

namespace zuno::ui {
namespace {

Qt::WindowFlags FlagsFor(WindowStyle style) {
  // Fixed single border: no maximise; the dialog has no minimise either.
  Qt::WindowFlags f = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
  if (style == WindowStyle::FixedSingle) return f | Qt::Window | Qt::WindowMinimizeButtonHint;
  return f | Qt::Dialog;
}

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

FormView::FormView(Form& form, const std::vector<MenuItem*>& menus, WindowStyle style,
                   BuildControls build, QWidget* parent)
    : QMainWindow(parent), form_(form) {
  fitControls_ = style == WindowStyle::FixedDialog;
  style_ = new BoldTextStyle;
  style_->setParent(this);
  setWindowFlags(FlagsFor(style));
  client_ = new ShapeSurface(this);
  setCentralWidget(client_);
  menus_ = new MenuView(menuBar(), menus, forwarding_);
  for (Control* c : form_.Controls())
    if (auto* w = dynamic_cast<Window*>(c)) {
      window_ = w;
      break;
    }
  client_->onClick = [this] {
    if (window_) Forward(window_->click);
  };
  if (build == BuildControls::AtOnce) Build();
  SyncWindow();
  subscription_ = form_.Subscribe([this](const Control& c) { Sync(c); });
}

void FormView::Build() {
  if (built_) return;
  built_ = true;
  client_->SetItems(PaintOrder(form_, nullptr));
  for (const Control* c : client_->Items()) surfaces_.insert(c, client_);
  for (Control* c : form_.Controls()) Create(c);
  StackGraphicalControlsLowest();
}

// Logically const: the widgets are there, only not made yet.
QWidget* FormView::WidgetOf(const Control& c) const {
  const_cast<FormView*>(this)->Build();
  return widgets_.value(&c);
}

ShapeSurface* FormView::ClientArea() const {
  const_cast<FormView*>(this)->Build();
  return client_;
}

FormView::~FormView() { form_.Unsubscribe(subscription_); }

void FormView::FollowVisibility() {
  followVisibility_ = true;
  SyncWindow();
}

QWidget* FormView::WidgetOf(const std::string& name, int index) const {
  for (const Control* c : form_.Controls())
    if (c->Name() == name && c->Index() == index) return WidgetOf(*c);
  return nullptr;
}

QWidget* FormView::ParentFor(const Placed& c) {
  if (!c.container) return client_;
  if (!widgets_.contains(c.container))
    for (Control* o : form_.Controls())
      if (o == c.container) Create(o);
  QWidget* w = widgets_.value(c.container);
  return w ? w : client_;
}

void FormView::Create(Control* c) {
  if (widgets_.contains(c)) return;
  QWidget* w = nullptr;
  if (auto* l = dynamic_cast<Label*>(c)) {
    w = new ClickLabel(ParentFor(*l));
  } else if (auto* b = dynamic_cast<Button*>(c)) {
    w = new QPushButton(ParentFor(*b));
  } else if (auto* k = dynamic_cast<CheckBox*>(c)) {
    w = new QCheckBox(ParentFor(*k));
  } else if (auto* t = dynamic_cast<TextBox*>(c)) {
    w = new QLineEdit(ParentFor(*t));
  } else if (auto* x = dynamic_cast<ComboBox*>(c)) {
    auto* combo = new QComboBox(ParentFor(*x));
    // A combo box builds a completer for a field that has none; the field is
    // lent one shared stand-in instead, so no box builds one only to drop it.
    if (!noCompleter_) noCompleter_ = new QCompleter(this);
    auto* field = new QLineEdit(combo);
    field->setCompleter(noCompleter_);
    combo->setLineEdit(field);
    // The list is the model's alone: Enter adds nothing, typing completes nothing.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    w = combo;
  } else if (auto* f = dynamic_cast<Frame*>(c)) {
    w = new QGroupBox(ParentFor(*f));
  } else if (auto* p = dynamic_cast<PictureBox*>(c)) {
    auto* surface = new ShapeSurface(ParentFor(*p));
    surface->SetItems(PaintOrder(form_, p));
    for (const Control* item : surface->Items()) surfaces_.insert(item, surface);
    w = surface;
  }
  if (!w) return;  // windows, shapes, lines, timers, menus, devices, dialogs
  w->setStyle(style_);
  w->setObjectName(ToQt(c->Index() < 0 ? c->Name() : c->Name() + "(" + std::to_string(c->Index()) + ")"));
  widgets_.insert(c, w);
  Connect(c, w);
  Sync(*c);
}

void FormView::Connect(Control* c, QWidget* w) {
  if (auto* l = dynamic_cast<Label*>(c)) {
    static_cast<ClickLabel*>(w)->onClick = [this, l] { Forward(l->click); };
  } else if (auto* b = dynamic_cast<Button*>(c)) {
    connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, [this, b] { Forward(b->click); });
  } else if (auto* k = dynamic_cast<CheckBox*>(c)) {
    connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this, [this, k](bool checked) {
      if (!forwarding_) return;
      k->SetValue(checked ? 1 : 0);
      Forward(k->click);
      Sync(*k);
    });
  } else if (auto* t = dynamic_cast<TextBox*>(c)) {
    connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, this, [this, t](const QString& s) {
      if (forwarding_) t->SetText(FromQt(s));
    });
  } else if (auto* x = dynamic_cast<ComboBox*>(c)) {
    auto* combo = static_cast<QComboBox*>(w);
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, x](const QString& s) {
      if (forwarding_) x->UserTyped(FromQt(s));
    });
    connect(combo, &QComboBox::activated, this, [this, x](int i) {
      if (!forwarding_) return;
      x->UserPicked(i);
      Sync(*x);
    });
  } else if (auto* p = dynamic_cast<PictureBox*>(c)) {
    static_cast<ShapeSurface*>(w)->onClick = [this, p] { Forward(p->click); };
  }
}

// Labels are drawn on their container's surface in the old toolkit, beneath
// every control that is a window of its own; among those, later lies higher.
void FormView::StackGraphicalControlsLowest() {
  const auto& all = form_.Controls();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (dynamic_cast<const Label*>(*it))
      if (QWidget* w = WidgetOf(**it)) w->lower();
}

void FormView::Sync(const Control& c) {
  if (&c == window_) return SyncWindow();
  if (auto* m = dynamic_cast<const MenuItem*>(&c)) return menus_->Sync(*m);
  if (ShapeSurface* s = surfaces_.value(&c)) return s->update();
  QWidget* w = widgets_.value(&c);  // none before Build: it syncs each control as it makes it
  if (!w) return;
  if (auto* l = dynamic_cast<const Label*>(&c))
    SyncLabel(static_cast<ClickLabel*>(w), *l, ShownHeight(*l));
  else if (auto* b = dynamic_cast<const Button*>(&c))
    SyncButton(static_cast<QPushButton*>(w), *b);
  else if (auto* k = dynamic_cast<const CheckBox*>(&c))
    SyncCheckBox(static_cast<QCheckBox*>(w), *k, PeerCaptions(*k));
  else if (auto* t = dynamic_cast<const TextBox*>(&c))
    SyncTextBox(static_cast<QLineEdit*>(w), *t);
  else if (auto* x = dynamic_cast<const ComboBox*>(&c))
    SyncComboBox(static_cast<QComboBox*>(w), *x, comboLists_[x]);
  else if (auto* f = dynamic_cast<const Frame*>(&c))
    SyncFrame(static_cast<QGroupBox*>(w), *f);
  else if (auto* p = dynamic_cast<const PictureBox*>(&c))
    SyncPictureBox(static_cast<ShapeSurface*>(w), *p);
}

QStringList FormView::PeerCaptions(const CheckBox& k) const {
  if (k.Index() < 0) return {ToQt(k.Caption())};
  QStringList v;
  for (const Control* c : form_.Controls())
    if (auto* o = dynamic_cast<const CheckBox*>(c); o && o->Name() == k.Name()) v << ToQt(o->Caption());
  return v;
}

// A control across the whole width of a label hides the label below its top.
int FormView::ShownHeight(const Label& l) const {
  int shown = l.Height();
  for (const Control* c : form_.Controls()) {
    auto* p = dynamic_cast<const Placed*>(c);
    if (!p || p == &l || p == window_ || dynamic_cast<const Label*>(p) || dynamic_cast<const Shape*>(p)) continue;
    if (p->container != l.container || !p->Visible()) continue;
    if (p->Left() > l.Left() || p->Left() + p->Width() < l.Left() + l.Width()) continue;
    if (p->Top() + p->Height() <= l.Top() || p->Top() >= l.Top() + l.Height()) continue;
    shown = std::min(shown, std::max(0, p->Top() - l.Top()));
  }
  return shown;
}

void FormView::SyncWindow() {
  if (!window_) return;
  setWindowTitle(ToQt(window_->Caption()));
  client_->SetBackColor(ToQColor(window_->BackColor(), palette()));
  // Placed only when the model moves it: the user may have dragged it since.
  const QRect outer(window_->Left(), window_->Top(), window_->Width(), window_->Height());
  if (outer != placed_) {
    placed_ = outer;
    // The model's size is the outer one; Qt's window holds the menu bar and
    // the client area, the window manager adds the frame.
    QSize size(outer.width() - 2 * kBorderTwips, outer.height() - 2 * kBorderTwips - kCaptionTwips);
    if (fitControls_) size = FitControls(size);
    setFixedSize(Px(size.width()), Px(size.height()));
    move(Px(outer.left()), Px(outer.top()));
    // The client area is placed now, shown or not, so it is right from the first frame.
    layout()->activate();
  }
  setEnabled(window_->Enabled());
  if (!followVisibility_ || window_->Visible() == isVisible()) return;
  if (window_->Visible()) {
    Build();
    // Enter speaks from the start, and no stray key edits a box unseen.
    if (!shownOnce_)
      if (QWidget* b = DefaultButton()) b->setFocus(Qt::OtherFocusReason);
    shownOnce_ = true;
    show();
    raise();
    activateWindow();
  } else {
    hide();
  }
}

QSize FormView::FitControls(QSize size) const {
  // The design's outer size leaves the dialog's last rows and its O.K. and
  // Cancel buttons below the client area on this toolkit's metrics.
  const int menuTwips = static_cast<int>(menuBar()->sizeHint().height() * kTwipsPerPixel);
  int right = 0, bottom = 0;
  for (const Control* c : form_.Controls()) {
    auto* p = dynamic_cast<const Placed*>(c);
    if (!p || p == window_ || p->container || !p->Visible()) continue;
    right = std::max(right, p->Left() + p->Width());
    bottom = std::max(bottom, p->Top() + p->Height());
  }
  const int margin = 120;
  return QSize(std::max(size.width(), right + margin), std::max(size.height(), bottom + margin + menuTwips));
}

QWidget* FormView::DefaultButton() const {
  for (const Control* c : form_.Controls()) {
    auto* b = dynamic_cast<const Button*>(c);
    if (!b || !b->IsDefault() || !b->Visible() || !b->Enabled()) continue;
    if (QWidget* w = WidgetOf(*b); w && w->isEnabled()) return w;
  }
  return nullptr;
}

bool FormView::PressDefaultButton() {
  auto* b = static_cast<QPushButton*>(DefaultButton());
  if (b) b->click();
  return b != nullptr;
}

void FormView::BringToFront() {
  if (!followVisibility_ || !window_ || !window_->Visible() || !isVisible()) return;
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void BringToFrontAfter(MenuItem& command, FormView& window) {
  command.click = [run = command.click, &window] {
    if (run) run();
    window.BringToFront();
  };
}

// Enter that no control used (text boxes and lists pass it on; a focused
// button presses itself) presses the default button.
void FormView::keyPressEvent(QKeyEvent* e) {
  if (IsEnter(e) && PressDefaultButton()) return e->accept();
  QMainWindow::keyPressEvent(e);
}

void FormView::closeEvent(QCloseEvent* e) {
  // Never closed by Qt: the widgets and the dialog's values must survive.
  e->ignore();
  if (!forwarding_ || !window_) return;
  if (window_->close)
    window_->close();
  else
    window_->SetVisible(false);
}

}  // namespace zuno::ui

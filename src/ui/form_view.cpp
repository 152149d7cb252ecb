#include "ui/form_view.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

#include "ui/bold_style.h"
#include "ui/control_widgets.h"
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
  for (const MenuItem* m : menus_->Items())
    Bind(*m, std::make_unique<CallbackBinder>([this, m] { menus_->Sync(*m); }));
  window_ = form_.GetWindow();
  if (window_) Bind(*window_, std::make_unique<CallbackBinder>([this] { SyncWindow(); }));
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
  if (window_) BindDrawing(*this, *window_, client_);
  for (Control* c : form_.Controls()) Create(c);
  StackGraphicalControlsLowest();
}

// Logically const: the widgets are there, only not made yet.
QWidget* FormView::WidgetOf(const Control& c) const {
  const_cast<FormView*>(this)->Build();
  const auto it = binders_.find(&c);
  return it == binders_.end() ? nullptr : it->second->Widget();
}

ShapeSurface* FormView::ClientArea() const {
  const_cast<FormView*>(this)->Build();
  return client_;
}

FormView::~FormView() {
  form_.Unsubscribe(subscription_);
  // The widgets go before the binders their input reaches.
  delete takeCentralWidget();
}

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
  if (!binders_.contains(c.container))
    for (Control* o : form_.Controls())
      if (o == c.container) Create(o);
  QWidget* w = WidgetOf(*c.container);
  return w ? w : client_;
}

QCompleter* FormView::NoCompleter() {
  if (!noCompleter_) noCompleter_ = new QCompleter(this);
  return noCompleter_;
}

void FormView::Create(Control* c) {
  if (binders_.contains(c)) return;
  std::unique_ptr<Binder> b = MakeBinder(*c, *this);
  if (!b) return;
  if (QWidget* w = b->Widget()) {  // a binder may keep its control in step without one
    w->setStyle(style_);
    w->setObjectName(ToQt(c->Index() < 0 ? c->Name() : c->Name() + "(" + std::to_string(c->Index()) + ")"));
  }
  Binder& bound = *b;
  Bind(*c, std::move(b));
  bound.Sync();
}

// Among the controls drawn beneath every widget, later lies higher.
void FormView::StackGraphicalControlsLowest() {
  const auto& all = form_.Controls();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (LiesLowest(**it))
      if (QWidget* w = WidgetOf(**it)) w->lower();
}

void FormView::Sync(const Control& c) {
  // None for a control not built yet: it syncs as it is made.
  if (const auto it = binders_.find(&c); it != binders_.end()) it->second->Sync();
}

// A control across the whole width of a label hides the label below its top.
int FormView::ShownHeight(const Label& l) const {
  if (coverersFor_ != form_.Controls().size()) {
    coverers_.clear();
    coverersFor_ = form_.Controls().size();
  }
  auto [it, isNew] = coverers_.try_emplace(&l);
  if (isNew) {
    for (const Control* c : form_.Controls()) {
      // Labels lie beneath every widget; shapes, lines and devices have none.
      auto* p = dynamic_cast<const Placed*>(c);
      if (p && p != &l && HasWidget(*p) && !LiesLowest(*p) && p->container == l.container)
        it->second.push_back(p);
    }
  }
  int shown = l.Height();
  for (const Placed* p : it->second) {
    if (!p->Visible()) continue;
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
  const_cast<FormView*>(this)->Build();
  for (const Control* c : form_.Controls())
    if (const auto b = binders_.find(c); b != binders_.end())
      if (QWidget* w = b->second->DefaultButton()) return w;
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

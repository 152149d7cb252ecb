#include "ui/form_view.h"

#include <algorithm>

#include <QRegion>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <cmath>
#include <tuple>

#include "ui/accessible_combo.h"
#include "ui/bold_style.h"
#include "ui/control_widgets.h"
#include "ui/font_faces.h"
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

QRect TwipsRect(const Placed& c) { return QRect(c.Left(), c.Top(), c.Width(), c.Height()); }

bool TakesFocus(const QWidget* w, const QWidget* window) {
  return w && w->isVisibleTo(window) && w->isEnabledTo(window) && (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

FormView::FormView(Form& form, const std::vector<MenuItem*>& menus, WindowStyle style,
                   BuildControls build, QWidget* parent)
    : QMainWindow(parent), form_(form) {
  InstallAccessibleComboBoxes();
  // The design grows evenly with the desktop's font.
  SetDesignScaleFor(QApplication::font());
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
  if (window_) attention_ = window_->Attention();
  // The user moving the focus ends any claim to put it back.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!exposing_ && now && now->window() == this) focusPlaced_ = false;
  });
  if (build == BuildControls::AtOnce) Build();
  SyncWindow();
  subscription_ = form_.Subscribe([this](const Control& c) { Sync(c); });
}

void FormView::Build() {
  if (built_) return;
  built_ = true;
  if (window_) BindDrawing(*this, *window_, client_);
  for (std::size_t i = 0; i < form_.Controls().size(); ++i) stacking_[form_.Controls()[i]] = i;
  for (Control* c : form_.Controls()) Create(c);
  StackGraphicalControlsLowest();
  ApplyTabOrder();
  if (fitControls_) Stretch();
  // Until the window has its size, what lies on it is not known.
  if (placed_) {
    ApplySize();
    Expose();
  }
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
  // Focus moves while the widgets go; this is no FormView by then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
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
  const auto it = binders_.find(&c);
  if (it == binders_.end()) return;
  it->second->Sync();
  // A control shown, hidden or moved may uncover or cover others; a label's
  // new text each second changes nothing of that.
  if (!it->second->Widget() || !placed_) return;
  const auto& p = static_cast<const Placed&>(c);
  const Placement now{p.Visible(), p.Left(), p.Top(), p.Width(), p.Height()};
  if (const auto was = placements_.find(&p); was == placements_.end() || !(was->second == now)) Expose();
}

QRect FormView::AreaOf(const Placed* container) const {
  if (container) return QRect(0, 0, container->Width(), container->Height());
  // A stretched layout only ever moves places further out than designed.
  return QRect(0, 0, static_cast<int>(client_->width() * TwipsPerPixel()),
               static_cast<int>(client_->height() * TwipsPerPixel()));
}

std::vector<FormView::Coverer> FormView::Coverers() const {
  std::vector<Coverer> all;
  for (const auto& [other, binder] : binders_) {
    auto* q = dynamic_cast<const Placed*>(other);
    // Labels are drawn on their container, beneath every widget.
    if (!q || q == window_ || !q->Visible() || !binder->Widget() || LiesLowest(*q)) continue;
    const auto at = stacking_.find(q);
    all.push_back({q, TwipsRect(*q), at == stacking_.end() ? std::nullopt : std::optional(at->second)});
  }
  return all;
}

bool FormView::Exposed(const Placed& c) const { return ExposedAmong(c, Coverers()); }

bool FormView::ExposedAmong(const Placed& c, const std::vector<Coverer>& coverers) const {
  if (!c.Visible()) return false;
  const QRect r = TwipsRect(c), area = AreaOf(c.container);
  // Wholly outside the window (the design parks controls there) is unseen.
  if (!r.intersects(area)) return false;
  const auto mine = stacking_.find(&c);
  const bool lowest = LiesLowest(c);
  // Covered by those above it together: Stop and Snooze share the window.
  QRegion above;
  for (const Coverer& q : coverers) {
    if (q.placed == &c || q.placed->container != c.container) continue;
    const bool isAbove = lowest || (mine != stacking_.end() && q.stacking && *q.stacking > mine->second);
    if (isAbove && q.rect.intersects(area)) above += q.rect;
  }
  return !QRegion(r).subtracted(above).isEmpty();
}

bool FormView::Covers(const Placed& c, const std::vector<Coverer>& coverers) const {
  if (LiesLowest(c)) return false;
  const QRect r = TwipsRect(c);
  for (const Coverer& q : coverers)
    if (q.placed != &c && q.placed->container == c.container && r.contains(q.rect)) return true;
  return false;
}

void FormView::Expose() {
  if (!built_ || !placed_) return;
  QWidget* before = focusWidget();
  std::vector<QWidget*> shown, hidden;
  QWidget* newCover = nullptr;
  const std::vector<Coverer> coverers = Coverers();
  for (Control* c : form_.Controls()) {
    const auto b = binders_.find(c);
    if (b == binders_.end() || !b->second->Widget() || c == window_) continue;
    const auto& p = static_cast<const Placed&>(*c);
    placements_[&p] = {p.Visible(), p.Left(), p.Top(), p.Width(), p.Height()};
    QWidget* w = b->second->Widget();
    const bool exposed = ExposedAmong(p, coverers);
    if (w->isVisibleTo(w->parentWidget()) == exposed) continue;
    (exposed ? shown : hidden).push_back(w);
    // The topmost new cover: controls are made bottom to top.
    if (exposed && Covers(p, coverers)) newCover = w;
  }
  exposing_ = true;
  // Shown first, so a focus moved off a hidden control can land on them.
  for (QWidget* w : shown) w->setVisible(true);
  for (QWidget* w : hidden) w->setVisible(false);
  PlaceFocus(before, newCover);
  exposing_ = false;
}

// The focus never rests on what the user cannot see. It goes into a frame
// or screen laid over the window, and back to where it was once that is
// gone (the Time button after speaking, whatever had it before the alarm).
void FormView::PlaceFocus(QWidget* before, QWidget* newCover) {
  const bool lost = before && !before->isVisibleTo(this);
  if (returnTo_ && !newCover) {
    if (TakesFocus(returnTo_, this) && (focusPlaced_ || lost)) {
      returnTo_->setFocus(Qt::OtherFocusReason);
      returnTo_ = nullptr;
      focusPlaced_ = false;
      return;
    }
    // Seen again while the user had moved on: the claim lapses.
    if (returnTo_->isVisibleTo(this)) returnTo_ = nullptr;
  }
  if (lost || (newCover && before && !newCover->isAncestorOf(before))) {
    if (!returnTo_ || returnTo_->isVisibleTo(this)) returnTo_ = before;
  }
  if (newCover) {
    if (QWidget* target = FocusTarget(newCover)) {
      target->setFocus(Qt::OtherFocusReason);
      focusPlaced_ = true;
      return;
    }
  }
  if (!lost) return;
  focusPlaced_ = true;
  // Qt moves the focus off a hidden widget only in the active window.
  if (QWidget* now = focusWidget(); !TakesFocus(now, this)) {
    QWidget* next = nullptr;
    for (QWidget* w = client_->nextInFocusChain(); w && w != client_; w = w->nextInFocusChain())
      if (TakesFocus(w, this) && client_->isAncestorOf(w)) {
        next = w;
        break;
      }
    if (next) next->setFocus(Qt::OtherFocusReason);
  }
}

QWidget* FormView::FocusTarget(QWidget* cover) const {
  if (TakesFocus(cover, this)) return cover;
  for (const Placed* c : form_.tabOrder) {
    const auto b = binders_.find(c);
    if (b == binders_.end()) continue;
    QWidget* w = b->second->Widget();
    if (w && cover->isAncestorOf(w) && TakesFocus(w->focusProxy() ? w->focusProxy() : w, this)) return w;
  }
  for (QWidget* w = cover->nextInFocusChain(); w && w != cover; w = w->nextInFocusChain())
    if (cover->isAncestorOf(w) && TakesFocus(w, this)) return w;
  return nullptr;
}

void FormView::ApplyTabOrder() {
  QWidget* previous = nullptr;
  for (const Placed* c : form_.tabOrder) {
    const auto b = binders_.find(c);
    QWidget* w = b == binders_.end() ? nullptr : b->second->Widget();
    if (!w) continue;
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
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
    ApplySize();
    // Where the design puts it on the desktop, as far as it fits there.
    move(OnScreen(QPoint(static_cast<int>(std::lround(outer.left() / kTwipsPerPixel)),
                         static_cast<int>(std::lround(outer.top() / kTwipsPerPixel))),
                  size()));
    Expose();
  }
  setEnabled(window_->Enabled());
  if (window_->Attention() != attention_) {
    attention_ = window_->Attention();
    ComeForward();
  }
  if (!followVisibility_ || window_->Visible() == isVisible()) return;
  if (window_->Visible()) {
    Build();
    // Enter speaks from the start, and no stray key edits a box unseen; a
    // dialog starts on its first field.
    if (!shownOnce_)
      if (QWidget* b = fitControls_ ? FocusTarget(client_) : DefaultButton()) b->setFocus(Qt::OtherFocusReason);
    shownOnce_ = true;
    show();
    raise();
    activateWindow();
  } else {
    hide();
  }
}

void FormView::ApplySize() {
  if (!placed_) return;
  const QSize size = ClientSize(*placed_);
  if (size != this->size() || minimumSize() != maximumSize()) {
    setFixedSize(size);
    // Grown (a dialog laid out when first shown): still on its screen.
    if (const QPoint at = OnScreen(pos(), size); at != pos()) move(at);
  }
  // The client area is placed now, shown or not, so it is right from the first
  // frame; a hidden window's new size alone does not lay it out again.
  layout()->invalidate();
  layout()->activate();
}

QSize FormView::ClientSize(const QRect& outer) const {
  // The model's size is the outer one; Qt's window holds the menu bar and
  // the client area, the window manager adds the frame.
  const QRect inside(0, 0, outer.width() - 2 * kBorderTwips, outer.height() - 2 * kBorderTwips - kCaptionTwips);
  // The desktop's font may make the menu bar taller or wider than the
  // design's. A dialog grows to hold every control (the design's outer size
  // leaves its last rows and its O.K. and Cancel buttons below the client
  // area on this toolkit's metrics); the main window, to hold whole every
  // control the design puts wholly inside it: those it lets reach past it
  // (a frame laid over all of it, parked buttons) are no measure.
  const QSize menu = menuBar()->sizeHint();
  const int margin = fitControls_ ? Px(120) : 0;
  int right = 0, bottom = 0;
  for (const Control* c : form_.Controls()) {
    auto* p = dynamic_cast<const Placed*>(c);
    if (!p || p == window_ || p->container || !p->Visible()) continue;
    if (!fitControls_ && (!HasWidget(*p) || !inside.contains(TwipsRect(*p)))) continue;
    const QRect box = BoxOf(*p);
    right = std::max(right, box.x() + box.width());
    bottom = std::max(bottom, box.y() + box.height());
  }
  return QSize(std::max({Px(inside.width()), right + margin, menu.width()}),
               std::max(Px(inside.height()), bottom + margin + menu.height()));
}

QPoint FormView::OnScreen(QPoint at, QSize size) const {
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = this->screen();
  if (!screen) return at;
  const QRect area = screen->availableGeometry();
  // The frame is the window manager's; before it is mapped, a usual one.
  const QSize frame = isVisible() && frameGeometry().size() != size ? frameGeometry().size() - size : QSize(8, 32);
  const QSize outer = size + frame;
  at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
  return at;
}

QRect FormView::BoxOf(const Placed& c) const {
  if (c.container || (stretchX_.Identity() && stretchY_.Identity()))
    return PxRect(c.Left(), c.Top(), c.Width(), c.Height());
  QRectF r(c.Left(), c.Top(), c.Width(), c.Height());
  const auto it = boxes_.find(&c);
  if (it != boxes_.end() && it->second.design == r)
    r = Place(it->second, stretchX_, stretchY_);
  else  // moved since: its edges where the stretched design has them
    r = QRectF(QPointF(stretchX_(r.left()), stretchY_(r.top())), QPointF(stretchX_(r.right()), stretchY_(r.bottom())));
  // Edges rounded, not sizes: boxes that meet in the layout meet on screen.
  const double t = TwipsPerPixel();
  const int x0 = static_cast<int>(std::lround(r.left() / t)), y0 = static_cast<int>(std::lround(r.top() / t));
  return QRect(x0, y0, static_cast<int>(std::lround(r.right() / t)) - x0,
               static_cast<int>(std::lround(r.bottom() / t)) - y0);
}

// What a control's content needs in pixels, at the font it is drawn in;
// (0, 0) for a label, which fits its caption to its box.
QSize FormView::Needs(const Placed& c, const QWidget* w) const {
  const QStyle* style = w->style();
  const QFont design = ToQFont(c.GetFont(), w->parentWidget() ? w->parentWidget()->font() : QFont());
  const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
  // A pixel of air above and below the text, as the design's boxes leave.
  if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    const QFontMetrics fm(e->font());
    return {fm.horizontalAdvance(e->text()) + 2 * frame + 4 + 2, fm.height() + 2 * frame + 2};
  }
  if (auto* b = qobject_cast<const QComboBox*>(w)) {
    const QFontMetrics fm(b->font());
    int text = fm.horizontalAdvance(b->currentText());
    for (int i = 0; i < b->count(); ++i) text = std::max(text, fm.horizontalAdvance(b->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(b);
    opt.editable = b->isEditable();
    opt.frame = b->hasFrame();
    const QSize s = style->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), b);
    const int boxFrame = style->pixelMetric(QStyle::PM_ComboBoxFrameWidth, &opt, b);
    return {s.width(), fm.height() + 2 * boxFrame + 2};
  }
  if (auto* k = qobject_cast<const QCheckBox*>(w)) {
    // As the box asks for itself, at the design's font (a caption fitted
    // to a box too small is shown smaller).
    const QFontMetrics fm(design);
    QStyleOptionButton opt;
    opt.initFrom(k);
    opt.fontMetrics = fm;
    opt.text = k->text();
    const QSize text = style->itemTextRect(fm, QRect(), Qt::TextShowMnemonic, false, k->text()).size();
    const QSize s = style->sizeFromContents(QStyle::CT_CheckBox, &opt, text, k);
    return {s.width(), std::max(style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, k), fm.height())};
  }
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    const QFontMetrics fm(design);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    return {fm.horizontalAdvance(b->text()) + 2 * margin + 2 * frame, fm.height() + 2 * frame + 2};
  }
  return {0, 0};
}

void FormView::Stretch() {
  std::vector<LayoutBox> boxes;
  std::vector<const Placed*> of;
  std::vector<Rule> vertical, horizontal;
  const double t = TwipsPerPixel();
  for (Control* c : form_.Controls()) {
    auto* p = dynamic_cast<const Placed*>(c);
    if (!p || p == window_ || p->container) continue;
    const auto b = binders_.find(c);
    QWidget* w = b == binders_.end() ? nullptr : b->second->Widget();
    if (!w) continue;
    LayoutBox box;
    box.design = QRectF(p->Left(), p->Top(), p->Width(), p->Height());
    const QSize need = Needs(*p, w);
    box.width = need.width() * t;
    // A box keeps its design height where its row has room: the design's
    // boxes differ in height by kind, not by content.
    box.height = need.height() > 0 ? std::max(need.height() * t, box.design.height()) : 0;
    boxes.push_back(box);
    of.push_back(p);
  }
  // The window's rules and frames part the columns and rows.
  if (window_)
    for (const Graphic& g : window_->Drawing()) {
      if (const auto* const* l = std::get_if<Line*>(&g)) {
        const Line& line = **l;
        if (line.X1() == line.X2())
          vertical.push_back({double(line.X1()), double(std::min(line.Y1(), line.Y2())), double(std::max(line.Y1(), line.Y2()))});
        else if (line.Y1() == line.Y2())
          horizontal.push_back({double(line.Y1()), double(std::min(line.X1(), line.X2())), double(std::max(line.X1(), line.X2()))});
      } else if (const auto* const* sh = std::get_if<Shape*>(&g)) {
        const Shape& s = **sh;
        if (s.Kind() != ShapeKind::Rectangle) continue;
        const double l = s.Left(), r = s.Left() + s.Width(), top = s.Top(), bottom = s.Top() + s.Height();
        vertical.insert(vertical.end(), {Rule{l, top, bottom}, Rule{r, top, bottom}});
        horizontal.insert(horizontal.end(), {Rule{top, l, r}, Rule{bottom, l, r}});
      }
    }
  ClipToNeighbours(boxes, vertical, horizontal, 2 * t, 1 * t);
  std::tie(stretchX_, stretchY_) = StretchFor(boxes, vertical, horizontal);
  boxes_.clear();
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes_[of[i]] = boxes[i];
  client_->SetMapping({stretchX_, stretchY_});
  for (auto& [c, b] : binders_) b->Sync();
}

QWidget* FormView::ExposedButton(bool cancel) const {
  const_cast<FormView*>(this)->Build();
  QWidget* found = nullptr;
  for (const Control* c : form_.Controls())
    if (const auto b = binders_.find(c); b != binders_.end())
      if (QWidget* w = cancel ? b->second->CancelButton() : b->second->DefaultButton())
        if (w->isVisibleTo(this)) found = w;
  return found;
}

bool FormView::PressButton(bool cancel) {
  auto* b = static_cast<QPushButton*>(ExposedButton(cancel));
  if (b) b->click();
  return b != nullptr;
}

void FormView::ComeForward() {
  BringToFront();
  // For window managers that keep the focus where it is: the urgency hint.
  if (followVisibility_ && isVisible()) QApplication::alert(this);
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
  if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return QMainWindow::keyPressEvent(e);
  if (IsEnter(e) && PressButton(false)) return e->accept();
  if (e->key() == Qt::Key_Escape && PressButton(true)) return e->accept();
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

#pragma once
// The window of one form: a real widget for every control of the model, kept
// in step with it through the form's change notification, and user input
// passed on to the model's handlers. The model decides everything; the view
// only shows it.

#include <QCompleter>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/form/controls.h"
#include "ui/control_binders.h"
#include "ui/stretch_layout.h"

namespace zuno::ui {

class BoldTextStyle;
class MenuView;
class ShapeSurface;

enum class WindowStyle {
  FixedSingle,  // a main window: minimise and close, never resized
  FixedDialog,  // a dialog: close only, grown to show all its controls
};

enum class BuildControls {
  AtOnce,     // the window is shown at start
  WhenShown,  // a window that may never be opened costs nothing until it is
};

class FormView : public QMainWindow, private BindContext {
  Q_OBJECT
 public:
  FormView(Form& form, const std::vector<MenuItem*>& menuBar, WindowStyle style,
           BuildControls build = BuildControls::AtOnce, QWidget* parent = nullptr);
  ~FormView() override;

  // From now on the window shows and hides with the model's Visible.
  // Until then it stays hidden, so start-up runs before it is first seen.
  void FollowVisibility();
  // The program is ending: no further input reaches the model.
  void StopForwarding() { forwarding_ = false; }
  // A command showed the window again: if the model has it shown, it comes
  // to the front, as showing an open window does (it may lie behind another).
  void BringToFront();

  // The widget of a control, or null for controls without one. Asking
  // builds the controls if the window has not been shown yet.
  QWidget* WidgetOf(const Control& c) const;
  QWidget* WidgetOf(const std::string& name, int index = -1) const;
  ShapeSurface* ClientArea() const;
  const MenuView& Menus() const { return *menus_; }

  // Whether the user can see the control: the model shows it, it lies on
  // its container's visible area, and no frame or button laid over it
  // covers it. Only such controls are shown, take the keyboard and reach a
  // screen reader.
  bool Exposed(const Placed& c) const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The window's size from the model's (pixels, menu bar and client area),
  // grown where what the desktop draws needs more room: the whole menu bar,
  // and every control (a dialog's) or every control the design puts wholly
  // inside it (the main window's).
  QSize ClientSize(const QRect& outerTwips) const;
  void ApplySize();
  // Stays on the screen it is on: a large dialog at a large scale would run
  // off its bottom.
  QPoint OnScreen(QPoint at, QSize size) const;
  bool fitControls_ = false;
  // A dialog's layout, stretched where its content needs room (see
  // stretch_layout.h); the main window keeps the design's places.
  void Stretch();
  QSize Needs(const Placed& c, const QWidget* w) const;
  AxisMap stretchX_, stretchY_;
  std::unordered_map<const Placed*, LayoutBox> boxes_;
  // Makes the widgets of every control, once; until then the model's
  // changes reach only the window itself.
  void Build();
  bool built_ = false;
  void Create(Control* c);
  void StackGraphicalControlsLowest();
  void Sync(const Control& c);
  void SyncWindow();
  // The default (Enter) or cancel (Escape) button the user sees; the
  // topmost if several.
  QWidget* DefaultButton() const { return ExposedButton(false); }
  QWidget* ExposedButton(bool cancel) const;
  bool PressButton(bool cancel);

  // Shows and hides every widget by what the user can see, then puts the
  // focus where the user looks (see PlaceFocus).
  void Expose();
  void PlaceFocus(QWidget* before, QWidget* newCover);
  QRect AreaOf(const Placed* container) const;
  QWidget* FocusTarget(QWidget* cover) const;
  void ApplyTabOrder();
  // The window in front of the user, asked for by the model.
  void ComeForward();

  // What the binders ask of the window.
  QWidget* ParentFor(const Placed& c) override;
  void Forward(const Handler& h) const override {
    if (forwarding_ && h) h();
  }
  bool Forwarding() const override { return forwarding_; }
  QCompleter* NoCompleter() override;
  int ShownHeight(const Label& l) const override;
  QRect BoxOf(const Placed& c) const override;
  void Bind(const Control& c, std::unique_ptr<Binder> b) override { binders_[&c] = std::move(b); }

  Form& form_;
  Window* window_ = nullptr;
  ShapeSurface* client_ = nullptr;
  MenuView* menus_ = nullptr;
  // Every control the view keeps in step: the window and menu items at
  // once, the rest as they are built.
  std::unordered_map<const Control*, std::unique_ptr<Binder>> binders_;
  BoldTextStyle* style_ = nullptr;
  QCompleter* noCompleter_ = nullptr;
  std::optional<QRect> placed_;  // the window's outer place (twips) last applied
  // Per label, the widgets that could cover it: kinds and containers never
  // change, so the time label's every-second sync only checks their places.
  mutable std::unordered_map<const Label*, std::vector<const Placed*>> coverers_;
  mutable std::size_t coverersFor_ = 0;  // the form's control count they were found in
  // What Expose last saw of each control: shown by the model, and where.
  struct Placement {
    bool visible = false;
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
  };
  std::unordered_map<const Placed*, Placement> placements_;
  std::unordered_map<const Control*, std::size_t> stacking_;  // creation order
  // A shown widget that may lie over others, where it lies.
  struct Coverer {
    const Placed* placed;
    QRect rect;
    std::optional<std::size_t> stacking;
  };
  std::vector<Coverer> Coverers() const;
  bool ExposedAmong(const Placed& c, const std::vector<Coverer>& coverers) const;
  // A control laid over at least one other that takes input.
  bool Covers(const Placed& c, const std::vector<Coverer>& coverers) const;
  // Where the focus goes back to once it is seen again: the control that
  // had it when it was hidden or covered.
  QPointer<QWidget> returnTo_;
  // The focus lies where hiding or covering put it, not where the user did.
  bool focusPlaced_ = false;
  bool exposing_ = false;
  unsigned attention_ = 0;
  int subscription_ = 0;
  bool forwarding_ = true;
  bool followVisibility_ = false;
  bool shownOnce_ = false;
};

// After command's handler runs, window comes to the front if the model shows it.
void BringToFrontAfter(MenuItem& command, FormView& window);

}  // namespace zuno::ui

#pragma once
// One binder per kind of control: it builds the control's widget, mirrors the
// kind's properties onto it and forwards its input to the model. A new kind
// of control is one new binder here and one line in its table.

#include <QWidget>
#include <functional>
#include <memory>

#include "core/form/controls.h"

class QCompleter;

namespace zuno::ui {

class Binder {
 public:
  virtual ~Binder() = default;
  // Null for a control drawn by another widget (a shape, a line, a menu item).
  virtual QWidget* Widget() const { return nullptr; }
  // Mirrors the model's properties onto the widget.
  virtual void Sync() = 0;
  // The button Enter presses while the model has it the default, shown and enabled.
  virtual QWidget* DefaultButton() const { return nullptr; }
  // The button Escape presses while the model has it a cancel button and enabled.
  virtual QWidget* CancelButton() const { return nullptr; }
};

// What a binder may ask of the window it is built in.
class BindContext {
 public:
  virtual QWidget* ParentFor(const Placed& c) = 0;
  // Runs a model handler unless the program is ending.
  virtual void Forward(const Handler& h) const = 0;
  virtual bool Forwarding() const = 0;
  // One completer a combo box's field borrows, so no box builds its own.
  virtual QCompleter* NoCompleter() = 0;
  // Twips of the label's top not covered by a control over it.
  virtual int ShownHeight(const Label& l) const = 0;
  // Where the control's widget goes, in pixels of its parent.
  virtual QRect BoxOf(const Placed& c) const = 0;
  // c is kept in step by b from now on (a surface binds what it draws).
  virtual void Bind(const Control& c, std::unique_ptr<Binder> b) = 0;

 protected:
  ~BindContext() = default;
};

// The binder of c and its new widget, or null for a kind without one
// (windows, shapes, lines, timers, menus, devices, dialogs).
std::unique_ptr<Binder> MakeBinder(Control& c, BindContext& context);

// c's kind has a binder of its own (for a placed kind, a widget). Among those,
// a kind that lies lowest is drawn on its container's surface, so beneath
// every other widget (a label).
bool HasWidget(const Control& c);
bool LiesLowest(const Control& c);

// Keeps a control in step through whatever draws it.
class CallbackBinder : public Binder {
 public:
  explicit CallbackBinder(std::function<void()> sync) : sync_(std::move(sync)) {}
  void Sync() override { sync_(); }

 private:
  std::function<void()> sync_;
};

class ShapeSurface;

// What model draws, kept in step by repainting w; w draws it from now on.
void BindDrawing(BindContext& context, const Surface& model, ShapeSurface* w);

}  // namespace zuno::ui

#pragma once
// Plain-data stand-ins for the controls of the clock's windows. The core keeps
// every property here; a view mirrors them. Each setter notifies the owning
// form at once so a view can follow inside a handler (a timer switched off
// before a modal box opens is off while it is open).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace zuno {

class Form;
class Window;
template <typename T>
class ControlArray;

using Color = std::uint32_t;                    // 0xRRGGBB
inline constexpr Color kButtonFace = 0xF000000F;  // the system's button-face colour
inline constexpr Color kDefaultColor = 0xF0000000;

struct Font {
  std::string name;  // empty: the toolkit's default face
  double points = 9;
  bool bold = false;
  bool italic = false;
};

using Handler = std::function<void()>;

class Control {
 public:
  Control(Form& form, std::string name, int index = -1);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // -1 unless part of a control array
  Form& Owner() const { return form_; }
  // Every element of its control array by index, itself among them; empty if none.
  const std::vector<const Control*>& Array() const;

 protected:
  template <typename T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void Changed();

 private:
  template <typename T>
  friend class ControlArray;
  Form& form_;
  std::string name_;
  int index_;
  const std::vector<const Control*>* array_ = nullptr;
};

// A control with a place on its parent (twips), visibility and enabled state.
class Placed : public Control {
 public:
  using Control::Control;
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  Color ForeColor() const { return foreColor_; }
  Color BackColor() const { return backColor_; }
  const Font& GetFont() const { return font_; }
  // What a screen reader says the control is, and a hint of what it does;
  // empty: its caption or text is its name.
  const std::string& AccessibleName() const { return accessibleName_; }
  const std::string& AccessibleDescription() const { return accessibleDescription_; }
  // Shown when the pointer rests on it; empty: none.
  const std::string& ToolTipText() const { return toolTipText_; }

  void SetLeft(int v) { Set(left_, v); }
  void SetTop(int v) { Set(top_, v); }
  void SetWidth(int v) { Set(width_, v); }
  void SetHeight(int v) { Set(height_, v); }
  void Move(int left, int top, int width, int height);
  void SetVisible(bool v) { Set(visible_, v); }
  void SetEnabled(bool v) { Set(enabled_, v); }
  void SetForeColor(Color c) { Set(foreColor_, c); }
  void SetBackColor(Color c) { Set(backColor_, c); }
  void SetFont(const Font& f);
  void SetAccessibleName(const std::string& s) { Set(accessibleName_, s); }
  void SetAccessibleDescription(const std::string& s) { Set(accessibleDescription_, s); }
  void SetToolTipText(const std::string& s) { Set(toolTipText_, s); }

  Handler click;
  const Placed* container = nullptr;  // frame or picture box holding it; null: the window

 private:
  std::string accessibleName_, accessibleDescription_, toolTipText_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true, enabled_ = true;
  Color foreColor_ = kDefaultColor, backColor_ = kDefaultColor;
  Font font_;
};

enum class Align { Left, Center, Right };

class Label : public Placed {
 public:
  using Placed::Placed;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s) { Set(caption_, s); }
  bool Border() const { return border_; }
  void SetBorder(bool b) { Set(border_, b); }
  Align Alignment() const { return align_; }
  void SetAlignment(Align a) { Set(align_, a); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool b) { Set(autoSize_, b); }

 private:
  std::string caption_;
  bool border_ = false;
  Align align_ = Align::Left;
  bool autoSize_ = false;
};

class Button : public Placed {
 public:
  using Placed::Placed;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s) { Set(caption_, s); }
  // Enter presses a default button, Escape a cancel button, while the user
  // can see it: the one of the window, of a frame laid over it, of a screen
  // that covers it.
  bool IsDefault() const { return default_; }
  void SetDefault(bool b) { Set(default_, b); }
  bool IsCancel() const { return cancel_; }
  void SetCancel(bool b) { Set(cancel_, b); }
  // Presses it as a user could: only while shown and enabled. False if not.
  bool Press() {
    if (!Visible() || !Enabled() || !click) return false;
    click();
    return true;
  }
  // A key that presses it from anywhere in its window while it is shown
  // ("S"); empty: none.
  std::string accessKey;

 private:
  std::string caption_;
  bool default_ = false, cancel_ = false;
};

class CheckBox : public Placed {
 public:
  using Placed::Placed;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s) { Set(caption_, s); }
  int Value() const { return value_; }  // 1 ticked, 0 not
  void SetValue(int v) { Set(value_, v); }

 private:
  std::string caption_;
  int value_ = 0;
};

class TextBox : public Placed {
 public:
  using Placed::Placed;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& s);
  Align Alignment() const { return align_; }
  void SetAlignment(Align a) { Set(align_, a); }

  Handler change;  // the text changed (typing or code)

 private:
  std::string text_;
  Align align_ = Align::Left;
};

// A combo box with an editable text field. Setting the text to a new value
// reports a Change, whoever sets it; the same text reports nothing, which is
// what ends the echo of handlers that set their own box.
class ComboBox : public Placed {
 public:
  using Placed::Placed;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& s);
  const std::vector<std::string>& List() const { return list_; }
  int ListCount() const { return static_cast<int>(list_.size()); }
  void AddItem(const std::string& s);
  void Clear();  // empties the list; the text stays

  // From the view: the user typed into the field / picked entry i.
  void UserTyped(const std::string& s);
  void UserPicked(int i);

  Handler change;
  // click (inherited) is a pick from the drop-down list.

 private:
  std::string text_;
  std::vector<std::string> list_;
};

class Frame : public Placed {
 public:
  using Placed::Placed;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s) { Set(caption_, s); }

 private:
  std::string caption_;
};

enum class ShapeKind { Rectangle, Circle };

class Shape : public Placed {
 public:
  using Placed::Placed;
  ShapeKind Kind() const { return kind_; }
  void SetKind(ShapeKind k) { Set(kind_, k); }
  bool Solid() const { return solid_; }
  void SetSolid(bool b) { Set(solid_, b); }
  Color FillColor() const { return fill_; }
  void SetFillColor(Color c) { Set(fill_, c); }
  Color BorderColor() const { return border_; }
  void SetBorderColor(Color c) { Set(border_, c); }
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int w) { Set(borderWidth_, w); }

 private:
  ShapeKind kind_ = ShapeKind::Rectangle;
  bool solid_ = false;
  Color fill_ = 0x000000, border_ = 0x000000;
  int borderWidth_ = 1;
};

class Line : public Control {
 public:
  using Control::Control;
  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }
  void SetStart(int x, int y);
  void SetEnd(int x, int y);
  Color BorderColor() const { return color_; }
  void SetBorderColor(Color c) { Set(color_, c); }
  int BorderWidth() const { return width_; }
  void SetBorderWidth(int w) { Set(width_, w); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { Set(visible_, v); }

 private:
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  Color color_ = 0x000000;
  int width_ = 1;
  bool visible_ = true;
};

// One shape or line drawn on a surface.
using Graphic = std::variant<Shape*, Line*>;
inline Control& ControlOf(const Graphic& g) {
  return *std::visit([](auto* c) -> Control* { return c; }, g);
}

// A window's client area or a picture box: it draws the shapes and lines it
// holds, bottom to top, beneath the controls that are widgets of their own.
class Surface : public Placed {
 public:
  using Placed::Placed;
  // These now lie on this surface and are drawn in this order.
  void Hold(std::initializer_list<Graphic> bottomToTop);
  const std::vector<Graphic>& Drawing() const { return drawing_; }

 protected:
  // What a held shape names as its container.
  virtual const Placed* AsContainer() const { return this; }

 private:
  std::vector<Graphic> drawing_;
};

class PictureBox : public Surface {
 public:
  using Surface::Surface;
};

// The window itself: its caption is the title bar.
class Window : public Surface {
 public:
  Window(Form& form, std::string name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s) { Set(caption_, s); }

  Handler close;  // the title bar's close button

  // Asks the desktop to bring the window to the user (un-minimised, raised,
  // flagged as urgent): something needs them now.
  void RequestAttention() {
    ++attention_;
    Changed();
  }
  unsigned Attention() const { return attention_; }  // requests so far

 protected:
  // Controls on the window itself carry no container.
  const Placed* AsContainer() const override { return nullptr; }

 private:
  std::string caption_;
  unsigned attention_ = 0;
};

class Timer : public Control {
 public:
  using Control::Control;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool b) {
    if (b && !enabled_) ++runs_;
    Set(enabled_, b);
  }
  // How often it has been switched on: a tick can tell whether the one
  // before it belonged to the same run, with no tick missed between.
  unsigned Runs() const { return runs_; }
  int Interval() const { return interval_; }  // ms
  void SetInterval(int ms) { Set(interval_, ms); }
  // >= 0: ticks fall this many ms after a wall-clock second turns.
  int SecondPhaseMs() const { return phase_; }
  void SetSecondPhaseMs(int ms) { Set(phase_, ms); }

  Handler tick;

 private:
  bool enabled_ = false;
  unsigned runs_ = 0;
  int interval_ = 0;
  int phase_ = -1;
};

class MenuItem : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s) { Set(caption_, s); }
  bool Checked() const { return checked_; }
  void SetChecked(bool b) { Set(checked_, b); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool b) { Set(enabled_, b); }
  bool Visible() const { return visible_; }
  void SetVisible(bool b) { Set(visible_, b); }
  bool IsSeparator() const { return caption_ == "-"; }

  std::vector<MenuItem*> items;  // sub-items, top to bottom
  Handler click;
  // The key that runs the item from anywhere in its window, in the
  // desktop's portable form ("Ctrl+S", "F1"); empty: none.
  std::string shortcut;

 private:
  std::string caption_;
  bool checked_ = false, enabled_ = true, visible_ = true;
};

// Observers see every property change of the form's controls.
class Form {
 public:
  using Observer = std::function<void(const Control&)>;
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  int Subscribe(Observer o);
  void Unsubscribe(int id);
  void Notify(const Control& c);

  // While one is alive, changes are told once per control, in the order
  // of their first change, as the last one ends: a control changed in
  // several ways at once is synced once.
  class Batch {
   public:
    explicit Batch(Form& form) : form_(form) { ++form_.batching_; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch();

   private:
    Form& form_;
  };

  // Every control of the form, in the order of creation.
  const std::vector<Control*>& Controls() const { return controls_; }
  void Register(Control* c) { controls_.push_back(c); }
  // The window the form stands for; null until one is made.
  Window* GetWindow() const { return window_; }
  // The order Tab walks the controls that take the keyboard, as a reader
  // reads the form; controls not listed follow in the order of creation.
  std::vector<const Placed*> tabOrder;

 private:
  friend class Window;
  std::vector<Control*> controls_;
  Window* window_ = nullptr;
  std::vector<std::pair<int, Observer>> observers_;
  int nextId_ = 1;
  int batching_ = 0;
  std::vector<const Control*> pending_;
};

}  // namespace zuno

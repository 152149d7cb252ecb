#include "ui/control_binders.h"

#include <QCompleter>
#include <QKeySequence>
#include <QShortcut>
#include <typeindex>
#include <unordered_map>

#include "core/form/control_array.h"
#include "ui/control_sync.h"
#include "ui/control_widgets.h"
#include "ui/qt_text.h"

namespace zuno::ui {
namespace {

// The model's control of kind K, its widget W and the window it lies in.
template <typename K, typename W>
class KindBinder : public Binder {
 public:
  using Kind = K;
  static constexpr bool kLiesLowest = false;
  KindBinder(K& c, BindContext& context, W* w) : c_(c), context_(context), w_(w) {}
  QWidget* Widget() const override { return w_; }

 protected:
  K& c_;
  BindContext& context_;
  W* w_;
};

class LabelBinder : public KindBinder<Label, ClickLabel> {
 public:
  LabelBinder(Label& c, BindContext& context)
      : KindBinder(c, context, new ClickLabel(context.ParentFor(c))) {
    w_->onClick = [this] { context_.Forward(c_.click); };
  }
  static constexpr bool kLiesLowest = true;
  void Sync() override {
    // The hidden face's time changes each second too: it is synced whole
    // as it is shown, before the window shows it.
    if (synced_ && !c_.Visible() && w_->isHidden()) return;
    SyncLabel(w_, c_, context_.ShownHeight(c_), context_.BoxOf(c_));
    synced_ = true;
  }

 private:
  bool synced_ = false;
};

class ButtonBinder : public KindBinder<Button, QPushButton> {
 public:
  ButtonBinder(Button& c, BindContext& context)
      : KindBinder(c, context, new QPushButton(context.ParentFor(c))) {
    QObject::connect(w_, &QPushButton::clicked, w_, [this] { context_.Forward(c_.click); });
    // Its key presses it from anywhere in the window, only while it can be
    // seen and pressed (Qt ignores a hidden or disabled widget's shortcuts).
    if (!c_.accessKey.empty()) {
      auto* key = new QShortcut(QKeySequence(ToQt(c_.accessKey)), w_);
      key->setContext(Qt::WindowShortcut);
      QObject::connect(key, &QShortcut::activated, w_, [this] {
        if (Pressable()) context_.Forward(c_.click);
      });
    }
  }
  void Sync() override { SyncButton(w_, c_, context_.BoxOf(c_)); }
  QWidget* DefaultButton() const override { return c_.IsDefault() && Pressable() ? w_ : nullptr; }
  QWidget* CancelButton() const override { return c_.IsCancel() && Pressable() ? w_ : nullptr; }

 private:
  bool Pressable() const { return c_.Visible() && c_.Enabled() && w_->isEnabled(); }
};

class CheckBoxBinder : public KindBinder<CheckBox, QCheckBox> {
 public:
  CheckBoxBinder(CheckBox& c, BindContext& context)
      : KindBinder(c, context, new QCheckBox(context.ParentFor(c))) {
    QObject::connect(w_, &QCheckBox::clicked, w_, [this](bool checked) {
      if (!context_.Forwarding()) return;
      c_.SetValue(checked ? 1 : 0);
      context_.Forward(c_.click);
      Sync();
    });
  }
  void Sync() override {
    // A column of boxes reads as one: every caption of the array is fitted at one size.
    QStringList peers;
    for (const CheckBox* k : ArrayOf(c_)) peers << ToQt(k->Caption());
    SyncCheckBox(w_, c_, peers, context_.BoxOf(c_));
  }
};

class TextBoxBinder : public KindBinder<TextBox, QLineEdit> {
 public:
  TextBoxBinder(TextBox& c, BindContext& context)
      : KindBinder(c, context, new QLineEdit(context.ParentFor(c))) {
    QObject::connect(w_, &QLineEdit::textEdited, w_, [this](const QString& s) {
      if (context_.Forwarding()) c_.SetText(FromQt(s));
    });
  }
  void Sync() override { SyncTextBox(w_, c_, context_.BoxOf(c_)); }
};

QComboBox* NewComboBox(QWidget* parent, QCompleter* noCompleter) {
  auto* combo = new QComboBox(parent);
  // A combo box builds a completer for a field that has none; the field is
  // lent one shared stand-in instead, so no box builds one only to drop it.
  auto* field = new QLineEdit(combo);
  field->setCompleter(noCompleter);
  combo->setLineEdit(field);
  // The list is the model's alone: Enter adds nothing, typing completes nothing.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  return combo;
}

class ComboBoxBinder : public KindBinder<ComboBox, QComboBox> {
 public:
  ComboBoxBinder(ComboBox& c, BindContext& context)
      : KindBinder(c, context, NewComboBox(context.ParentFor(c), context.NoCompleter())) {
    QObject::connect(w_->lineEdit(), &QLineEdit::textEdited, w_, [this](const QString& s) {
      if (context_.Forwarding()) c_.UserTyped(FromQt(s));
    });
    QObject::connect(w_, &QComboBox::activated, w_, [this](int i) {
      if (!context_.Forwarding()) return;
      c_.UserPicked(i);
      Sync();
    });
  }
  void Sync() override { SyncComboBox(w_, c_, list_, context_.BoxOf(c_)); }

 private:
  ComboListState list_;
};

class FrameBinder : public KindBinder<Frame, QGroupBox> {
 public:
  FrameBinder(Frame& c, BindContext& context)
      : KindBinder(c, context, new QGroupBox(context.ParentFor(c))) {}
  void Sync() override { SyncFrame(w_, c_, context_.BoxOf(c_)); }
};

class PictureBoxBinder : public KindBinder<PictureBox, ShapeSurface> {
 public:
  PictureBoxBinder(PictureBox& c, BindContext& context)
      : KindBinder(c, context, new ShapeSurface(context.ParentFor(c))) {
    BindDrawing(context, c, w_);
    w_->onClick = [this] { context_.Forward(c_.click); };
  }
  void Sync() override { SyncPictureBox(w_, c_, context_.BoxOf(c_)); }
};

struct Kind {
  std::unique_ptr<Binder> (*make)(Control&, BindContext&);
  bool liesLowest;
};

template <typename B>
std::pair<const std::type_index, Kind> Entry() {
  return {typeid(typename B::Kind),
          {[](Control& c, BindContext& context) -> std::unique_ptr<Binder> {
             return std::make_unique<B>(static_cast<typename B::Kind&>(c), context);
           },
           B::kLiesLowest}};
}

// By the control's exact kind: a kind not here has no widget of its own.
const std::unordered_map<std::type_index, Kind>& Binders() {
  static const std::unordered_map<std::type_index, Kind> table{
      Entry<LabelBinder>(),    Entry<ButtonBinder>(), Entry<CheckBoxBinder>(),
      Entry<TextBoxBinder>(),  Entry<ComboBoxBinder>(), Entry<FrameBinder>(),
      Entry<PictureBoxBinder>(),
  };
  return table;
}

}  // namespace

void BindDrawing(BindContext& context, const Surface& model, ShapeSurface* w) {
  w->Draw(model);
  // Each graphic repaints only where it was and is, not the whole surface.
  for (const Graphic& g : model.Drawing())
    context.Bind(ControlOf(g), std::make_unique<CallbackBinder>([w, g] { w->Changed(g); }));
}

std::unique_ptr<Binder> MakeBinder(Control& c, BindContext& context) {
  const auto it = Binders().find(typeid(c));
  return it == Binders().end() ? nullptr : it->second.make(c, context);
}

bool HasWidget(const Control& c) { return Binders().contains(typeid(c)); }

bool LiesLowest(const Control& c) {
  const auto it = Binders().find(typeid(c));
  return it != Binders().end() && it->second.liesLowest;
}

}  // namespace zuno::ui

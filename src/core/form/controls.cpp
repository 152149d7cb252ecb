/*
 * Carries property changes from controls to the observers of their form. A setter given a new
 * value stores it and calls Changed, which hands the control to Form::Notify. That tells the
 * observers at once, or queues the control while a Batch is alive. A change or click handler runs
 * only after this.
 */
#include "core/form/controls.h"

#include <algorithm>
#include <utility>

namespace zuno {

Control::Control(Form& form, std::string name, int index)
    : form_(form), name_(std::move(name)), index_(index) {
  // The form keeps this raw pointer and never drops it, so the control must live as long as the
  // list is used.
  form_.Register(this);
}

void Control::Changed() { form_.Notify(*this); }

const std::vector<const Control*>& Control::Array() const {
  // Shared by all controls outside an array, so a reference can be returned.
  static const std::vector<const Control*> none;
  return array_ ? *array_ : none;
}

void Placed::Move(int left, int top, int width, int height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

void Placed::SetFont(const Font& f) {
  if (f.name == font_.name && f.points == font_.points && f.bold == font_.bold &&
      f.italic == font_.italic)
    return;
  font_ = f;
  Changed();
}

void TextBox::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  Changed();
  if (change) change();
}

void ComboBox::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  Changed();
  if (change) change();
}

void ComboBox::AddItem(const std::string& s) {
  list_.push_back(s);
  Changed();
}

void ComboBox::Clear() {
  if (list_.empty()) return;
  list_.clear();
  Changed();
}

void ComboBox::UserTyped(const std::string& s) { SetText(s); }

void ComboBox::UserPicked(int i) {
  if (i < 0 || i >= ListCount()) return;
  // A pick shows the entry without a Change; the Click reports it.
  if (text_ != list_[static_cast<size_t>(i)]) {
    text_ = list_[static_cast<size_t>(i)];
    Changed();
  }
  if (click) click();
}

void Line::SetStart(int x, int y) {
  if (x == x1_ && y == y1_) return;
  x1_ = x;
  y1_ = y;
  Changed();
}

void Line::SetEnd(int x, int y) {
  if (x == x2_ && y == y2_) return;
  x2_ = x;
  y2_ = y;
  Changed();
}

void Surface::Hold(std::initializer_list<Graphic> bottomToTop) {
  for (const Graphic& g : bottomToTop) {
    // Only shapes record a container; a Line has no such field.
    if (auto* s = std::get_if<Shape*>(&g)) (*s)->container = AsContainer();
    drawing_.push_back(g);
  }
}

Window::Window(Form& form, std::string name) : Surface(form, std::move(name)) {
  form.window_ = this;
}

int Form::Subscribe(Observer o) {
  observers_.emplace_back(nextId_, std::move(o));
  return nextId_++;
}

void Form::Unsubscribe(int id) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [id](const auto& p) { return p.first == id; }),
                   observers_.end());
}

void Form::Notify(const Control& c) {
  if (batching_ > 0) {
    // Queued once, at its first change: A, B, A is told as A, B.
    if (std::find(pending_.begin(), pending_.end(), &c) == pending_.end()) pending_.push_back(&c);
    return;
  }
  // By index: an observer may subscribe while being told.
  for (size_t i = 0; i < observers_.size(); ++i) observers_[i].second(c);
}

Form::Batch::~Batch() {
  // With nested batches only the outermost one, bringing the count to 0, tells the changes.
  if (--form_.batching_ > 0) return;
  // Taken out first, so an observer that opens a batch of its own fills a fresh list and leaves
  // this loop undisturbed.
  const std::vector<const Control*> changed = std::move(form_.pending_);
  form_.pending_.clear();
  for (const Control* c : changed) form_.Notify(*c);
}

}  // namespace zuno

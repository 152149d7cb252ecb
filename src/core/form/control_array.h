#pragma once
#include <deque>
#include <string>

namespace zuno {

class Form;

// Controls sharing one name, indexed from 0. A deque keeps each element in
// place, so references to them stay valid.
template <typename T>
class ControlArray {
 public:
  ControlArray(Form& form, const std::string& name, int count) {
    for (int i = 0; i < count; ++i) items_.emplace_back(form, name, i);
  }
  T& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const T& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  int Count() const { return static_cast<int>(items_.size()); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<T> items_;
};

}  // namespace zuno

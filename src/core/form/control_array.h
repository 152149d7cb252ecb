#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/form/controls.h"

namespace zuno {

// Controls sharing one name, indexed from 0. A deque keeps each element in
// place, so references to them stay valid.
template <typename T>
class ControlArray {
 public:
  ControlArray(Form& form, const std::string& name, int count) {
    for (int i = 0; i < count; ++i) items_.emplace_back(form, name, i);
    for (const T& c : items_) members_.push_back(&c);
    for (T& c : items_) c.array_ = &members_;
  }
  // Its elements point at the list of members.
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;
  T& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const T& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  int Count() const { return static_cast<int>(items_.size()); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<T> items_;
  std::vector<const Control*> members_;
};

// The elements of c's control array by index, or c alone if it is in none.
template <typename T>
std::vector<const T*> ArrayOf(const T& c) {
  if (c.Array().empty()) return {&c};
  std::vector<const T*> v;
  for (const Control* m : c.Array()) v.push_back(static_cast<const T*>(m));
  return v;
}

}  // namespace zuno

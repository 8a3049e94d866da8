#pragma once

// A list the application record and its snapshots share instead of copying: copying a SharedList
// copies one pointer, so a snapshot of a record with thousands of branches costs no more than one
// with three. It reads like a `const std::vector<T>` and converts to one and to a span. The
// record replaces a list whole when a new load arrives, which leaves every older snapshot with
// the list it was taken with; `edit` is the way to change elements in place, and it first copies
// the elements when anyone else still holds them.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ovix::app {

template <typename T>
class SharedList {
 public:
  using value_type = T;
  using size_type = typename std::vector<T>::size_type;
  using const_reference = const T&;
  using reference = const T&;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> elements)  // NOLINT(google-explicit-constructor): a drop-in for the vector
      : list_(elements.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(elements))) {}
  SharedList(std::initializer_list<T> elements) : SharedList(std::vector<T>(elements)) {}

  const std::vector<T>& vector() const { return list_ ? *list_ : none(); }
  operator const std::vector<T>&() const { return vector(); }  // NOLINT(google-explicit-constructor)

  const_iterator begin() const { return vector().begin(); }
  const_iterator end() const { return vector().end(); }
  size_type size() const { return list_ ? list_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](size_type i) const { return (*list_)[i]; }
  const T& front() const { return list_->front(); }
  const T& back() const { return list_->back(); }
  const T* data() const { return list_ ? list_->data() : nullptr; }

  // The elements to change in place, made this list's own first when they are shared (or absent),
  // so that no other holder sees the change.
  std::vector<T>& edit() {
    if (!list_) {
      list_ = std::make_shared<std::vector<T>>();
    } else if (list_.use_count() != 1) {
      list_ = std::make_shared<std::vector<T>>(*list_);
    }
    return *list_;
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.list_ == b.list_ || a.vector() == b.vector();
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.vector() == b; }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> none;
    return none;
  }

  // Never null while it holds elements; the pointee is changed only through `edit` while this is
  // its one holder.
  std::shared_ptr<std::vector<T>> list_;
};

}  // namespace ovix::app

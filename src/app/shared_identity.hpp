#pragma once

// Names a shared object by identity without keeping it alive, for a memo of what was built from
// it: the object is freed as soon as the record and its snapshots let it go, and the name
// matches only that object, never another one later put at the same address.

#include <memory>

namespace ovix::app {

template <typename T>
class SharedIdentity {
 public:
  SharedIdentity() = default;
  explicit SharedIdentity(const std::shared_ptr<const T>& object) : raw_(object.get()), weak_(object) {}

  // Whether `object` is the one this names (both none counts).
  bool is(const T* object) const { return raw_ == object && (object == nullptr || !weak_.expired()); }

 private:
  const T* raw_ = nullptr;
  std::weak_ptr<const T> weak_;
};

}  // namespace ovix::app

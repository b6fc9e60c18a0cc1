#pragma once

#include <memory>

#include "core/errors.hpp"

namespace dravo::model {

// Reading a weak reference whose object has died is an internal error.
template <typename T>
std::shared_ptr<T> lock_or_throw(const std::weak_ptr<T>& reference) {
  auto object = reference.lock();
  if (!object) throw InternalError("Trying to lock an expired weak_ptr!");
  return object;
}

}  // namespace dravo::model

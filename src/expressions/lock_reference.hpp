#pragma once

#include <memory>

#include "core/errors.hpp"

namespace dravo::model {

// Reads a weak reference to a model object. A dead object (or a reference
// made from a null pointer) is an internal error: expressions may outlive the
// model objects they mention, but must not be used once those died.
template <typename T>
std::shared_ptr<T> lock_reference(const std::weak_ptr<T>& reference) {
  std::shared_ptr<T> object = reference.lock();
  if (object.use_count() == 0) throw InternalError("Trying to lock an expired weak_ptr!");
  return object;
}

}  // namespace dravo::model

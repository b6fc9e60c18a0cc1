/*
 * Keeps a per-thread depth count; a refused guard undoes its own increment, since a throwing
 * constructor's destructor never runs.
 */
#include "core/nesting_guard.hpp"

#include "core/errors.hpp"

namespace dravo {

thread_local std::size_t NestingGuard::depth_ = 0;

void throw_nested_too_deeply() {
  throw InvalidParameterError(kNestedTooDeeply);
}

NestingGuard::NestingGuard() {
  if (++depth_ > kMaxNestingDepth) {
    --depth_;
    throw_nested_too_deeply();
  }
}

}  // namespace dravo

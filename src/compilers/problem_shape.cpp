/*
 * Tells whether a problem is flat: no top-level user type declares an action, a fluent or a nested
 * user type.
 */
#include "compilers/problem_shape.hpp"

#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

bool is_flat(const ProblemInstanceImpl& problem) {
  for (const auto& [name, type] : problem.user_types) {
    if (!type->actions.empty() || !type->fluents.empty() || !type->user_types.empty()) {
      return false;
    }
  }
  return true;
}

}  // namespace dravo::model

// The expression walkers' view of model objects (declared in
// expressions/model_queries.hpp).

#include "expressions/model_queries.hpp"

#include "model/builtin_types.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"

namespace dravo::model {

// Whether a function is boolean depends only on its type's code; bounds and names play no part.
bool has_boolean_type(const FluentImpl& fluent) {
  return fluent.type()->is_boolean();
}

bool has_boolean_type(const ConstantImpl& constant) {
  return constant.type()->is_boolean();
}

// Only the value stored under "" is consulted; without one, nullptr is returned and assignment is
// not called.
Node* constant_value(const ConstantImpl& constant, const std::vector<Node*>& args) {
  const std::shared_ptr<FunctionValueImpl> value = constant.value();
  return value ? value->assignment(args) : nullptr;
}

}  // namespace dravo::model

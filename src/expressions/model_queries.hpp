#pragma once

// What the normalising and folding walkers need to know of model objects:
// whether a fluent or constant is Boolean, and the known value of a constant
// application. The problem model implements these
// (src/model/expression_model_queries.cpp), so the expression graph depends
// on no model class.

#include <vector>

#include "expressions/node.hpp"

namespace dravo::model {

class FluentImpl;
class ConstantImpl;

// Whether the value type is Boolean; a dead type throws InternalError.
bool has_boolean_type(const FluentImpl& fluent);
bool has_boolean_type(const ConstantImpl& constant);

// The value the constant's own function value (the one outside any object)
// gives for `args`, prefix and default fallback included; null when none.
Node* constant_value(const ConstantImpl& constant, const std::vector<Node*>& args);

}  // namespace dravo::model

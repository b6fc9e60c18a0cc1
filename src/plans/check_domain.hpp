#pragma once

// Whether a constant value lies within the bounds of a numeric type.

#include <memory>

#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
class TypeBase;
}  // namespace model

// Integer and rational types compare the value (an integer or rational
// constant) with the bounds they have, both inclusive; integrality is not
// tested, so 5/2 lies within integer [0, 10]. Every other type accepts
// everything. A bounded numeric type given a value that is no number raises
// the factory's InvalidParameterError for a missing rational constant.
bool check_domain(model::ExpressionFactory& factory, Node* value,
                  const std::shared_ptr<model::TypeBase>& type);

}  // namespace dravo

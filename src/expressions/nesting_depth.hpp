#pragma once

// The depth check of whole statements: a problem whose statements nest deeper
// than kMaxStatementDepth is refused up front, in time linear in its size,
// instead of partway through a planner.

#include "expressions/node.hpp"

namespace dravo::model {

// Throws InvalidParameterError("expression nested too deeply") when
// `expression` has more than kMaxStatementDepth levels: a leaf has one, each
// operator adds one, and a flat chain (flat_chain.hpp) adds one in all.
void check_nesting_depth(Node* expression);

}  // namespace dravo::model

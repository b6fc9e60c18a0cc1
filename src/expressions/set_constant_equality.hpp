#pragma once

// Whether two set constants denote the same set. Sets ignore the order and
// repetition of their elements, so {a, b} and {b, a, a} are equal although
// they are different nodes.

#include "expressions/node.hpp"

namespace dravo::model {

class ExpressionFactory;

enum class SetEquality { kEqual, kDifferent, kUnknown };

// kEqual when both list the same element nodes, or when their elements are
// all known values (numbers, compared exactly across integers and rationals;
// truth values; objects; sets of such) forming the same set. kDifferent when
// all elements are known values and the sets differ. kUnknown otherwise (an
// element whose value is not known, such as a fluent application).
SetEquality compare_set_constants(const ExpressionFactory& f, Node* a, Node* b);

}  // namespace dravo::model

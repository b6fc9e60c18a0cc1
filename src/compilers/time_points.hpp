#pragma once

// Temporal facts read off the expressions of a durative action:
//
// - timing(point): where a time point lies, as (true, c) for c after the
//   start or (false, c) for c before the end. Accepted forms: start,
//   start + c, end - c, end, and a constant c (read from the start); a sum
//   of the start anchor alone (what start + 0 simplifies to) is the start.
//   fixed_timing(point) is the same, empty for any other form.
// - update_duration_bound(constraint, lower, upper): tightens the bounds of
//   the duration by a constraint "duration <op> c" (op one of <=, <, >=, >,
//   ==, :=) or a conjunction of such constraints. An upper bound whose value
//   is -1 counts as absent; at an equal value a strict bound is the tighter.
//   An upper bound below zero leaves no duration; one of -1 is kept as -2,
//   which leaves none alike, so that it does not read as absent.
// - admits_duration(lower, upper): whether some duration meets the bounds,
//   decided exactly.
//
// c is an integer or rational constant. Anything else is an InternalError
// (for a duration constraint, quoting the offending part).

#include <optional>
#include <utility>

#include "core/numbers.hpp"
#include "expressions/node.hpp"
#include "plans/bound.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
}

std::pair<bool, rational> timing(model::ExpressionFactory& factory, Node* point);
std::optional<std::pair<bool, rational>> fixed_timing(model::ExpressionFactory& factory,
                                                      Node* point);

void update_duration_bound(model::ExpressionFactory& factory, Node* constraint,
                           Bound<rational>& lower, Bound<rational>& upper);

bool admits_duration(const Bound<rational>& lower, const Bound<rational>& upper);

}  // namespace dravo

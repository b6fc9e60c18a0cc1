/*
 * Adds a penalty to the base max heuristic so that states meeting more goals and landmarks rank
 * first.
 */
#include "planners/classical/best_first_max.hpp"

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/classical/best_first_state.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::didoror {

HMax::~HMax() = default;

double HMax::operator()(const dravo::SearchState& state) {
  double h = dravo::HMax::operator()(state);
  // Goal states (0) and dead ends keep the base value, so the penalty cannot make a goal look
  // unfinished or a dead end look reachable.
  if (h == 0.0 || h == kDeadEnd) return h;
  const auto& path_state = static_cast<const SearchState&>(state);
  // Starts by counting every goal as unmet, plus the landmarks the path has not achieved; with 3
  // goals, 4 landmarks and 1 achieved, this gives 6 before subtracting goals that hold.
  std::size_t missing = goals().size() + landmarks.size() - path_state.achieved_landmarks().size();
  ExpressionEvaluator evaluator(env_, interpretation(), state);
  for (Node* goal : goals()) {
    // A goal that evaluates to the constant true is met and leaves the count.
    if (env_.expression_factory.get_boolean_constant(evaluator(goal))) --missing;
  }
  return h + 100.0 * static_cast<double>(missing);
}

}  // namespace dravo::didoror

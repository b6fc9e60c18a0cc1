/*
 * Finds the first part of a PDDL condition that cannot be a condition, so that the parser can
 * refuse it at a line. condition_part_fault walks the formula with a stack of pairs, each a part
 * and the nearest part above it that has a line. It descends through and, or and not, and for an
 * action also through time qualifiers. non_condition classifies every other part, and
 * qualifier_text names the qualifier a goal may not carry.
 */
#include "parsers/pddl_condition_parts.hpp"

#include <utility>
#include <vector>

#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"

namespace dravo {

namespace {

// The qualifier of a timed part, as the text writes it.
std::string qualifier_text(model::ExpressionFactory& ef, Node* interval) {
  if (ef.is_point_interval(interval)) {
    // A point interval at any anchor other than the end is shown as at start.
    return ef.is_end_anchor(interval->children[0]) ? "(at end ...)" : "(at start ...)";
  }
  return "(over all ...)";
}

// What the part is when it is no condition.
std::optional<std::string> non_condition(const model::ProblemInstanceImpl& problem,
                                         model::ExpressionFactory& ef, Node* part) {
  if (ef.is_rational_constant(part) || ef.is_integer_constant(part)) return "a number";
  if (ef.is_plus(part)) return "a sum (+ ...)";
  if (ef.is_minus(part)) return "a subtraction (- ...)";
  if (ef.is_times(part)) return "a product (* ...)";
  if (ef.is_div(part)) return "a quotient (/ ...)";
  if (ef.is_duration_anchor(part)) return "?duration";
  // Other nodes that are not unresolved symbols, such as comparisons, count as conditions.
  if (!ef.is_unresolved_symbol(part)) return std::nullopt;
  // A plain name that is an object is refused; any other plain name may be a predicate without
  // arguments.
  if (part->n == 0 && problem.has_instance(ef.get_name_from_unresolved_symbol(part))) {
    return "an object";
  }
  const auto fluent = problem.fluents.find(ef.get_name_from_unresolved_symbol(part));
  // Unknown names and Boolean fluents count as conditions.
  if (fluent == problem.fluents.end() || fluent->second->type()->is_boolean()) return std::nullopt;
  return "a function";
}

}  // namespace

std::optional<ConditionPartFault> condition_part_fault(const model::ProblemInstanceImpl& problem,
                                                       model::ExpressionFactory& expressions,
                                                       Node* condition, ConditionOf of,
                                                       const HasPartLine& has_line) {
  // Each part with the nearest part at or above it that has a line.
  std::vector<std::pair<Node*, Node*>> open{{condition, condition}};
  while (!open.empty()) {
    const auto [part, placed] = open.back();
    open.pop_back();
    // A part's own line is preferred, so that the refusal points as close to the part as the
    // parser can place it.
    Node* within = has_line(part) ? part : placed;
    if (expressions.is_and(part) || expressions.is_or(part)) {
      // Conjunctions and disjunctions hold their children last-written first.
      for (std::uint64_t i = 0; i < part->n; ++i) open.emplace_back(part->children[i], within);
    } else if (expressions.is_not(part)) {
      open.emplace_back(part->children[0], within);
    } else if (expressions.is_temporal_expression(part)) {
      // A goal stops at its first timed part and does not look inside it.
      if (of == ConditionOf::goal) {
        return ConditionPartFault{part, qualifier_text(expressions, part->children[0]), true,
                                  within};
      }
      open.emplace_back(part->children[1], within);
    } else if (auto what = non_condition(problem, expressions, part)) {
      return ConditionPartFault{part, std::move(*what), false, within};
    }
  }
  return std::nullopt;
}

}  // namespace dravo

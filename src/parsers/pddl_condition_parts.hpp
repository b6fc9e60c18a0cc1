#pragma once

// A PDDL condition is a formula of atoms, comparisons and the connectives
// "and", "or" and "not"; an action's condition qualifies its parts with
// (at start ...), (at end ...) or (over all ...), a goal does not. The grammar
// reads any expression there, and a number, a sum, a function or a goal's
// (at end ...) would reach the type checker or the planners, which name
// neither file nor line. This finds such a part while the lines are known.

#include <functional>
#include <optional>
#include <string>

namespace dravo {

struct Node;

namespace model {
class ExpressionFactory;
class ProblemInstanceImpl;
}  // namespace model

// Whose condition is checked: a goal takes no time qualifiers.
enum class ConditionOf { goal, action };

struct ConditionPartFault {
  Node* part;           // the part of the condition that is no condition
  std::string what;     // what it is instead: "a number", "a subtraction (- ...)",
                        // or the qualifier of a goal's timed part, "(at end ...)"
  bool timed;           // a goal's part with a time qualifier
  Node* placed_within;  // the part, or the nearest enclosing part with a line
};

// Whether a part has a line of its own (PddlParser::part_line).
using HasPartLine = std::function<bool(Node* part)>;

// The first part of `condition`, in the order of the text, below "and", "or"
// and "not" (and an action's time qualifiers), that is a number, an
// arithmetic expression, ?duration, the application of a function that the
// problem declares, or in a goal a part with a time qualifier.
std::optional<ConditionPartFault> condition_part_fault(const model::ProblemInstanceImpl& problem,
                                                       model::ExpressionFactory& expressions,
                                                       Node* condition, ConditionOf of,
                                                       const HasPartLine& has_line);

}  // namespace dravo

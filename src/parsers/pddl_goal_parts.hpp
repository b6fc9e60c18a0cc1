#pragma once

// A PDDL goal is a condition: a formula of atoms, comparisons and the
// connectives "and", "or" and "not". The grammar reads any expression there,
// and a number or a sum would reach the type checker, which names neither
// file nor line. This finds such a part while the goal's lines are known.

#include <functional>
#include <optional>
#include <string>

namespace dravo {

struct Node;

namespace model {
class ExpressionFactory;
class ProblemInstanceImpl;
}  // namespace model

struct GoalPartFault {
  Node* part;           // the part of the goal that is no condition
  std::string what;     // what it is instead: "a number", "a subtraction (- ...)"
  Node* placed_within;  // the part, or the nearest enclosing part with a line
};

// Whether a goal part has a line of its own (PddlParser::goal_line).
using HasGoalLine = std::function<bool(Node* part)>;

// The first part of `goal`, in the order of the text, below "and", "or" and
// "not", that is a number, an arithmetic expression, ?duration or the
// application of a function that the problem declares.
std::optional<GoalPartFault> goal_part_fault(const model::ProblemInstanceImpl& problem,
                                             model::ExpressionFactory& expressions, Node* goal,
                                             const HasGoalLine& has_line);

}  // namespace dravo

/*
 * Answers what kind of condition an event is by reading the interval held as the first child of
 * its expression, and prints events and their kinds for logs. The three condition tests return
 * false for every kind but CONDITION before they touch the expression, so events that carry none
 * are never read.
 */
#include "planners/temporal/event.hpp"

#include <ostream>

#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::tp {

bool Event::is_durative_condition(model::ExpressionFactory& factory) const {
  // The && short-circuits, so the expression is read only for a CONDITION.
  return kind_ == CONDITION && !factory.is_point_interval(expression_->children[0]);
}

bool Event::is_left_open_condition(model::ExpressionFactory& factory) const {
  if (kind_ != CONDITION) return false;
  Node* interval = expression_->children[0];
  // An interval open on both sides counts here and in is_right_open_condition.
  return factory.is_left_open_interval(interval) || factory.is_open_interval(interval);
}

bool Event::is_right_open_condition(model::ExpressionFactory& factory) const {
  if (kind_ != CONDITION) return false;
  Node* interval = expression_->children[0];
  return factory.is_right_open_interval(interval) || factory.is_open_interval(interval);
}

std::ostream& operator<<(std::ostream& out, const EventKind& kind) {
  switch (kind) {
    case START_PLAN:
      return out << "START_PLAN";
    case END_PLAN:
      return out << "END_PLAN";
    case START_ACTION:
      return out << "START_ACTION";
    case END_ACTION:
      return out << "END_ACTION";
    case CONDITION:
      return out << "CONDITION";
    case EFFECT:
      return out << "EFFECT";
    // SIMULATED_EFFECT has no case and lands here, printing nothing.
    default:
      return out;
  }
}

std::ostream& operator<<(std::ostream& out, const Event& event) {
  out << "(" << event.kind();
  // Events made with no expression, such as the plan's start and end, skip this part.
  if (event.expression()) out << ", " << print_expression(event.expression());
  if (auto action = event.action()) out << ", " << action->name();
  if (event.is_start_durative()) out << ", start";
  return out << ")";
}

}  // namespace dravo::tp

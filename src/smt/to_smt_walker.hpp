#pragma once

// ToSmtWalker: translates one planning expression into one SMT formula of the
// planner's factory, for one translation key:
//   action        the action whose expression it is (null for the problem's)
//   fluent_step   the state whose fluent variables fluent references read
//   action_step   the step at which the action starts (start time, duration
//                 and parameter variables of that step)
//   argument_step the state in which arguments of fluents and constants are read
//   horizon       the horizon of the encoding; the problem ends at t(h - 1),
//                 or at t(h) with the abstract last step
// Sub-expressions needed under another key (assignment values, fluent
// arguments, timed bodies) go through the planner's walker of that key. The
// walker is re-entrant: the base memo keeps values in place as it grows.

#include <memory>
#include <vector>

#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_walker.hpp"

namespace dravo {

class SmtPlanner;

namespace model {
class ActionImpl;
class ExpressionFactory;
}  // namespace model

namespace smt {
class SmtFactory;
}

class ToSmtWalker : public model::ExpressionWalker<Node*> {
 public:
  using Step = unsigned long;

  ToSmtWalker(SmtPlanner& planner, model::ExpressionFactory& expression_factory,
              smt::SmtFactory& smt_factory, std::shared_ptr<model::ActionImpl> action,
              Step fluent_step, Step action_step, Step argument_step, Step horizon, bool abstract);
  ~ToSmtWalker() override;

  Node* walk_and(Node* e) const override;
  Node* walk_or(Node* e) const override;
  Node* walk_not(Node* e) const override;
  Node* walk_imply(Node* e) const override;
  Node* walk_iff(Node* e) const override;
  Node* walk_equals(Node* e) const override;
  Node* walk_lt(Node* e) const override;
  Node* walk_le(Node* e) const override;
  Node* walk_gt(Node* e) const override;
  Node* walk_ge(Node* e) const override;
  Node* walk_times(Node* e) const override;
  Node* walk_plus(Node* e) const override;
  Node* walk_div(Node* e) const override;
  Node* walk_minus(Node* e) const override;
  Node* walk_sqrt(Node* e) const override;
  Node* walk_in(Node* e) const override;
  Node* walk_subset(Node* e) const override;
  Node* walk_union(Node* e) const override;
  Node* walk_intersection(Node* e) const override;
  Node* walk_difference(Node* e) const override;
  Node* walk_assign(Node* e) const override;
  Node* walk_increase(Node* e) const override;
  Node* walk_decrease(Node* e) const override;
  Node* walk_in_assign(Node* e) const override;
  Node* walk_interval(Node* e) const override;
  Node* walk_temporal_expression(Node* e) const override;
  Node* walk_start(Node* e) const override;
  Node* walk_end(Node* e) const override;
  Node* walk_duration(Node* e) const override;
  Node* walk_time(Node* e) const override;
  Node* walk_true(Node* e) const override;
  Node* walk_false(Node* e) const override;
  Node* walk_rational_constant(Node* e) const override;
  Node* walk_set_constant(Node* e) const override;
  Node* walk_integer_constant(Node* e) const override;
  Node* walk_dot(Node* e) const override;
  Node* walk_forall(Node* e) const override;
  Node* walk_unresolved_symbol(Node* e) const override;
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  Node* walk_parameter_reference(Node* e) const override;
  Node* walk_instance_reference(Node* e) const override;
  Node* walk_label_reference(Node* e) const override;
  Node* walk_contains(Node* e) const override;
  Node* walk_action_status_is(Node* e) const override;

 private:
  Node* child(Node* e, std::uint64_t i) const { return memoized_value(e->children[i]); }
  // Folds a two-operand builder over the children; `empty` without children.
  template <typename Make>
  Node* fold(Node* e, Make make, Node* empty) const;
  // The arguments of a fluent or constant reference, read in argument_step.
  std::vector<Node*> arguments_of(Node* reference) const;
  // The body under the key (action, k, action_step, k, horizon, abstract).
  Node* body_at(Node* body, Step k) const;
  // A time expression under the key (action, b, b, b, horizon, abstract).
  Node* bound(Node* time) const;
  Node* timed_effect(Node* qualifier, Node* body) const;
  Node* timed_contains(Node* qualifier, Node* body) const;
  Node* timed_condition(Node* qualifier, Node* body) const;
  // The members of a timed condition: the state current at the lower end
  // (entries, and initial for a lower end that is closed), the states that
  // start inside the interval, and, where it may be empty, the formula that
  // it is not.
  struct ConditionParts {
    bool point = false;
    bool closed_at_lo = false;
    std::vector<Node*> entries, insides;
    Node* initial = nullptr;
    Node* nonempty = nullptr;
  };
  Node* nonempty(Node* qualifier, Node* lo, Node* hi) const;
  Node* concrete_condition(const ConditionParts& parts, Node* ends) const;
  Node* abstract_condition(const ConditionParts& parts, Node* excuse) const;
  // The abstract-step term M of a condition over `body` starting at `lower`.
  Node* abstract_step_excuse(Node* lower, Node* body) const;

  SmtPlanner& planner;
  model::ExpressionFactory& expression_factory;
  model::ExpressionFreeVars free_vars;
  smt::SmtFactory& smt_factory;
  std::shared_ptr<model::ActionImpl> action;
  Step fluent_step;
  Step action_step;
  Step argument_step;
  Step horizon;
  bool abstract;
};

}  // namespace dravo

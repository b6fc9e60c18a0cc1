// The formula set of one horizon: time order, the problem's statements, the
// action bodies, frame axioms, PDDL 2.1's separation of happenings (problems
// read from PDDL), then either the abstract last step with its concrete goal
// and density formula, or the concrete end of plan, the static values that
// what was translated reads, and last the side constraints of every variable
// made so far.

#include "core/environment.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"

namespace dravo {

namespace {

// The time point of a timed statement that must lie before the last concrete
// step: the point itself (none for the end anchor), or the bound of an
// interval that is not the end anchor.
Node* reference_point(model::ExpressionFactory& ef, Node* statement) {
  Node* qualifier = statement->children[0];
  if (ef.is_point_interval(qualifier))
    return ef.is_end_anchor(qualifier->children[0]) ? nullptr : qualifier->children[0];
  if (qualifier->n < 2) return nullptr;  // a contains window
  return ef.is_end_anchor(qualifier->children[1]) ? qualifier->children[0] : qualifier->children[1];
}

}  // namespace

void SmtPlanner::encode(Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                        model::ExpressionSimplifier& simplifier, bool abstract) {
  auto& ef = environment().expression_factory;
  auto& f = smt_factory;
  Step last = abstract ? horizon : horizon - 1;
  // Step 0 is the initial state. Where the problem pins times, the first step
  // may start at its instant, 0 (a timed literal may leave no later time);
  // elsewhere the plan is moved to start at 0 once found, and the first step
  // comes after the initial state as every later step comes after the one
  // before.
  if (last > 0)
    solver->add_assertion(shift_to_zero ? f.make_lt(t(0), t(1)) : f.make_le(t(0), t(1)));
  for (Step i = 1; i < last; ++i) solver->add_assertion(f.make_lt(t(i), t(i + 1)));

  for (Node* statement : problem()->expressions)
    solver->add_assertion(to_smt(nullptr, simplifier(statement), 0, 0, 0, horizon, abstract));

  for (const auto& [name, a] : problem()->actions) {
    for (Step i = 1; i <= last; ++i) {
      // Every parameter ranges over its type's values, read by the body or not:
      // making its variable here puts its side constraint in this encoding.
      for (const auto& formal : a->parameters()) parameter(formal, i);
      std::vector<Node*> body;
      for (Node* statement : a->expressions)
        body.push_back(to_smt(a, simplifier(statement), i, i, i, horizon, abstract));
      solver->add_assertion(f.make_imply(action(a, i), f.make_and(body)));
    }
  }

  encode_frame_axioms(horizon, solver, abstract);
  encode_separation(horizon, solver, abstract);

  if (abstract) {
    encode_mod_formula(horizon, solver, true);
    encode_concrete_goal(horizon, simplifier);
    encode_density_formula(horizon, solver);
  } else {
    Node* end = t(horizon - 1);
    for (const auto& [name, a] : problem()->actions) {
      for (Step i = 1; i < horizon; ++i)
        solver->add_assertion(
            f.make_imply(action(a, i), f.make_lt(f.make_plus(t(i), dur(a, i)), end)));
    }
    for (Node* statement : problem()->expressions) {
      if (!ef.is_temporal_expression(statement)) continue;
      if (Node* point = reference_point(ef, statement))
        solver->add_assertion(f.make_lt(to_smt(nullptr, point, 0, 0, 0, horizon, false), end));
    }
  }

  // What the translations above read of static fluents must have a value.
  if (auto records = definedness.find(ActionStep{nullptr, 0}); records != definedness.end())
    solver->add_assertion(f.make_and(records->second));
  for (const auto& [name, a] : problem()->actions) {
    for (Step i = 1; i <= last; ++i) {
      auto records = definedness.find(ActionStep{a.get(), i});
      if (records != definedness.end())
        solver->add_assertion(f.make_imply(action(a, i), f.make_and(records->second)));
    }
  }

  for (Node* constraint : type_constraints) solver->add_assertion(constraint);
}

void SmtPlanner::encode_concrete_goal(Step horizon, model::ExpressionSimplifier& simplifier) {
  auto& ef = environment().expression_factory;
  auto& f = smt_factory;
  Node* end = t(horizon - 1);
  std::vector<Node*> goal;
  for (Node* statement : problem()->expressions) {
    if (!ef.is_temporal_expression(statement)) continue;
    Node* qualifier = statement->children[0];
    if (ef.is_point_interval(qualifier) && ef.is_end_anchor(qualifier->children[0])) {
      goal.push_back(to_smt(nullptr, simplifier(statement->children[1]), horizon - 1, 0,
                            horizon - 1, horizon, true));
    } else if (Node* point = reference_point(ef, statement)) {
      goal.push_back(f.make_lt(to_smt(nullptr, point, 0, 0, 0, horizon, true), end));
    }
  }
  for (const auto& [name, a] : problem()->actions) {
    for (Step i = 1; i < horizon; ++i)
      goal.push_back(f.make_imply(action(a, i), f.make_lt(f.make_plus(t(i), dur(a, i)), end)));
  }
  concrete_goal = f.make_and(goal);
}

void SmtPlanner::encode_density_formula(Step horizon, std::shared_ptr<smt::SmtSolver>& solver) {
  std::vector<Node*> dense;
  for (Step i = 1; i < horizon; ++i) {
    std::vector<Node*> happenings = step_happenings[i];
    for (const auto& [name, a] : problem()->actions) happenings.push_back(action(a, i));
    dense.push_back(smt_factory.make_or(happenings));
  }
  solver->add_assertion(
      smt_factory.make_imply(smt_factory.make_not(concrete_goal), smt_factory.make_and(dense)));
}

}  // namespace dravo

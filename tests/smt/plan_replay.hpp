#pragma once

// Replays a time-triggered plan on the caller's problem, independently of the
// planner: ground each step's body with its parameter values, then walk the
// time points in order. At each time point the point conditions and the
// conditions whose interval opens there (closed) are checked in the state
// before it, its effects are applied (two assignments to one fluent at one
// time are a conflict, but for two that agree in a problem read from PDDL),
// and then every condition whose interval covers the state that begins there
// is checked. Goals ([end] of the problem) are checked in the final state;
// every step must end before the plan's end.
//
// Covers what the test problems use: fluents set by untimed problem
// assignments or at the start (the state before time 0),
// [start]/[end]/[all]/(start, end) conditions, [start]/[end] and untimed
// action effects, problem timed effects at constant times, and durations
// assigned or equated (PDDL) to a value of the initial state. Returns "" when
// the plan is valid, else what went wrong.

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {

class PlanReplay {
 public:
  PlanReplay(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem)
      : env(env), ef(env.expression_factory), problem(problem) {}

  std::string check(const TimeTriggeredPlan& plan) {
    try {
      return run(plan);
    } catch (const std::exception& error) {
      return std::string("replay failed: ") + error.what();
    }
  }

 private:
  struct Condition {
    rational lo, hi;
    bool point, closed_at_lo;
    Node* body;
  };
  struct Effect {
    rational at;
    Node* assignment;
  };

  // Two additions, or two deletions, of one atom at one time agree in a
  // problem read from PDDL.
  bool agree(Node* first, Node* second) const {
    return problem->from_pddl && ef.is_boolean_constant(first) && first == second;
  }

  Node* value_of(Node* e, const ExpressionEvaluatorFromMap::FluentValues& state) {
    ExpressionEvaluatorFromMap evaluator(env, state);
    return evaluator(e);
  }
  rational number(Node* e, const ExpressionEvaluatorFromMap::FluentValues& state) {
    Node* v = value_of(e, state);
    if (ef.is_integer_constant(v)) return rational(ef.get_integer_constant(v));
    return ef.get_rational_constant(v);
  }
  // The time of an anchor expression (start, end, or a constant, or start + c).
  rational time_of(Node* anchor, const rational& start, const rational& end) {
    if (ef.is_start_anchor(anchor)) return start;
    if (ef.is_end_anchor(anchor)) return end;
    if (ef.is_plus(anchor))
      return time_of(anchor->children[0], start, end) + time_of(anchor->children[1], start, end);
    if (ef.is_minus(anchor))
      return time_of(anchor->children[0], start, end) - time_of(anchor->children[1], start, end);
    return number(anchor, values);
  }
  void add_statement(Node* s, const rational& start, const rational& end, bool of_problem) {
    if (ef.is_temporal_expression(s)) {
      Node* q = s->children[0];
      Node* body = s->children[1];
      if (ef.is_assign(body)) {
        rational at = time_of(q->children[0], start, end);
        // Initial values make the state before anything happens at time 0;
        // a truth value given at 0 in a PDDL problem is a happening at 0.
        const bool pddl_literal = problem->from_pddl && !ef.is_start_anchor(q->children[0]) &&
                                  ef.is_boolean_constant(body->children[1]);
        if (of_problem && at == rational(0) && !pddl_literal)
          apply(body);
        else
          effects.push_back({at, body});
        return;
      }
      Condition c;
      c.point = ef.is_point_interval(q);
      c.lo = time_of(q->children[0], start, end);
      c.hi = c.point ? c.lo : time_of(q->children[1], start, end);
      c.closed_at_lo = c.point || ef.is_closed_interval(q) || ef.is_right_open_interval(q);
      c.body = body;
      if (of_problem && c.point && ef.is_end_anchor(q->children[0]))
        goals.push_back(body);
      else
        conditions.push_back(c);
      return;
    }
    if ((ef.is_assign(s) || ef.is_equals(s)) && ef.is_duration_anchor(s->children[0])) {
      if (number(s->children[1], values) != end - start) failures << "wrong duration; ";
      return;
    }
    if (ef.is_assign(s)) {
      if (of_problem)
        apply(s);
      else
        effects.push_back({start, s});
      return;
    }
    conditions.push_back({start, start, true, true, s});
  }
  Node* target_of(Node* assignment, const ExpressionEvaluatorFromMap::FluentValues& state) {
    Node* target = assignment->children[0];
    std::vector<Node*> args;
    for (std::uint64_t i = 0; i < target->n; ++i)
      args.push_back(value_of(target->children[i], state));
    return ef.make_fluent_reference(ef.get_fluent_from_reference(target), args);
  }
  void apply(Node* assignment) {
    values[target_of(assignment, values)] = value_of(assignment->children[1], values);
  }
  bool holds(Node* body) {
    Node* v = value_of(body, values);
    return ef.is_boolean_constant(v) && ef.get_boolean_constant(v);
  }

  std::string run(const TimeTriggeredPlan& plan) {
    for (Node* s : problem->expressions) add_statement(s, 0, 0, true);
    rational plan_end = 0;
    for (const auto& [start, steps] : plan.get_steps()) {
      for (const auto& step : steps) {
        rational end = start + step->duration;
        if (start < 0) failures << "a step starts at " << start << "; ";
        if (end > plan_end) plan_end = end;
        model::ExpressionSubstituter::NodeMap bindings;
        const auto& formals = step->action->parameters();
        for (std::size_t i = 0; i < formals.size(); ++i)
          bindings[ef.make_parameter_reference(formals[i])] = step->parameters[i];
        model::ExpressionSubstituter substituter(env, bindings, {});
        for (Node* s : step->action->expressions) add_statement(substituter(s), start, end, false);
      }
    }
    std::map<rational, std::vector<Node*>> at;
    std::vector<rational> times{0};
    for (const auto& e : effects) {
      at[e.at].push_back(e.assignment);
      times.push_back(e.at);
    }
    for (const auto& c : conditions) {
      times.push_back(c.lo);
      times.push_back(c.hi);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (const rational& now : times) {
      for (const auto& c : conditions) {
        if (c.lo == now && c.closed_at_lo && !holds(c.body))
          failures << "condition " << print_expression(c.body) << " fails at " << now << "; ";
      }
      std::vector<std::pair<Node*, Node*>> writes;
      for (Node* assignment : at[now]) {
        Node* target = target_of(assignment, values);
        Node* value = value_of(assignment->children[1], values);
        for (const auto& w : writes)
          if (w.first == target && !agree(w.second, value))
            failures << "two assignments to " << print_expression(target) << " at " << now << "; ";
        writes.emplace_back(target, value);
      }
      for (const auto& [target, value] : writes) values[target] = value;
      for (const auto& c : conditions) {
        bool inside = !c.point && now < c.hi && (c.closed_at_lo ? now >= c.lo : now > c.lo);
        if (inside && !holds(c.body))
          failures << "condition " << print_expression(c.body) << " fails after " << now << "; ";
      }
    }
    for (Node* goal : goals)
      if (!holds(goal)) failures << "goal " << print_expression(goal) << " fails; ";
    (void)plan_end;
    return failures.str();
  }

  Environment& env;
  model::ExpressionFactory& ef;
  std::shared_ptr<model::ProblemInstanceImpl> problem;
  ExpressionEvaluatorFromMap::FluentValues values;
  std::vector<Condition> conditions;
  std::vector<Effect> effects;
  std::vector<Node*> goals;
  std::ostringstream failures;
};

}  // namespace dravo::testing

#pragma once

// A small checker of time-triggered plans over ground problems without
// parameters, written apart from the planner: it orders the happenings (step
// starts and ends, timed statements of the problem) in time and replays them
// on the fluent values: at-start and at-end conditions at their happening
// (a bound on the duration at its point, with the step's duration put in),
// over-all conditions on every state strictly inside their step (after all
// the happenings of an instant), effects, and the goals once the last step
// has ended and the problem's last timed statement has happened. A timed
// statement at 0 is a happening at 0, after the initial values, as PDDL
// runs it. Interfering happenings are kept apart as PDDL 2.1 asks
// (support/pddl_separation_check.hpp).

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/time_triggered_plan.hpp"
#include "support/pddl_separation_check.hpp"

namespace dravo::testing {

class PlanChecker {
 public:
  PlanChecker(Environment& env, const model::ProblemInstanceImpl& problem, rational epsilon)
      : env(env), f(env.expression_factory), problem(problem), epsilon(epsilon) {
    for (Node* statement : problem.expressions) {
      bool timed = f.is_temporal_expression(statement);
      Node* body = timed ? statement->children[1] : statement;
      Node* time = timed ? statement->children[0]->children[0] : f.make_start_anchor();
      if (f.is_end_anchor(time)) {
        goals.push_back(body);
      } else if (f.is_assign(body) && (f.is_start_anchor(time) || (!timed && f.is_zero(time)))) {
        values[body->children[0]] = body->children[1];
      } else {
        Happening h;
        h.time = f.is_rational_constant(time) ? f.get_rational_constant(time)
                                              : rational(f.get_integer_constant(time));
        (f.is_assign(body) ? h.effects : h.conditions).push_back(body);
        timed_statements.push_back(h);
      }
    }
  }

  // "" for a valid plan, else what is wrong.
  std::string check(const TimeTriggeredPlan& plan) {
    const std::string apart = HappeningSeparationCheck(env, problem, epsilon).check(plan);
    if (!apart.empty()) return "interfering happenings: " + apart;
    std::vector<Happening> happenings;
    struct Durative {
      rational from, to;
      std::vector<Node*> conditions;
    };
    std::vector<Durative> over_all;
    for (const auto& [start, steps] : plan.get_steps()) {
      for (const auto& step : steps) {
        Happening opens{start, {}, {}};
        Happening closes{start + step->duration, {}, {}};
        Durative during{start, start + step->duration, {}};
        for (Node* statement : step->action->expressions) {
          if (!f.is_temporal_expression(statement)) continue;  // the duration
          Node* interval = statement->children[0];
          Node* body = statement->children[1];
          if (!f.is_point_interval(interval)) {
            during.conditions.push_back(body);
            continue;
          }
          Happening& at = f.is_start_anchor(interval->children[0]) ? opens : closes;
          if (f.is_assign(body)) {
            at.effects.push_back(body);
          } else {
            model::ExpressionSubstituter lasting(
                env, {{f.make_duration_anchor(), f.make_rational_constant(step->duration)}}, {});
            at.conditions.push_back(lasting(body));
          }
        }
        happenings.push_back(opens);
        happenings.push_back(closes);
        over_all.push_back(during);
      }
    }
    happenings.insert(happenings.end(), timed_statements.begin(), timed_statements.end());
    std::stable_sort(happenings.begin(), happenings.end(),
                     [](const Happening& a, const Happening& b) { return a.time < b.time; });
    for (std::size_t i = 0; i < happenings.size(); ++i) {
      const Happening& h = happenings[i];
      for (Node* condition : h.conditions) {
        if (!holds(condition))
          return "condition " + printed(condition) + " fails at " + text(h.time);
      }
      std::unordered_map<Node*, Node*> next = values;
      for (Node* effect : h.effects) next[effect->children[0]] = evaluate(effect->children[1]);
      values = std::move(next);
      // Over-all conditions hold after every happening of one instant.
      if (i + 1 < happenings.size() && happenings[i + 1].time == h.time) continue;
      for (const auto& d : over_all) {
        if (d.from > h.time || h.time >= d.to) continue;
        for (Node* condition : d.conditions) {
          if (!holds(condition)) {
            return "over-all condition " + printed(condition) + " fails after " + text(h.time);
          }
        }
      }
    }
    for (Node* goal : goals) {
      if (!holds(goal)) return "goal " + printed(goal) + " fails";
    }
    return "";
  }

 private:
  struct Happening {
    rational time;
    std::vector<Node*> conditions;
    std::vector<Node*> effects;
  };

  Node* evaluate(Node* e) {
    ExpressionEvaluatorFromMap evaluator(env, values);
    return evaluator(e);
  }
  bool holds(Node* condition) {
    Node* value = evaluate(condition);
    return f.is_boolean_constant(value) && f.get_boolean_constant(value);
  }
  static std::string text(const rational& r) {
    std::ostringstream out;
    out << r;
    return out.str();
  }
  static std::string printed(Node* e) {
    std::ostringstream out;
    out << print_expression(e);
    return out.str();
  }

  Environment& env;
  model::ExpressionFactory& f;
  const model::ProblemInstanceImpl& problem;
  rational epsilon;
  std::unordered_map<Node*, Node*> values;
  std::vector<Node*> goals;
  std::vector<Happening> timed_statements;
};

}  // namespace dravo::testing

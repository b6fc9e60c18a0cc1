#pragma once

// PDDL 2.1's separation of a time-triggered plan, checked independently of
// the planner: the happenings of the plan are the starts and ends of its
// steps (and the timed effects of the problem after its start); two
// happenings of different steps closer than epsilon, or a step's own start
// and end at one instant, must not interfere:
// neither assigns a ground fluent that the other reads (its conditions at
// that instant, its duration at the start, the values it assigns), and they
// do not assign one ground fluent unless both give one atom the same truth
// value. Over-all conditions are no part of a happening. Returns "" when the
// plan keeps the rule, else the pairs that break it.
//
// Covers what the test problems use: untimed and [start]/[end] statements of
// actions with their parameters bound to objects, and timed effects of the
// problem at constant times. The suites of every planner that plans PDDL
// problems check their plans with it.

#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {

class HappeningSeparationCheck {
 public:
  HappeningSeparationCheck(Environment& env, const model::ProblemInstanceImpl& problem,
                           const rational& epsilon)
      : env(env), ef(env.expression_factory), problem(problem), epsilon(epsilon) {}

  std::string check(const TimeTriggeredPlan& plan) {
    std::vector<Happening> all;
    std::size_t number = 0;
    for (const auto& [start, steps] : plan.get_steps()) {
      for (const auto& step : steps) {
        ++number;
        Happening at_start{start, number, step->action->name() + " start", {}, {}};
        Happening at_end{start + step->duration, number, step->action->name() + " end", {}, {}};
        model::ExpressionSubstituter::NodeMap bindings;
        const auto& formals = step->action->parameters();
        for (std::size_t i = 0; i < formals.size(); ++i)
          bindings[ef.make_parameter_reference(formals[i])] = step->parameters[i];
        model::ExpressionSubstituter bind(env, bindings, {});
        for (Node* statement : step->action->expressions) {
          Node* s = bind(statement);
          if (!ef.is_temporal_expression(s)) {
            add(at_start, s);
          } else if (ef.is_point_interval(s->children[0])) {
            Node* anchor = s->children[0]->children[0];
            add(ef.is_end_anchor(anchor) ? at_end : at_start, s->children[1]);
          }
        }
        all.push_back(at_start);
        all.push_back(at_end);
      }
    }
    for (Node* s : problem.expressions) {
      if (!ef.is_temporal_expression(s) || !ef.is_point_interval(s->children[0])) continue;
      Node* time = s->children[0]->children[0];
      if (!ef.is_integer_constant(time) && !ef.is_rational_constant(time)) continue;
      rational at = ef.is_integer_constant(time) ? rational(ef.get_integer_constant(time))
                                                 : ef.get_rational_constant(time);
      if (at == rational(0) || !ef.is_assign(s->children[1])) continue;
      Happening timed{at, 0, "timed effect", {}, {}};
      add(timed, s->children[1]);
      all.push_back(timed);
    }
    std::ostringstream faults;
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const Happening& x = all[i];
        const Happening& y = all[j];
        // A step's own start and end are one happening only at one instant;
        // so are two timed effects of the problem, whose separation is the
        // problem's, not the plan's.
        if (x.step == y.step && x.at != y.at) continue;
        rational gap = x.at < y.at ? y.at - x.at : x.at - y.at;
        if (!(gap < epsilon)) continue;
        std::string why = interference(x, y);
        if (!why.empty())
          faults << x.label << " at " << x.at << " and " << y.label << " at " << y.at << ": " << why
                 << "; ";
      }
    }
    return faults.str();
  }

 private:
  struct Happening {
    rational at;
    std::size_t step;  // 1, 2, ... in plan order; 0 for a timed effect of the problem
    std::string label;
    std::set<Node*> reads;
    std::map<Node*, Node*> writes;  // ground fluent reference -> assigned value
  };

  void read(Happening& h, Node* e) {
    model::ExpressionFreeVars free_vars(env);
    for (Node* reference : free_vars(e))
      if (ef.is_fluent_reference(reference)) h.reads.insert(reference);
  }
  void add(Happening& h, Node* body) {
    if (ef.is_assign(body) && !ef.is_duration_anchor(body->children[0])) {
      h.writes[body->children[0]] = body->children[1];
      read(h, body->children[1]);
    } else {
      read(h, body);
    }
  }
  std::string interference(const Happening& x, const Happening& y) {
    for (const auto* pair : {&x, &y}) {
      const Happening& reader = *pair;
      const Happening& writer = pair == &x ? y : x;
      for (Node* reference : reader.reads) {
        if (writer.writes.count(reference) != 0)
          return writer.label + " assigns " + text(reference) + ", which " + reader.label +
                 " reads";
      }
    }
    for (const auto& [reference, value] : x.writes) {
      auto other = y.writes.find(reference);
      if (other == y.writes.end()) continue;
      if (ef.is_boolean_constant(value) && value == other->second) continue;
      return "both assign " + text(reference);
    }
    return "";
  }
  std::string text(Node* e) {
    std::ostringstream out;
    out << print_expression(e);
    return out.str();
  }

  Environment& env;
  model::ExpressionFactory& ef;
  const model::ProblemInstanceImpl& problem;
  rational epsilon;
};

}  // namespace dravo::testing

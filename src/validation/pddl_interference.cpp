#include "validation/pddl_interference.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "compilers/happening_interference.hpp"
#include "compilers/happenings.hpp"
#include "compilers/start_assignment.hpp"
#include "core/environment.hpp"
#include "core/plan_epsilon.hpp"
#include "core/stable_sort_by_place.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

// The times of the steps' happenings, to tell which times are within the
// separation of one.
class StepTimes {
 public:
  StepTimes(const std::vector<PlacedHappening>& steps, const rational& separation)
      : separation_(separation) {
    times_.reserve(steps.size());
    for (const PlacedHappening& placed : steps) times_.push_back(placed.time);
    std::sort(times_.begin(), times_.end());
  }

  // Whether a step happens at most the separation before or after `time`.
  bool near(const rational& time) const {
    const auto first = std::lower_bound(times_.begin(), times_.end(), time - separation_);
    return first != times_.end() && *first <= time + separation_;
  }

 private:
  const rational& separation_;
  std::vector<rational> times_;
};

// The happenings of a plan, their statements bound to the steps' arguments,
// in the order of their times, and the steps they belong to.
class PlacedHappenings {
 public:
  PlacedHappenings(Environment& env, const model::ProblemInstanceImpl& problem,
                   const TimeTriggeredPlan& plan, const rational& separation)
      : env_(env), ef_(env.expression_factory), simplifier_(env) {
    for (const auto& [time, at_time] : plan.get_steps()) {
      for (const auto& step : at_time) add_step(*step);
    }
    add_timed_literals(problem, separation);
    stable_sort_by_place(placed_, [](const PlacedHappening& a, const PlacedHappening& b) {
      return a.time < b.time;
    });
  }

  const std::vector<PlacedHappening>& placed() const { return placed_; }
  // The step numbered `number`, 1 and up as the plan lists its steps.
  const TimeTriggeredStep& step(std::size_t number) const { return *steps_.at(number - 1); }

 private:
  void add_step(const TimeTriggeredStep& step) {
    steps_.push_back(&step);
    model::ExpressionSubstituter::NodeMap bindings;
    const auto& formals = step.action->parameters();
    for (std::size_t i = 0; i < formals.size() && i < step.parameters.size(); ++i)
      bindings[ef_.make_parameter_reference(formals[i])] = step.parameters[i];
    model::ExpressionSubstituter bind(env_, bindings, {});
    std::vector<Node*> statements;
    for (Node* statement : step.action->expressions)
      statements.push_back(simplifier_(bind(statement)));
    HappeningCollector collector(env_);
    collector.add_action(step.action, statements);
    const rational end = step.start_time + (step.has_duration ? step.duration : rational(0));
    for (Happening& happening : collector.happenings()) {
      // PDDL's actions happen at their start and at their end only.
      if (ef_.is_start_anchor(happening.time)) {
        placed_.push_back({step.start_time, steps_.size(), std::move(happening)});
      } else if (ef_.is_end_anchor(happening.time)) {
        placed_.push_back({end, steps_.size(), std::move(happening)});
      }
    }
  }

  // Only statements at another time than the start can be timed literals:
  // the initial state, however large, is passed over without a look inside.
  // Timed literals never interfere with one another, so a plain one farther
  // than the separation from every happening of the steps is passed over
  // too: a problem of thousands of them costs a look at each.
  void add_timed_literals(const model::ProblemInstanceImpl& problem, const rational& separation) {
    const StepTimes steps(placed_, separation);
    Node* at_start = ef_.make_point_interval(ef_.make_start_anchor());
    std::vector<Node*> statements;
    // The closed world's statements, all at the start, are left unmade.
    problem.expressions.for_each_in_order(
        [&](Node* statement) {
          if (!ef_.is_temporal_expression(statement) || statement->children[0] == at_start) return;
          if (Node* time = plain_timed_assignment(env_, statement).time) {
            // A plain timed literal is what simplifying would make of it.
            if (steps.near(number_value(time))) statements.push_back(statement);
          } else {
            statements.push_back(simplifier_(statement));
          }
        },
        [](std::size_t) {});
    HappeningCollector collector(env_);
    collector.add_timed_effects(statements);
    for (Happening& happening : collector.happenings()) {
      Node* time = happening.time;
      if (ef_.is_integer_constant(time) || ef_.is_rational_constant(time))
        placed_.push_back({number_value(time), 0, std::move(happening)});
    }
  }

  rational number_value(Node* number) const {
    return ef_.is_integer_constant(number) ? rational(ef_.get_integer_constant(number))
                                           : ef_.get_rational_constant(number);
  }

  Environment& env_;
  model::ExpressionFactory& ef_;
  model::ExpressionSimplifier simplifier_;
  std::vector<const TimeTriggeredStep*> steps_;
  std::vector<PlacedHappening> placed_;
};

// "3: (calibrate s0 i0 gs2)", or "the timed initial literal at 5.000".
std::string describe(const PlacedHappenings& plan, const PlacedHappening& at,
                     const PlanNaming& naming) {
  if (at.step == 0) return "the timed initial literal at " + naming.time_text(at.time);
  return std::to_string(at.step) + ": " + naming.call_text(plan.step(at.step));
}

// "Steps 3: (a x) and 4: (b y) interfere on (p x y) at 5.010", the earlier
// listed first; "The start and end of step 1: (a) interfere on (p) at 0.000"
// for a step of duration 0.
std::string message(const PlacedHappenings& plan, const Interference& found,
                    const PlanNaming& naming) {
  const PlacedHappening& x = plan.placed().at(found.earlier);
  const PlacedHappening& y = plan.placed().at(found.later);
  const bool in_order = x.step != 0 && (y.step == 0 || x.step < y.step);
  const PlacedHappening& first = in_order ? x : y;
  const PlacedHappening& second = in_order ? y : x;
  std::ostringstream out;
  if (x.step == y.step) {
    out << "The start and end of step " << describe(plan, x, naming);
  } else {
    out << (second.step == 0 ? "Step " : "Steps ") << describe(plan, first, naming) << " and "
        << describe(plan, second, naming);
  }
  out << " interfere on " << naming.expression_text(found.fluent) << " at "
      << naming.time_text(x.time);
  return out.str();
}

}  // namespace

std::optional<std::string> interference_fault(Environment& env,
                                              const model::ProblemInstanceImpl& problem,
                                              const TimeTriggeredPlan& plan,
                                              const PlanNaming& naming) {
  const rational separation = plan_epsilon(env.configuration);
  const PlacedHappenings placed(env, problem, plan, separation);
  const auto found = first_interference(placed.placed(), separation);
  if (!found) return std::nullopt;
  return message(placed, *found, naming);
}

}  // namespace dravo

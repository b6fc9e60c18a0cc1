/*
 * Finds the first pair of interfering happenings in a PDDL plan and words it as a fault.
 * PlacedHappenings binds each step's statements to the step's arguments, collects their
 * happenings, places each at the step's start or end time, adds the timed initial literals at
 * their constant times, and stably sorts the lot by time. first_interference scans that list with
 * plan epsilon and reports two indexes into it, which message turns back into step descriptions
 * through the step numbers recorded with each happening.
 */
#include "plan_interference.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "compilers/happening_interference.hpp"
#include "compilers/happenings.hpp"
#include "core/environment.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"

namespace dravo::tool {

namespace {

// The happenings of a plan, their statements bound to the steps' arguments,
// in the order of their times, and the steps they belong to.
class PlacedHappenings {
 public:
  // Steps are added in the plan's order and timed literals after them, and the stable sort keeps
  // that order among happenings at equal times.
  PlacedHappenings(Environment& env, const Problem& problem, const TimeTriggeredPlan& plan)
      : env_(env), ef_(env.expression_factory), simplifier_(env) {
    for (const auto& [time, at_time] : plan.get_steps()) {
      for (const auto& step : at_time) add_step(*step);
    }
    add_timed_literals(problem);
    std::stable_sort(
        placed_.begin(), placed_.end(),
        [](const PlacedHappening& a, const PlacedHappening& b) { return a.time < b.time; });
  }

  const std::vector<PlacedHappening>& placed() const { return placed_; }
  // The step numbered `number`, 1 and up as the plan lists its steps.
  const TimeTriggeredStep& step(std::size_t number) const { return *steps_.at(number - 1); }

 private:
  // Each happening records steps_.size() after the push, 1 for the first step, which step() maps
  // back. Formals are paired with the step's arguments up to the shorter list, and statements are
  // substituted before they are simplified.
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
    // A step without a duration ends where it starts, so its end happenings share its start time.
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

  // Timed literals carry step 0, which describe and message read as no step. Only happenings whose
  // time simplifies to an integer or rational constant are placed.
  void add_timed_literals(const Problem& problem) {
    std::vector<Node*> statements;
    for (Node* statement : problem->expressions) statements.push_back(simplifier_(statement));
    HappeningCollector collector(env_);
    collector.add_timed_effects(statements);
    for (Happening& happening : collector.happenings()) {
      Node* time = happening.time;
      if (ef_.is_integer_constant(time)) {
        placed_.push_back({rational(ef_.get_integer_constant(time)), 0, std::move(happening)});
      } else if (ef_.is_rational_constant(time)) {
        placed_.push_back({ef_.get_rational_constant(time), 0, std::move(happening)});
      }
    }
  }

  Environment& env_;
  model::ExpressionFactory& ef_;
  model::ExpressionSimplifier simplifier_;
  // Pointers into the plan's steps, so the plan must outlive this object.
  std::vector<const TimeTriggeredStep*> steps_;
  std::vector<PlacedHappening> placed_;
};

// "3: (calibrate s0 i0 gs2)", or "the timed initial literal at 5.000".
std::string describe(const PlacedHappenings& plan, const PlacedHappening& at,
                     const PlanTextForm& form) {
  std::ostringstream out;
  // Step 0 is a timed initial literal, which has no action to print.
  if (at.step == 0) {
    out << "the timed initial literal at ";
    write_plan_number(out, at.time, form.numbers);
    return out.str();
  }
  const TimeTriggeredStep& step = plan.step(at.step);
  out << at.step << ": ";
  write_action_call(out, nullptr, *step.action, step.parameters, form);
  return out.str();
}

// "Steps 3: (a x) and 4: (b y) interfere on (p x y) at 5.010", the earlier
// listed first; "The start and end of step 1: (a) interfere on (p) at 0.000"
// for a step of duration 0.
std::string message(Environment& env, const PlacedHappenings& plan, const Interference& found,
                    const PlanTextForm& form) {
  const PlacedHappening& x = plan.placed().at(found.earlier);
  const PlacedHappening& y = plan.placed().at(found.later);
  // Steps come first in step order and a timed literal last: with x at step 4 and y at step 3,
  // step 3 is printed first; with x a literal and y at step 2, step 2 is.
  const bool in_order = x.step != 0 && (y.step == 0 || x.step < y.step);
  const PlacedHappening& first = in_order ? x : y;
  const PlacedHappening& second = in_order ? y : x;
  std::ostringstream out;
  if (x.step == y.step) {
    out << "The start and end of step " << describe(plan, x, form);
  } else {
    // Only one step is named when the second is a timed literal.
    out << (second.step == 0 ? "Step " : "Steps ") << describe(plan, first, form) << " and "
        << describe(plan, second, form);
  }
  out << " interfere on ";
  const Node* on = found.fluent;
  // The fluent reference's n children are its arguments, printed after the fluent's name.
  const std::vector<Node*> arguments(on->children, on->children + on->n);
  write_pddl_term(out, env.expression_factory.get_fluent_from_reference(found.fluent)->name(),
                  arguments, form);
  out << " at ";
  // The time is x's, the earlier of the two in the sorted list.
  write_plan_number(out, x.time, form.numbers);
  return out.str();
}

}  // namespace

// The PlacedHappenings must stay alive until message has resolved the indexes that
// first_interference returns.
std::optional<std::string> interference_fault(Environment& env, const Problem& problem,
                                              const TimeTriggeredPlan& plan,
                                              const PlanNumbers& numbers) {
  if (!problem->from_pddl) return std::nullopt;
  const PlanTextForm form{StepSyntax::pddl, numbers, &problem->pddl_spellings};
  const PlacedHappenings placed(env, problem, plan);
  const auto found =
      first_interference(env.expression_factory, placed.placed(), plan_epsilon(env.configuration));
  if (!found) return std::nullopt;
  return message(env, placed, *found, form);
}

}  // namespace dravo::tool

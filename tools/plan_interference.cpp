#include "plan_interference.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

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

// One happening of the plan, its statements bound to the step's arguments.
struct Snap {
  rational time;
  std::size_t step;  // 1 and up as the plan lists its steps; 0 for a timed initial literal
  const TimeTriggeredStep* line;  // null for a timed initial literal
  Happening happening;
};

class SnapCollector {
 public:
  SnapCollector(Environment& env, const Problem& problem)
      : env_(env), ef_(env.expression_factory), simplifier_(env), problem_(problem) {}

  std::vector<Snap> operator()(const TimeTriggeredPlan& plan) {
    std::vector<Snap> snaps;
    std::size_t number = 0;
    for (const auto& [time, at_time] : plan.get_steps()) {
      for (const auto& step : at_time) add_step(snaps, *step, ++number);
    }
    add_timed_literals(snaps);
    std::stable_sort(snaps.begin(), snaps.end(),
                     [](const Snap& a, const Snap& b) { return a.time < b.time; });
    return snaps;
  }

 private:
  void add_step(std::vector<Snap>& snaps, const TimeTriggeredStep& step, std::size_t number) {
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
        snaps.push_back({step.start_time, number, &step, std::move(happening)});
      } else if (ef_.is_end_anchor(happening.time)) {
        snaps.push_back({end, number, &step, std::move(happening)});
      }
    }
  }

  void add_timed_literals(std::vector<Snap>& snaps) {
    std::vector<Node*> statements;
    for (Node* statement : problem_->expressions) statements.push_back(simplifier_(statement));
    HappeningCollector collector(env_);
    collector.add_timed_effects(statements);
    for (Happening& happening : collector.happenings()) {
      Node* time = happening.time;
      if (ef_.is_integer_constant(time)) {
        snaps.push_back(
            {rational(ef_.get_integer_constant(time)), 0, nullptr, std::move(happening)});
      } else if (ef_.is_rational_constant(time)) {
        snaps.push_back({ef_.get_rational_constant(time), 0, nullptr, std::move(happening)});
      }
    }
  }

  Environment& env_;
  model::ExpressionFactory& ef_;
  model::ExpressionSimplifier simplifier_;
  const Problem& problem_;
};

// The ground fluent two happenings both touch so that they interfere, if any.
const Contact* shared_fluent(const std::vector<Contact>& contacts) {
  for (const Contact& contact : contacts) {
    if (contact.first_arguments == contact.second_arguments) return &contact;
  }
  return nullptr;
}

std::string describe(const Snap& snap, const PlanTextForm& form) {
  std::ostringstream out;
  if (snap.line == nullptr) {
    out << "the timed initial literal at ";
    write_plan_number(out, snap.time, form.numbers);
    return out.str();
  }
  out << snap.step << ": ";
  write_action_call(out, nullptr, *snap.line->action, snap.line->parameters, form);
  return out.str();
}

// "Steps 3: (a x) and 4: (b y) interfere on (p x y) at 5.010", the earlier
// listed first.
std::string message(const Snap& x, const Snap& y, const Contact& on, const PlanTextForm& form) {
  const bool in_order = x.line != nullptr && (y.line == nullptr || x.step < y.step);
  const Snap& first = in_order ? x : y;
  const Snap& second = in_order ? y : x;
  std::ostringstream out;
  out << (second.line == nullptr ? "Step " : "Steps ") << describe(first, form) << " and "
      << describe(second, form) << " interfere on ";
  write_pddl_term(out, on.fluent->name(), on.first_arguments, form);
  out << " at ";
  write_plan_number(out, std::min(x.time, y.time), form.numbers);
  return out.str();
}

}  // namespace

std::optional<std::string> interference_fault(Environment& env, const Problem& problem,
                                              const TimeTriggeredPlan& plan,
                                              const PlanNumbers& numbers) {
  if (!problem->from_pddl) return std::nullopt;
  const rational epsilon = plan_epsilon(env.configuration);
  const PlanTextForm form{StepSyntax::pddl, numbers, &problem->pddl_spellings};
  const std::vector<Snap> snaps = SnapCollector(env, problem)(plan);
  std::size_t group_start = 0;
  for (std::size_t i = 0; i < snaps.size(); ++i) {
    if (i > 0 && snaps[i].time - snaps[i - 1].time >= epsilon) group_start = i;
    for (std::size_t j = group_start; j < i; ++j) {
      // A step's own start and end, or two timed literals, never interfere.
      if (snaps[i].step == snaps[j].step) continue;
      const auto contacts =
          contacts_between(env.expression_factory, snaps[j].happening, snaps[i].happening);
      if (const Contact* on = shared_fluent(contacts))
        return message(snaps[j], snaps[i], *on, form);
    }
  }
  return std::nullopt;
}

}  // namespace dravo::tool

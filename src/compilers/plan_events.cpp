#include "compilers/plan_events.hpp"

#include <sstream>
#include <string>

#include "compilers/dur_simplifier.hpp"
#include "compilers/effect.hpp"
#include "compilers/simulated_effect_call.hpp"
#include "compilers/start_assignment.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/false_atom_statements.hpp"
#include "model/fluent.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

using model::ExpressionFactory;

// A time that folded to a number; anything else fails with the factory's
// "An integer constant was expected".
rational time_value(ExpressionFactory& f, Node* time) {
  if (f.is_rational_constant(time)) return f.get_rational_constant(time);
  return rational(f.get_integer_constant(time));
}

// What a statement of the problem other than a plain start value sets, and
// when; or, for a statement that sets nothing, the condition it is.
struct TimedValue {
  Node* time = nullptr;
  Node* fluent = nullptr;  // null for a condition
  Node* value = nullptr;
  Node* condition = nullptr;
};

TimedValue timed_value(Environment& env, Node* statement,
                       const model::ExpressionSubstituter& at_start,
                       const model::ExpressionSimplifier& simplify) {
  // A timed literal, most of such a problem, is read as it stands: its
  // target is the reference get_effect's fluent and arguments make again.
  if (const auto [time, assignment] = plain_timed_assignment(env, statement); assignment)
    return {time, assignment->children[0], assignment->children[1]};
  ExpressionFactory& f = env.expression_factory;
  Node* w = simplify(at_start(statement));
  const auto effect = get_effect(f, w, nullptr);
  if (!effect) return {.condition = w};
  return {effect->time, f.make_fluent_reference(effect->fluent, effect->args), effect->value};
}

void raise_latest(rational& latest, const rational& time) {
  if (time > latest) latest = time;
}

// The condition event of a simplified temporal expression whose times are
// numbers: a point, an interval or a contains window.
Event condition_event(ExpressionFactory& f, Node* timed, unsigned long digits) {
  Node* qualifier = timed->children[0];
  Node* body = timed->children[1];
  bool is_contains = false;
  if (f.is_contains(qualifier)) {
    if (qualifier->n > 1 && qualifier->children[1] != nullptr) {
      throw InternalError("Unsupported contains with duration");
    }
    qualifier = qualifier->children[0];
    is_contains = true;
  }
  if (f.is_point_interval(qualifier)) {
    const rational t = round(time_value(f, qualifier->children[0]), digits);
    return Event(t, t, body, nullptr, nullptr, true, true, false, is_contains);
  }
  const bool start_included =
      f.is_closed_interval(qualifier) || f.is_right_open_interval(qualifier);
  const bool end_included = f.is_closed_interval(qualifier) || f.is_left_open_interval(qualifier);
  return Event(round(time_value(f, qualifier->children[0]), digits),
               round(time_value(f, qualifier->children[1]), digits), body, nullptr, nullptr,
               start_included, end_included, false, is_contains);
}

Event point_condition(const rational& t, Node* condition) {
  return Event(t, t, condition, nullptr, nullptr, true, true, false);
}

class StepEvents {
 public:
  StepEvents(Environment& env, unsigned long digits, std::vector<Event>& events,
             const PlanNaming& naming)
      : env(env),
        f(env.expression_factory),
        digits(digits),
        events(events),
        naming(naming),
        bounds_duration(env, DURATION_ANCHOR) {}

  // `written`: the step as the caller's plan gives it, which the texts of
  // broken statements name.
  void add(const rational& key, const TimeTriggeredStep& step, const TimeTriggeredStep& written) {
    const model::ActionImpl& action = *step.action;
    const auto& parameters = action.parameters();
    if (step.parameters.size() < parameters.size()) {
      throw InvalidParameterError("The step of ")
          << action.name() << " at time " << key << " has " << step.parameters.size()
          << " parameter values for " << parameters.size() << " parameters";
    }
    const rational start = round(key, digits);
    const rational end = start + step.duration;
    raise_latest(latest, end);

    DurSimplifier::Values values{
        {f.make_start_anchor(), f.make_rational_constant(start)},
        {f.make_duration_anchor(), f.make_rational_constant(step.duration)},
        {f.make_end_anchor(), f.make_rational_constant(end)}};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      values[f.make_parameter_reference(parameters[i])] = step.parameters[i];
    }
    const DurSimplifier simplify(env, values);
    const std::size_t first = events.size();
    const auto named = step_name(written);
    for (Node* statement : action.expressions) {
      add_statement(simplify, statement, start, written, *named);
    }
    for (const auto& effect : action.simulated_effects()) {
      add_simulated_effect(simplify, effect, step.parameters);
    }
    for (std::size_t i = first; i < events.size(); ++i) events[i].step = named;
  }

  const rational& latest_time() const { return latest; }

 private:
  std::shared_ptr<const std::string> step_name(const TimeTriggeredStep& written) const {
    return std::make_shared<const std::string>("The step " + naming.step_text(written));
  }

  void add_statement(const DurSimplifier& simplify, Node* statement, const rational& start,
                     const TimeTriggeredStep& written, const std::string& named) {
    if (const auto effect = get_effect(f, statement, nullptr)) {
      std::vector<Node*> args;
      for (Node* arg : effect->args) args.push_back(simplify(arg));
      Node* fluent = f.make_fluent_reference(effect->fluent, args);
      const rational t = round(time_value(f, simplify(effect->time)), digits);
      events.emplace_back(t, t, simplify(effect->value), fluent, nullptr, true, true, true);
      events.back().statement = statement;
      raise_latest(latest, t);
      return;
    }
    Node* walked = simplify(statement);
    if (!f.is_temporal_expression(walked)) {
      events.push_back(point_condition(start, walked));
    } else {
      events.push_back(condition_event(f, walked, digits));
      raise_latest(latest, events.back().end);
    }
    events.back().statement = statement;
    // A duration bound that reads fluents folds no further before the
    // simulation; whatever it folds to, its text would hide the step.
    if (events.back().expression == f.make_boolean_constant(false) || bounds_duration(statement))
      events.back().cause = broken(statement, written, named);
  }

  // Why a statement of the step fails: it folded to false, or it bounds the
  // duration and the simulation found it false.
  std::shared_ptr<const std::string> broken(Node* statement, const TimeTriggeredStep& written,
                                            const std::string& named) const {
    std::ostringstream text;
    text << named;
    if (!bounds_duration(statement)) {
      text << " breaks its condition ";
      naming.write_expression(text, statement);
    } else {
      text << (written.has_duration ? "" : " has no duration, which")
           << " breaks its duration bound ";
      write_duration_bound(text, statement, *written.action);
    }
    return std::make_shared<const std::string>(text.str());
  }

  // The bound as the caller's action states it: the statement itself, else
  // every duration statement of the caller's action (a compiler rewrote the
  // bound). An uncertain duration is planned for as its upper bound, which
  // a step within the interval can still break, so that bound is named too.
  void write_duration_bound(std::ostream& out, Node* statement,
                            const model::ActionImpl& written) const {
    if (written.expressions.count(statement) != 0) {
      naming.write_expression(out, statement);
      return;
    }
    const char* separator = "";
    for (Node* stated : written.expressions) {
      if (!bounds_duration(stated)) continue;
      out << separator;
      naming.write_expression(out, stated);
      separator = " and ";
    }
    if (written.is_temporally_uncertain(true)) {
      out << ", planned for as ";
      naming.write_expression(out, statement);
    }
  }

  void add_simulated_effect(const DurSimplifier& simplify,
                            const std::shared_ptr<model::SimulatedEffectImpl>& effect,
                            const std::vector<Node*>& step_values) {
    rational t = time_value(f, simplify(effect->timing->children[0]));
    raise_latest(latest, t);
    t = round(t, digits);
    std::vector<Node*> fluents;
    for (Node* fluent : effect->fluents) fluents.push_back(simplify(fluent));
    auto instantiated = std::make_shared<model::SimulatedEffectImpl>(model::SimulatedEffectImpl{
        effect->timing, std::move(fluents), model::GroundSimulatedEffect(effect, step_values)});
    events.emplace_back(t, t, nullptr, nullptr, std::move(instantiated), true, true, true);
  }

  Environment& env;
  ExpressionFactory& f;
  unsigned long digits;
  std::vector<Event>& events;
  const PlanNaming& naming;
  rational latest = 0;
  model::CheckContainsWalker bounds_duration;
};

std::vector<const TimeTriggeredStep*> steps_in_order(const TimeTriggeredPlan& plan) {
  std::vector<const TimeTriggeredStep*> steps;
  for (const auto& [key, at_key] : plan.get_steps()) {
    for (const auto& step : at_key) steps.push_back(step.get());
  }
  return steps;
}

}  // namespace

rational step_events(Environment& env, const TimeTriggeredPlan& plan, unsigned long digits,
                     std::vector<Event>& events, const TimeTriggeredPlan* as_written,
                     const PlanNaming& naming) {
  StepEvents steps(env, digits, events, naming);
  std::vector<const TimeTriggeredStep*> written = steps_in_order(as_written ? *as_written : plan);
  if (written.size() != plan.size()) written = steps_in_order(plan);
  std::size_t next = 0;
  for (const auto& [key, at_key] : plan.get_steps()) {
    for (const auto& step : at_key) steps.add(key, *step, *written[next++]);
  }
  return steps.latest_time();
}

namespace {

// With `list_unmade` false, the closed world's unmade statements are left
// out of `initial_values` (see fill_listed_initial_state).
template <typename Values>
void fill_values_and_events(const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                            rational latest, unsigned long digits, Values& initial_values,
                            std::vector<Event>& events, bool from_pddl, bool list_unmade = true) {
  Environment& env = problem->environment();
  ExpressionFactory& f = env.expression_factory;
  model::ExpressionSubstituter::NodeMap anchors{
      {f.make_start_anchor(), f.make_rational_constant(0)}};
  const model::ExpressionSubstituter at_start(env, anchors, {});
  const model::ExpressionSimplifier simplify(env);

  const model::FalseAtomStatements* unmade = problem->expressions.unmade();
  const std::size_t made = problem->expressions.size() - (unmade ? unmade->size() : 0);
  // Assignments first: their times decide where the problem ends.
  // A made statement gives at most one event: room for all of them at once
  // spares copying thousands of timed literals' events as the list grows.
  events.reserve(events.size() + made);
  // So are most statements initial values: the table is not rehashed as it fills.
  initial_values.reserve(initial_values.size() +
                         (list_unmade ? problem->expressions.size() : made));
  // The value the full table ends with for `fluent`, which `statement` sets
  // to `value`: an unmade statement that comes later, left out, sets it false.
  auto last_word = [&](Node* statement, Node* fluent, Node* value) {
    if (list_unmade || unmade == nullptr) return value;
    const std::size_t k = unmade->index_of_atom(fluent);
    return k < unmade->size() && unmade->statement_id(k) > statement->id ? unmade->false_value()
                                                                         : value;
  };
  std::vector<Node*> conditions;
  PlainStartAssignments start_assignment(env);
  problem->expressions.for_each_in_order(
      [&](Node* statement) {
        if (Node* assignment = start_assignment(statement)) {
          Node* fluent = assignment->children[0];
          initial_values[fluent] = last_word(statement, fluent, assignment->children[1]);
          return;
        }
        const auto assigned = timed_value(env, statement, at_start, simplify);
        if (!assigned.fluent) {
          conditions.push_back(assigned.condition);
          return;
        }
        if (f.is_zero(assigned.time) &&
            sets_initial_value(f, assigned.time, assigned.value, from_pddl)) {
          initial_values[assigned.fluent] = last_word(statement, assigned.fluent, assigned.value);
          return;
        }
        if (!f.is_rational_constant(assigned.time) && !f.is_integer_constant(assigned.time)) {
          throw InvalidParameterError("Unsupported timing for expression: ")
              << print_expression(statement);
        }
        const rational t = round(time_value(f, assigned.time), digits);
        raise_latest(latest, t);
        events.emplace_back(t, t, assigned.value, assigned.fluent, nullptr, true, true, true);
      },
      [&](std::size_t k) {
        // The closed world's statements are plain ones at the start, left unmade.
        if (list_unmade) initial_values[unmade->atom(k)] = unmade->false_value();
      });

  anchors[f.make_end_anchor()] = f.make_rational_constant(latest + 1);
  const model::ExpressionSubstituter anchored(env, anchors, {});
  for (Node* w : conditions) {
    Node* x = simplify(anchored(w));
    events.push_back(f.is_temporal_expression(x) ? condition_event(f, x, digits)
                                                 : point_condition(0, x));
  }
}

}  // namespace

void fill_initial_state(const std::shared_ptr<model::ProblemInstanceImpl>& problem, rational latest,
                        unsigned long digits, FluentValues& initial_values,
                        std::vector<Event>& events, bool from_pddl) {
  fill_values_and_events(problem, std::move(latest), digits, initial_values, events, from_pddl);
}

void fill_initial_state(const std::shared_ptr<model::ProblemInstanceImpl>& problem, rational latest,
                        unsigned long digits, FluentTable& initial_values,
                        std::vector<Event>& events, bool from_pddl) {
  fill_values_and_events(problem, std::move(latest), digits, initial_values, events, from_pddl);
}

const model::FalseAtomStatements* fill_listed_initial_state(
    const std::shared_ptr<model::ProblemInstanceImpl>& problem, rational latest,
    unsigned long digits, FluentTable& listed_values, std::vector<Event>& events, bool from_pddl) {
  fill_values_and_events(problem, std::move(latest), digits, listed_values, events, from_pddl,
                         /*list_unmade=*/false);
  return problem->expressions.unmade();
}

Node* listed_value(const FluentTable& table, const model::FalseAtomStatements* unlisted,
                   Node* fluent) {
  if (Node* const* value = table.find(fluent)) return *value;
  if (unlisted != nullptr && unlisted->index_of_atom(fluent) < unlisted->size()) {
    return unlisted->false_value();
  }
  return nullptr;
}

}  // namespace dravo

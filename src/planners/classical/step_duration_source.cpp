/*
 * Decides where a ground action's step duration comes from, and refuses before the search any
 * compiled action that has none. find_duration_source makes two passes over the action's
 * statements. In the first, the first duration assignment or equality is simplified, and it fixes
 * the duration if it folds to a number constant. Otherwise the second pass keeps the first
 * assignment, to be evaluated for each step. refuse_actions_without_duration throws on the first
 * action that cannot be used. To name that action as the caller wrote it, a one-step plan is
 * mapped back through the transformers, and for PDDL input the action and any equated value are
 * written in PDDL syntax.
 */
#include "planners/classical/step_duration_source.hpp"

#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "plans/step_text.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::didoror {

// Only rational and integer constants give a number; an expression that would still evaluate to
// one gives nothing, which is why find_duration_source simplifies before asking.
std::optional<rational> number_of(model::ExpressionFactory& f, Node* value) {
  if (f.is_rational_constant(value)) return f.get_rational_constant(value);
  if (f.is_integer_constant(value)) return rational(f.get_integer_constant(value));
  return std::nullopt;
}

namespace {

// How the caller's problem names actions and functions: a problem read from
// PDDL as its files spell them, "(drive-truck Truck-1)"; others in the
// library's syntax.
PlanTextForm caller_form(const model::ProblemInstanceImpl& compiled,
                         const std::vector<model::TransformerPtr>& transformers) {
  // With no transformers the compiled problem is the caller's own; otherwise the first
  // transformer's input is the problem the caller gave.
  const model::ProblemInstanceImpl& caller =
      transformers.empty() ? compiled : *transformers.front()->input_problem();
  PlanTextForm form;
  // A problem not read from PDDL keeps the default form, the library's syntax.
  if (!caller.from_pddl) return form;
  form.syntax = StepSyntax::pddl;
  form.spellings = &caller.pddl_spellings;
  return form;
}

// A duration's value in the form's syntax: in PDDL's, a function's value as
// "(fuel Truck-1)" and arithmetic on such values in prefix form.
void write_value(std::ostream& out, model::ExpressionFactory& f, Node* value,
                 const PlanTextForm& form) {
  const char* operation = f.is_plus(value)    ? "+"
                          : f.is_minus(value) ? "-"
                          : f.is_times(value) ? "*"
                          : f.is_div(value)   ? "/"
                                              : nullptr;
  if (form.syntax != StepSyntax::pddl) {
    out << print_expression(value);
  } else if (f.is_fluent_reference(value)) {
    write_pddl_term(out, f.get_fluent_from_reference(value)->name(),
                    {value->children, value->children + value->n}, form);
  } else if (f.is_rational_constant(value) &&
             f.get_rational_constant(value).denominator() == integer(1)) {
    // A whole rational such as 5/1 is written "5"; other rationals reach the last branch and
    // print_expression.
    out << f.get_rational_constant(value).numerator();  // as PDDL writes whole numbers
  } else if (operation != nullptr) {
    // Arithmetic goes in prefix form, each operand written by recursion: the sum of a fuel
    // function and 2 gives "(+ (fuel Truck-1) 2)".
    out << '(' << operation;
    for (std::uint64_t i = 0; i < value->n; ++i) {
      out << ' ';
      write_value(out, f, value->children[i], form);
    }
    out << ')';
  } else {
    out << print_expression(value);
  }
}

// The compiled ground action as the caller's problem names it: the call of
// a one-step plan mapped back through the compilers. The compiled name when
// the step does not survive the mapping.
std::string caller_call(Environment& env, const std::shared_ptr<model::ActionImpl>& action,
                        const std::vector<model::TransformerPtr>& transformers,
                        const PlanTextForm& form) {
  // The step is placed at time 0 with no parameters; the transformers are then undone from last to
  // first, so each map_back gets a plan in its own output's terms.
  auto one_step = std::make_shared<TimeTriggeredPlan>(env);
  one_step->add_step(std::make_shared<TimeTriggeredStep>(rational(0), action, std::vector<Node*>{},
                                                         nullptr, nullptr));
  std::shared_ptr<Plan> mapped = one_step;
  for (auto t = transformers.rbegin(); t != transformers.rend(); ++t)
    mapped = (*t)->map_back(mapped);
  std::ostringstream call;
  const auto* back = dynamic_cast<const TimeTriggeredPlan*>(mapped.get());
  // If the mapped plan is not time-triggered or lost its step, the compiled action is written
  // without the caller's form.
  if (back == nullptr || back->get_steps().empty()) {
    write_action_call(call, nullptr, *action, {});
    return call.str();
  }
  // The first step stored under the first time of the mapped plan.
  const TimeTriggeredStep& step = *back->get_steps().begin()->second.front();
  write_action_call(call, step.instance.get(), *step.action, step.parameters, form);
  return call.str();
}

}  // namespace

DurationSource find_duration_source(Environment& env, const model::ActionImpl& action) {
  auto& f = env.expression_factory;
  DurationSource source;
  for (Node* statement : action.expressions) {
    if ((f.is_assign(statement) || f.is_equals(statement)) &&
        f.is_duration_anchor(statement->children[0])) {
      // Simplifying first lets a constant expression such as 2 + 3 count as the fixed duration 5.
      Node* value = model::ExpressionSimplifier(env)(statement->children[1]);
      source.fixed = number_of(f, value);
      // An equality that folds to no number is kept only for the error message, and it does not
      // make the action usable.
      if (!source.fixed && f.is_equals(statement)) source.equated = value;
      // Only the first duration statement decides whether the duration is fixed.
      break;
    }
  }
  if (source.fixed) return source;
  // This pass looks at assignments only, so an action whose first duration statement is a
  // non-number equality is still usable if it assigns the duration anywhere. The assigned value is
  // kept unsimplified.
  for (Node* statement : action.expressions) {
    if (f.is_assign(statement) && f.is_duration_anchor(statement->children[0])) {
      source.assigned = statement->children[1];
      break;
    }
  }
  return source;
}

void refuse_actions_without_duration(Environment& env, const model::ProblemInstanceImpl& compiled,
                                     const std::vector<model::TransformerPtr>& transformers) {
  // Throws on the first unusable action in the map's order; the caller's form and call text are
  // built only then.
  for (const auto& [name, action] : compiled.actions) {
    const DurationSource source = find_duration_source(env, *action);
    if (source.usable()) continue;
    const PlanTextForm form = caller_form(compiled, transformers);
    const std::string call = caller_call(env, action, transformers, form);
    if (source.equated) {
      std::ostringstream value;
      write_value(value, env.expression_factory, source.equated, form);
      throw InternalError(kNoDuration)
          << "\nThe duration of " << call << " is given by a function, " << value.str()
          << ": this planner does not take a duration given by a function.";
    }
    // Reached only when the action has no duration assignment or equality at all.
    throw InternalError(kNoDuration) << "\nThe action " << call << " does not fix its duration.";
  }
}

}  // namespace dravo::didoror

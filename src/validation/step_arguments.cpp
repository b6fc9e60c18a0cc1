/*
 * Checks a plan's steps before any simulation. mistyped_argument walks the steps in time order and
 * tests each argument against its parameter's type with fits. never_applicable_step asks the
 * grounder whether each step has a ground action. Each function returns the text for the first
 * offending step, or nothing.
 */
#include "validation/step_arguments.hpp"

#include "compilers/grounder.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/type_acceptance.hpp"
#include "model/user_type.hpp"
#include "plans/plan_naming.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

using model::ExpressionFactory;
using model::TypeBase;

// Both bounds are inclusive, and a missing bound sets no limit. For example, with bounds [0, 10],
// 10 fits and 11 does not.
template <typename Number>
bool within_bounds(const model::NumericTypeBase<Number>& type, const rational& value) {
  return (!type.has_lower_bound() || !(value < rational(type.lower_bound()))) &&
         (!type.has_upper_bound() || !(rational(type.upper_bound()) < value));
}

bool fits(const ExpressionFactory& f, const std::shared_ptr<TypeBase>& type, Node* value) {
  switch (type->kind()) {
    case TypeBase::USER_DEFINED:
      // A user-type argument must be an object whose type the parameter's type accepts.
      return f.is_instance_reference(value) &&
             model::accepts_value_of(type, f.get_instance_from_reference(value)->type());
    case TypeBase::BOOLEAN:
      return f.is_boolean_constant(value);
    case TypeBase::INTEGER:
      return f.is_integer_constant(value) &&
             within_bounds(static_cast<const model::IntegerTypeBase&>(*type),
                           rational(f.get_integer_constant(value)));
    case TypeBase::RATIONAL:
      // An integer constant is accepted for a rational parameter and is checked against its bounds
      // as a rational.
      if (f.is_integer_constant(value)) {
        return within_bounds(static_cast<const model::RationalTypeBase&>(*type),
                             rational(f.get_integer_constant(value)));
      }
      return f.is_rational_constant(value) &&
             within_bounds(static_cast<const model::RationalTypeBase&>(*type),
                           f.get_rational_constant(value));
    default:
      // Any other kind of type accepts every value here.
      return true;  // sets and the like are checked where they are used
  }
}

}  // namespace

std::optional<std::string> mistyped_argument(Environment& env, const TimeTriggeredPlan& plan,
                                             const PlanNaming& naming) {
  const ExpressionFactory& f = env.expression_factory;
  for (const auto& [time, at_time] : plan.get_steps()) {
    for (const auto& step : at_time) {
      const auto& parameters = step->action->parameters();
      // The walk stops at the shorter of the two lists, so a count mismatch is not reported here.
      for (std::size_t i = 0; i < parameters.size() && i < step->parameters.size(); ++i) {
        const auto type = parameters[i]->type();
        if (fits(f, type, step->parameters[i])) continue;
        return "Argument " + naming.expression_text(step->parameters[i]) + " of the step " +
               naming.step_text(*step) + " is not of type " +
               naming.spelled(type->reference_name());
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> never_applicable_step(const model::Grounder& grounder,
                                                 const TimeTriggeredPlan& plan,
                                                 const PlanNaming& naming) {
  for (const auto& [time, at_time] : plan.get_steps()) {
    for (const auto& step : at_time) {
      // A step is refused only when the grounder has no ground action for its action and exact
      // arguments.
      if (grounder.has_ground_action(step->action, step->parameters)) continue;
      return "The step " + naming.step_text(*step) + " can never be applied";
    }
  }
  return std::nullopt;
}

}  // namespace dravo

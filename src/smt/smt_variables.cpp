// The variable makers of the SMT planner: every variable, code and side
// constraint is built once per key and cached for the planner's life.

#include <sstream>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/type_acceptance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/to_smt_walker.hpp"

namespace dravo {

using model::ExpressionFactory;
using model::TypeBase;

namespace {

// "<prefix><name>_<arg>_..._<arg>", arguments in the printed expression syntax.
std::string name_with_arguments(const std::string& prefix, const std::string& name,
                                const std::vector<Node*>& arguments) {
  // Builds the name by streaming, for example prefix "fluent_", name "at" and two arguments that
  // print as r1 and l2 give "fluent_at_r1_l2".
  std::ostringstream out;
  out << prefix << name;
  for (Node* argument : arguments) out << "_" << print_expression(argument);
  return out.str();
}

}  // namespace

// Returns a fresh factory variable, adding "#1", "#2" and so on to the name until the factory has
// no variable of that name; for example, if "t_3" and "t_3#1" exist, the new variable is "t_3#2".
Node* SmtPlanner::new_variable(const std::string& name, smt::SmtType* type) {
  if (!smt_factory.has_variable(name)) return smt_factory.make_variable(name, type);
  for (std::uint64_t n = 1;; ++n) {
    std::string unique = name + "#" + std::to_string(n);
    if (!smt_factory.has_variable(unique)) return smt_factory.make_variable(unique, type);
  }
}

// User-defined objects are held in real-sorted terms; smt_type_constraints limits such a term to
// the object codes of its type.
smt::SmtType* SmtPlanner::smt_type(const std::shared_ptr<TypeBase>& type) {
  switch (type->kind()) {
    case TypeBase::BOOLEAN:
      return smt_factory.boolean_type();
    case TypeBase::INTEGER:
      return smt_factory.integer_type();
    case TypeBase::RATIONAL:
    case TypeBase::USER_DEFINED:
      return smt_factory.real_type();
    default:
      // Any other kind of type has no SMT sort here, and making a variable of it fails.
      throw InternalError("Unsupported Type: ") << type;
  }
}

namespace {

// Gives term >= lower, term <= upper, their conjunction, or null when the type has neither bound;
// for example, an integer type bounded by 0 and 5 gives (term >= 0) and (term <= 5).
template <typename Number>
Node* bounds_constraint(smt::SmtFactory& factory, Node* term,
                        const model::NumericTypeBase<Number>& type) {
  Node* lower =
      type.has_lower_bound()
          ? factory.make_ge(term, factory.make_rational_constant(rational(type.lower_bound())))
          : nullptr;
  Node* upper =
      type.has_upper_bound()
          ? factory.make_le(term, factory.make_rational_constant(rational(type.upper_bound())))
          : nullptr;
  if (lower != nullptr && upper != nullptr) return factory.make_and(lower, upper);
  return lower != nullptr ? lower : upper;
}

}  // namespace

// Null means the type needs no side constraint (booleans and unbounded numbers), and callers must
// check for it.
Node* SmtPlanner::smt_type_constraints(Node* term, const std::shared_ptr<TypeBase>& type) {
  switch (type->kind()) {
    case TypeBase::BOOLEAN:
      return nullptr;
    case TypeBase::INTEGER:
      return bounds_constraint(smt_factory, term,
                               static_cast<const model::IntegerTypeBase&>(*type));
    case TypeBase::RATIONAL:
      return bounds_constraint(smt_factory, term,
                               static_cast<const model::RationalTypeBase&>(*type));
    case TypeBase::USER_DEFINED: {
      // Exactly the objects the ground tuples and the type checker accept.
      std::vector<Node*> codes;
      // One equality per object of the type; instance() throws for any object without a code, so
      // codes must exist before the first term of a user-defined type is made.
      for (const auto& object : model::objects_of_type(problem()->instances_by_name, type))
        codes.push_back(smt_factory.make_equals(term, instance(object)));
      return smt_factory.make_or(codes);
    }
    default:
      throw InternalError("Unsupported Type: ") << type;
  }
}

// Constraints are only queued here; encode asserts every queued one after everything else, so a
// variable made during translation still gets its constraint into that encoding.
void SmtPlanner::add_side_constraint(Node* term, const std::shared_ptr<TypeBase>& type) {
  if (Node* constraint = smt_type_constraints(term, type)) type_constraints.push_back(constraint);
}

// Looks up the code given to an object; a missing code is an internal error, not a new variable.
Node* SmtPlanner::instance(const std::shared_ptr<model::InstanceImpl>& object) {
  auto it = instance_codes.find(object);
  if (it == instance_codes.end())
    throw InternalError("Found an instance '")
        << object->name() << "' that has not been translated";
  return it->second;
}

// Step 0 is the constant 0, so the initial state always sits at time 0; later steps get one real
// variable each, which encode orders with t(i) < t(i + 1).
Node* SmtPlanner::t(Step step) {
  auto it = t_variables.find(step);
  if (it != t_variables.end()) return it->second;
  Node* time = step == 0 ? smt_factory.make_rational_constant(0)
                         : new_variable("t_" + std::to_string(step), smt_factory.real_type());
  t_variables.emplace(step, time);
  return time;
}

// One boolean per action and step, keyed by the action's address, so each call with the same pair
// returns the same node.
Node* SmtPlanner::action(const ActionPtr& action, Step step) {
  ActionStep key{action.get(), step};
  auto it = action_variables.find(key);
  if (it != action_variables.end()) return it->second;
  Node* variable = new_variable("action_" + action->name() + "_" + std::to_string(step),
                                smt_factory.boolean_type());
  action_variables.emplace(key, variable);
  return variable;
}

// Scans the action's statements for the first assignment or equality to the duration anchor and
// simplifies its value; an integer or rational constant becomes a rational SMT constant. The scan
// stops at that first statement even if its value is not constant, leaving null, and null is
// cached too, so the scan runs once per action.
Node* SmtPlanner::fixed_duration(const ActionPtr& action) {
  auto it = fixed_durations.find(action.get());
  if (it != fixed_durations.end()) return it->second;
  ExpressionFactory& ef = environment().expression_factory;
  Node* fixed = nullptr;
  for (Node* statement : action->expressions) {
    if ((ef.is_assign(statement) || ef.is_equals(statement)) &&
        ef.is_duration_anchor(statement->children[0])) {
      model::ExpressionSimplifier simplifier(environment());
      Node* value = simplifier(statement->children[1]);
      if (ef.is_rational_constant(value))
        fixed = smt_factory.make_rational_constant(ef.get_rational_constant(value));
      else if (ef.is_integer_constant(value))
        fixed = smt_factory.make_rational_constant(rational(ef.get_integer_constant(value)));
      break;
    }
  }
  fixed_durations.emplace(action.get(), fixed);
  return fixed;
}

// True when the duration is unknown or the constant 0; nonempty uses a false answer to drop the
// check that an action's over-all interval has positive length.
bool SmtPlanner::may_last_zero(const ActionPtr& action) {
  Node* fixed = fixed_duration(action);
  return fixed == nullptr || smt_factory.get_rational_constant(fixed) == rational(0);
}

// An action with a constant duration shares that one constant at every step; otherwise each step
// gets its own real variable with a queued constraint that it is at least 0.
Node* SmtPlanner::dur(const ActionPtr& action, Step step) {
  ActionStep key{action.get(), step};
  auto it = dur_variables.find(key);
  if (it != dur_variables.end()) return it->second;
  Node* duration = fixed_duration(action);
  if (duration == nullptr) {
    duration =
        new_variable("dur_" + action->name() + "_" + std::to_string(step), smt_factory.real_type());
    // A free duration is still a duration: never negative.
    type_constraints.push_back(
        smt_factory.make_ge(duration, smt_factory.make_rational_constant(0)));
  }
  dur_variables.emplace(key, duration);
  return duration;
}

// Variable of a fluent's value in state step, made with its type's sort and side constraint.
Node* SmtPlanner::fluent(const FluentPtr& fluent, Step step) {
  FluentStep key{fluent.get(), step};
  auto it = fluent_variables.find(key);
  if (it != fluent_variables.end()) return it->second;
  auto type = fluent->type();
  Node* variable =
      new_variable("fluent_" + fluent->name() + "_" + std::to_string(step), smt_type(type));
  add_side_constraint(variable, type);
  fluent_variables.emplace(key, variable);
  return variable;
}

// The key holds the argument nodes themselves, and the name adds the step, for example
// "fluent_at_r1_l2_3".
Node* SmtPlanner::fluent_function(const FluentPtr& fluent, const std::vector<Node*>& arguments,
                                  Step step) {
  FluentTupleStep key{fluent.get(), arguments, step};
  auto it = fluent_function_variables.find(key);
  if (it != fluent_function_variables.end()) return it->second;
  std::string name =
      name_with_arguments("fluent_", fluent->name(), arguments) + "_" + std::to_string(step);
  DRAVO_LOG(LogLevel::DEBUG) << "Created: " << name;
  auto type = fluent->type();
  Node* variable = new_variable(name, smt_type(type));
  add_side_constraint(variable, type);
  fluent_function_variables.emplace(std::move(key), variable);
  return variable;
}

// One boolean per fluent with no step: abstract_step_excuse adds it as a reason a condition may
// fail to hold in the last concrete state.
Node* SmtPlanner::mod_fluent(const FluentPtr& fluent) {
  auto it = mod_fluent_variables.find(fluent.get());
  if (it != mod_fluent_variables.end()) return it->second;
  std::string name = "mod_fluent_" + fluent->name();
  DRAVO_LOG(LogLevel::DEBUG) << "Created: " << name;
  Node* variable = new_variable(name, smt_factory.boolean_type());
  mod_fluent_variables.emplace(fluent.get(), variable);
  return variable;
}

// As mod_fluent, but one boolean for each argument tuple of a fluent with arguments.
Node* SmtPlanner::mod_fluent_function(const FluentPtr& fluent,
                                      const std::vector<Node*>& arguments) {
  FluentTuple key{fluent.get(), arguments};
  auto it = mod_fluent_function_variables.find(key);
  if (it != mod_fluent_function_variables.end()) return it->second;
  std::string name = name_with_arguments("mod_fluent_", fluent->name(), arguments);
  DRAVO_LOG(LogLevel::DEBUG) << "Created: " << name;
  Node* variable = new_variable(name, smt_factory.boolean_type());
  mod_fluent_function_variables.emplace(std::move(key), variable);
  return variable;
}

// Each parameter must have been registered with the action that declares it; otherwise the call
// throws.
const ActionPtr& SmtPlanner::owner_of(const model::ParameterImpl* parameter) const {
  auto it = parameter_owners.find(parameter);
  if (it == parameter_owners.end())
    throw InternalError("Found a parameter that belongs to no action: ") << parameter->name();
  return it->second;
}

Node* SmtPlanner::parameter(const std::shared_ptr<model::ParameterImpl>& parameter, Step step) {
  const ActionPtr& owner = owner_of(parameter.get());
  ParameterStep key{owner.get(), parameter.get(), step};
  auto it = parameter_variables.find(key);
  if (it != parameter_variables.end()) return it->second;
  auto type = parameter->type();
  Node* variable =
      new_variable("param_" + owner->name() + "_" + parameter->name() + "_" + std::to_string(step),
                   smt_type(type));
  add_side_constraint(variable, type);
  parameter_variables.emplace(key, variable);
  return variable;
}

// Walkers are cached under every setting that changes a translation; the map owns each walker, and
// callers get a pointer that is valid while its entry stays.
ToSmtWalker* SmtPlanner::to_smt_walker(const ActionPtr& action, Step fluent_step, Step action_step,
                                       Step argument_step, Step horizon, bool abstract) {
  WalkerKey key{action.get(), fluent_step, action_step, argument_step, horizon, abstract};
  auto it = walkers.find(key);
  if (it != walkers.end()) return it->second.get();
  auto walker =
      std::make_unique<ToSmtWalker>(*this, environment().expression_factory, smt_factory, action,
                                    fluent_step, action_step, argument_step, horizon, abstract);
  return walkers.emplace(key, std::move(walker)).first->second.get();
}

// A null action means the problem's own statements; fluent_step picks the state read, action_step
// the step of the action, and argument_step the step of its parameters.
Node* SmtPlanner::to_smt(const ActionPtr& action, Node* expression, Step fluent_step,
                         Step action_step, Step argument_step, Step horizon, bool abstract) {
  return (*to_smt_walker(action, fluent_step, action_step, argument_step, horizon, abstract))(
      expression);
}

}  // namespace dravo

// The SMT planner's set-up, horizon loop, plan reading and debug dump.

#include "smt/smt_planner.hpp"

#include <algorithm>
#include <iostream>
#include <set>
#include <utility>

#include "compilers/consumer_chains.hpp"
#include "compilers/start_assignment.hpp"
#include "compilers/time_points.hpp"
#include "compilers/timed_changes.hpp"
#include "compilers/unset_fluents.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"
#include "smt/smt_solver.hpp"
#include "smt/to_smt_walker.hpp"

namespace dravo {

SmtPlanner::SmtPlanner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem)
    : EnvObject(env), chain_(model::smt_planner_chain(problem)), smt_factory(env) {
  // The caller's problem tells where it came from; the compiled problems that
  // the chain builds are the planner's own business.
  from_pddl = problem->from_pddl;
  for (const auto& [name, compiled_action] : this->problem()->actions) {
    for (const auto& formal : compiled_action->parameters())
      parameter_owners.emplace(formal.get(), compiled_action);
  }
  collect_effects();
  number_instances();
  find_static_fluents();
  refuse_fluents_without_initial_value();
  shift_to_zero = shifts_freely();
  timed_effects_clash = find_timed_effects_clash();
  if (from_pddl) collect_happenings();
}

SmtPlanner::~SmtPlanner() {
  walkers.clear();  // before the factory and the problem they refer to
}

void SmtPlanner::collect_effects() {
  model::ExpressionSimplifier simplifier(environment());
  auto& ef = environment().expression_factory;
  auto add = [&](Node* statement, const ActionPtr& owner) {
    if (auto effect = get_effect(ef, simplifier(statement), owner))
      fluent_effects[effect->fluent].push_back(effect);
  };
  for (Node* statement : problem()->expressions) add(statement, nullptr);
  for (const auto& [name, compiled_action] : problem()->actions) {
    for (Node* statement : compiled_action->expressions) add(statement, compiled_action);
  }
}

void SmtPlanner::number_instances() {
  long code = 0;
  for (const auto& [name, object] : problem()->instances_by_name)
    instance_codes.emplace(object, smt_factory.make_rational_constant(code++));
}

bool SmtPlanner::at_time_zero(Node* time) const {
  return is_time_zero(environment().expression_factory, time);
}

bool SmtPlanner::starts_with(Node* time, Node* value) const {
  return at_time_zero(time) &&
         dravo::sets_initial_value(environment().expression_factory, time, value, from_pddl);
}

bool SmtPlanner::sets_initial_value(const Effect& effect) const {
  return starts_with(effect.time, effect.value);
}

namespace {

bool is_value(model::ExpressionFactory& ef, Node* e) {
  return ef.is_boolean_constant(e) || ef.is_integer_constant(e) || ef.is_rational_constant(e) ||
         ef.is_instance_reference(e);
}

}  // namespace

// A fluent is static when every statement that assigns it is an initial value
// of the problem (at the start, or at time 0), a constant, at most one per
// ground tuple. Its value is then that constant in every state.
void SmtPlanner::find_static_fluents() {
  auto& ef = environment().expression_factory;
  for (const auto& [name, fl] : problem()->fluents) {
    std::map<std::vector<Node*>, Node*> values;
    bool fixed = true;
    auto found = fluent_effects.find(fl);
    if (found != fluent_effects.end()) {
      for (const auto& effect : found->second) {
        fixed =
            effect->action == nullptr && sets_initial_value(*effect) &&
            is_value(ef, effect->value) &&
            std::all_of(effect->args.begin(), effect->args.end(),
                        [&](Node* arg) { return is_value(ef, arg); }) &&
            values.emplace(effect->args, to_smt(nullptr, effect->value, 0, 0, 0, 0, false)).second;
        if (!fixed) break;
      }
    }
    if (fixed) statics.emplace(fl.get(), std::move(values));
  }
}

// The search reads and writes only fluents that have a value from the start,
// as in the forward planner, which refuses the others in the same words:
// - a static fluent keeps its initial values in every state, so a statement
//   of the problem itself (its goal, a timed condition or effect) that reads
//   one at a tuple without a value can hold in no plan (an action that reads
//   one is only not applicable there);
// - a fluent that an effect sets has no value before that effect, so a plan
//   that reads it would read nothing.
// Refused before any horizon is tried.
void SmtPlanner::refuse_fluents_without_initial_value() {
  auto& ef = environment().expression_factory;
  model::ExpressionFreeVars free_vars(environment());
  std::set<std::pair<const model::FluentImpl*, std::vector<Node*>>> initially_set;
  std::set<const model::FluentImpl*> set_anywhere;  // initial values at tuples of any expression
  for (const auto& [fluent, effects] : fluent_effects) {
    for (const auto& effect : effects) {
      if (effect->action != nullptr || !sets_initial_value(*effect)) continue;
      initially_set.emplace(fluent.get(), effect->args);
      if (!std::all_of(effect->args.begin(), effect->args.end(),
                       [&](Node* arg) { return is_value(ef, arg); }))
        set_anywhere.insert(fluent.get());
    }
  }
  auto tuple_of = [](Node* reference) {
    return std::vector<Node*>(reference->children, reference->children + reference->n);
  };
  auto has_value = [&](Node* reference) {
    const model::FluentImpl* fluent = ef.get_fluent_from_reference(reference).get();
    auto found = statics.find(fluent);
    if (found != statics.end()) return found->second.count(tuple_of(reference)) != 0;
    return set_anywhere.count(fluent) != 0 ||
           initially_set.count({fluent, tuple_of(reference)}) != 0;
  };
  for (Node* statement : problem()->expressions)
    refuse_unset_references(ef, free_vars(statement), has_value);
  auto written_has_value = [&](Node* reference) {
    return is_static(ef.get_fluent_from_reference(reference).get()) || has_value(reference);
  };
  for (const auto& [name, compiled_action] : problem()->actions) {
    for (Node* statement : compiled_action->expressions)
      refuse_unset_references(ef, free_vars(statement), written_has_value);
  }
}

Node* SmtPlanner::state_value(const FluentPtr& fluent, const std::vector<Node*>& tuple, Step step) {
  auto found = statics.find(fluent.get());
  if (found != statics.end()) {
    auto value = found->second.find(tuple);
    if (value != found->second.end()) return value->second;
    // Under PDDL's rule no applied action reads a tuple without a value
    // (require_defined): a number stands in for it, so that arithmetic over
    // static functions stays linear.
    if (from_pddl && fluent->type()->is_boolean()) return smt_factory.make_boolean_constant(false);
    if (from_pddl && (fluent->type()->is_integer() || fluent->type()->is_rational()))
      return smt_factory.make_rational_constant(1);
  }
  return fluent->arity() == 0 ? this->fluent(fluent, step) : fluent_function(fluent, tuple, step);
}

bool SmtPlanner::reads_undefined(const FluentPtr& fluent) {
  return from_pddl && is_static(fluent.get()) && !fully_static(fluent);
}

void SmtPlanner::require_defined(const ActionPtr& action, Step step, const FluentPtr& fluent,
                                 const std::vector<Node*>& arguments) {
  const auto& values = statics.at(fluent.get());
  std::vector<Node*> ways;
  if (fluent->arity() > 0) {
    for (const auto& tuple : ground_tuples(fluent)) {
      if (values.count(tuple) == 0) continue;
      std::vector<Node*> equal;
      bool other = false;
      for (std::size_t k = 0; k < tuple.size() && k < arguments.size() && !other; ++k) {
        Node* item = to_smt(nullptr, tuple[k], 0, 0, 0, 0, false);
        if (smt_factory.is_constant(arguments[k]))
          other = arguments[k] != item;
        else
          equal.push_back(smt_factory.make_equals(arguments[k], item));
      }
      if (other) continue;
      if (equal.empty()) return;  // a tuple with a value, whatever the step
      ways.push_back(smt_factory.make_and(equal));
    }
  }
  Node* defined = smt_factory.make_or(ways);
  auto& records = definedness[ActionStep{action.get(), step}];
  if (std::find(records.begin(), records.end(), defined) == records.end())
    records.push_back(defined);
}

bool SmtPlanner::fully_static(const FluentPtr& fluent) {
  auto found = statics.find(fluent.get());
  if (found == statics.end()) return false;
  const auto& values = found->second;
  if (fluent->arity() == 0) return !values.empty();
  const auto& all = ground_tuples(fluent);
  return std::all_of(all.begin(), all.end(),
                     [&](const std::vector<Node*>& tuple) { return values.count(tuple) != 0; });
}

bool SmtPlanner::shifts_freely() const {
  auto& ef = environment().expression_factory;
  for (Node* statement : problem()->expressions) {
    if (!ef.is_temporal_expression(statement)) continue;
    Node* qualifier = statement->children[0];
    if (ef.is_contains(qualifier)) {
      if (qualifier->n > 1) return false;
      qualifier = qualifier->children[0];
    }
    for (std::uint64_t i = 0; i < qualifier->n; ++i) {
      Node* bound = qualifier->children[i];
      if (!at_time_zero(bound) && !ef.is_end_anchor(bound)) return false;
    }
  }
  return !has_happening_at_zero();
}

// A timed effect at 0 that is no initial value (a PDDL literal at 0) is
// pinned there: a step that interferes with it must follow it.
bool SmtPlanner::has_happening_at_zero() const {
  for (const auto& [fluent, effects] : fluent_effects) {
    for (const auto& effect : effects) {
      if (effect->action == nullptr && at_time_zero(effect->time) && !sets_initial_value(*effect))
        return true;
    }
  }
  return false;
}

bool SmtPlanner::find_timed_effects_clash() const {
  auto& ef = environment().expression_factory;
  TimedChanges timed;
  for (const auto& [fluent, effects] : fluent_effects) {
    for (const auto& effect : effects) {
      if (effect->action != nullptr || sets_initial_value(*effect)) continue;
      if (auto at = fixed_timing(ef, effect->time))
        timed.add(*at, ef.make_fluent_reference(effect->fluent, effect->args), effect->value);
    }
  }
  return timed.clash(ef, two_changes_for(from_pddl));
}

std::shared_ptr<TimeTriggeredPlan> SmtPlanner::starting_at_zero(
    const std::shared_ptr<TimeTriggeredPlan>& plan) {
  const auto& steps = plan->get_steps();
  if (steps.empty() || steps.begin()->first == rational(0)) return plan;
  const rational offset = steps.begin()->first;
  auto shifted = std::make_shared<TimeTriggeredPlan>(environment());
  for (const auto& [start, at] : steps) {
    for (const auto& step : at) {
      shifted->add_step(std::make_shared<TimeTriggeredStep>(start - offset, step->action,
                                                            step->parameters, step->duration,
                                                            step->post_condition, step->instance));
    }
  }
  return shifted;
}

namespace {

// Whether the solver found a model. An answer that is neither yes nor no
// says nothing about the plans of this horizon: moving on to the next one
// would hide it, so it ends the call with the solver's reason.
bool satisfiable(smt::SmtSolver& solver, int result, SmtPlanner::Step horizon) {
  if (result == 2) {
    throw SmtSolverError("The solver gave no answer at horizon ")
        << horizon << ": " << solver.reason_unknown();
  }
  return result == 0;
}

}  // namespace

std::shared_ptr<Plan> SmtPlanner::solve() {
  model::ExpressionSimplifier simplifier(environment());
  auto& configuration = environment().configuration;
  long max = configuration.get_integer_value("smt-max-horizon");
  if (max > 2 && timed_effects_clash) {
    DRAVO_LOG(LogLevel::INFO)
        << "[SMTPlanner] Timed effects of the problem change a fluent twice at one instant";
    return nullptr;
  }
  for (long h = 2; h < max; ++h) {
    auto horizon = static_cast<Step>(h);
    bool optimal = configuration.get_boolean_value("smt-optimal");
    std::shared_ptr<smt::SmtSolver> solver = smt_factory.make_smt_solver(optimal);
    DRAVO_LOG(LogLevel::INFO) << "[SMTPlanner] h: " << h;
    bool abstract = false;
    if (optimal) {
      auto optimizer = std::static_pointer_cast<smt::SmtOptimizer>(solver);
      abstract = encode_optimization_objectives(horizon, optimizer, simplifier);
    }
    encode(horizon, solver, simplifier, abstract);
    std::shared_ptr<TimeTriggeredPlan> plan;
    if (abstract) {
      // The objectives rank every model of the abstract formula, and one that
      // leaves actions running past the last concrete step has the earliest
      // last concrete time point. So the concrete steps are asked first to
      // reach the goal: the optimum among the plans of this horizon. Only
      // when they cannot does the abstract formula decide whether a longer
      // horizon may still hold a plan.
      if (satisfiable(*solver, solver->solve({concrete_goal}), horizon)) {
        plan = build_plan(horizon, solver);
      } else if (!satisfiable(*solver, solver->solve(), horizon)) {
        DRAVO_LOG(LogLevel::INFO) << "[SMTPlanner] The formula with the abstract step is "
                                     "unsatisfiable: problem unsolvable.";
        return nullptr;
      } else if (smt_factory.is_true(solver->get_value(concrete_goal))) {
        plan = build_plan(horizon, solver);
      }
    } else if (satisfiable(*solver, solver->solve(), horizon)) {
      plan = build_plan(horizon, solver);
    }
    if (plan == nullptr) continue;
    // Where nothing but the plan's own start and end pins a time, the solver
    // may leave any time free before the first step: the plan starts at 0.
    if (shift_to_zero) plan = starting_at_zero(plan);
    return chain_.map_back(plan);
  }
  return nullptr;
}

std::shared_ptr<TimeTriggeredPlan> SmtPlanner::build_plan(Step horizon,
                                                          std::shared_ptr<smt::SmtSolver>& solver) {
  auto& ef = environment().expression_factory;
  auto plan = std::make_shared<TimeTriggeredPlan>(environment());
  // Step 0 starts nothing: no action variable of step 0 is ever constrained.
  for (Step i = 1; i < horizon; ++i) {
    rational start = smt_factory.get_rational_constant(solver->get_value(t(i)));
    for (const auto& [name, a] : problem()->actions) {
      if (!smt_factory.is_true(solver->get_value(action(a, i)))) continue;
      rational duration = smt_factory.get_rational_constant(solver->get_value(dur(a, i)));
      std::vector<Node*> actuals;
      for (const auto& formal : a->parameters()) {
        Node* value = solver->get_value(parameter(formal, i));
        auto type = formal->type();
        switch (type->kind()) {
          case model::TypeBase::BOOLEAN:
            actuals.push_back(ef.make_boolean_constant(smt_factory.is_true(value)));
            break;
          case model::TypeBase::INTEGER:
          case model::TypeBase::RATIONAL: {
            const rational& number = smt_factory.is_integer_constant(value)
                                         ? rational(smt_factory.get_integer_constant(value))
                                         : smt_factory.get_rational_constant(value);
            // An integer parameter gets the integer node the problem itself uses.
            if (type->kind() == model::TypeBase::INTEGER && number.denominator() == integer(1))
              actuals.push_back(ef.make_integer_constant(number.numerator()));
            else
              actuals.push_back(ef.make_rational_constant(number));
            break;
          }
          case model::TypeBase::USER_DEFINED: {
            std::shared_ptr<model::InstanceImpl> found;
            for (const auto& [object, code] : instance_codes) {
              if (code == value) found = object;
            }
            if (found == nullptr) {
              throw InvalidParameterError("Found an unknown instance ")
                  << "in the SMT model: " << formal->name();
            }
            actuals.push_back(ef.make_instance_reference(found));
            break;
          }
          default:
            throw InvalidParameterError("Unknown parameter type: ") << formal->name();
        }
      }
      plan->add_step(
          std::make_shared<TimeTriggeredStep>(start, a, actuals, duration, nullptr, nullptr));
    }
  }
  return plan;
}

void SmtPlanner::print_debug_information(std::shared_ptr<smt::SmtSolver>& solver) {
  std::ostream& out = std::cout;
  const std::string rule(40, '/');
  auto line = [&](Node* variable) {
    out << smt::print_formula{variable} << " = " << smt::print_formula{solver->get_value(variable)}
        << "\n";
  };
  out << "\n" << rule << "\n";
  out << "T FORMULAE:\n";
  for (const auto& [key, variable] : t_variables) line(variable);
  out << "\nDUR FORMULAE:\n";
  for (const auto& [key, variable] : dur_variables) line(variable);
  out << "\nFLUENT FORMULAE:\n";
  for (const auto& [key, variable] : fluent_variables) line(variable);
  out << "\nFLUENT FUNCTION FORMULAE:\n";
  for (const auto& [key, variable] : fluent_function_variables) line(variable);
  out << "\nPARAM FORMULAE:\n";
  for (const auto& [key, variable] : parameter_variables) line(variable);
  out << "\nACTION FORMULAE:\n";
  for (const auto& [key, variable] : action_variables) line(variable);
  out << "\nINSTANCES:\n";
  for (const auto& [object, code] : instance_codes)
    out << object->name() << " = " << smt::print_formula{solver->get_value(code)} << "\n";
  out << "\nCONCRETE GOAL:\n";
  if (concrete_goal != nullptr) out << smt::print_formula{concrete_goal} << "\n";
  out << "\nMOD FLUENTS:\n";
  for (const auto& [key, variable] : mod_fluent_variables) line(variable);
  out << "\nMOD FLUENT FUNCTIONS:\n";
  for (const auto& [key, variable] : mod_fluent_function_variables) line(variable);
  out << rule << "\n\n";
}

}  // namespace dravo

// The SMT planner's set-up, horizon loop, plan reading and debug dump.

#include "smt/smt_planner.hpp"

#include <iostream>

#include "compilers/consumer_chains.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"
#include "smt/smt_solver.hpp"
#include "smt/to_smt_walker.hpp"

namespace dravo {

SmtPlanner::SmtPlanner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem)
    : EnvObject(env), chain_(model::smt_planner_chain(problem)), smt_factory(env) {
  for (const auto& [name, compiled_action] : this->problem()->actions) {
    for (const auto& formal : compiled_action->parameters())
      parameter_owners.emplace(formal.get(), compiled_action);
  }
  collect_effects();
  number_instances();
}

SmtPlanner::~SmtPlanner() {
  for (auto& [key, walker] : walkers) delete walker;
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

std::shared_ptr<Plan> SmtPlanner::solve() {
  model::ExpressionSimplifier simplifier(environment());
  auto& configuration = environment().configuration;
  long max = configuration.get_integer_value("smt-max-horizon");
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
      if (solver->solve({concrete_goal}) == 0) return chain_.map_back(build_plan(horizon, solver));
    }
    int result = solver->solve();
    if (abstract) {
      if (result != 0) {
        DRAVO_LOG(LogLevel::INFO) << "[SMTPlanner] The formula with the abstract step is "
                                     "unsatisfiable: problem unsolvable.";
        return nullptr;
      }
      if (smt_factory.is_true(solver->get_value(concrete_goal))) plan = build_plan(horizon, solver);
    } else if (result == 0) {
      plan = build_plan(horizon, solver);
    }
    if (plan != nullptr) return chain_.map_back(plan);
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

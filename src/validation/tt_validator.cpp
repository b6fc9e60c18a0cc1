/*
 * Compiles the caller's problem once in the constructor and keeps the compiled problem and its
 * chain of transformers. judge checks argument types, carries the plan forward through each
 * transformer, and at the grounder checks for never-applicable steps. It then builds events and
 * the initial state, applies the PDDL event filter where asked, and runs a PlanSimulation.
 * validate adds the interference check under PDDL rules; check_validity uses library rules and
 * makes undefined reads throw.
 */
#include "validation/tt_validator.hpp"

#include <algorithm>

#include "compilers/consumer_chains.hpp"
#include "compilers/grounder.hpp"
#include "compilers/plan_events.hpp"
#include "compilers/temporal_uncertainty_compiler.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/pddl_interference.hpp"
#include "validation/plan_simulation.hpp"
#include "validation/step_arguments.hpp"

namespace dravo {

TTValidator::TTValidator(Environment& env,
                         const std::shared_ptr<model::ProblemInstanceImpl>& problem)
    : EnvObject(env), given_problem_(problem) {
  // Plans are later carried forward through the chain's transformers in order, onto `problem`.
  model::TransformerChain chain = model::validator_chain(problem);
  this->problem = chain.problem();
  transformers = chain.transformers();
}

TTValidator::~TTValidator() {
  for (auto& transformer : transformers) transformer.reset();
  problem.reset();
}

namespace {

// A durative condition over an interval open at an end whose bounds meet:
// the interval holds no instant.
bool holds_over_nothing(const Event& event) {
  // For example, start = end = 2 with the start included and the end excluded is removed, while an
  // instant included at both ends stays.
  return !event.is_effect && !event.is_contains && event.start == event.end &&
         !(event.start_included && event.end_included);
}

}  // namespace

bool TTValidator::check_validity(const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  // Passing false makes a read of a fluent without a value throw instead of failing the plan.
  return judge(plan, false, library_naming(), PlanRules::library).valid;
}

ValidationResult TTValidator::validate(const std::shared_ptr<TimeTriggeredPlan>& plan,
                                       const PlanNaming& naming, PlanRules rules) const {
  ValidationResult verdict = judge(plan, true, naming, rules);
  // The interference check runs only for a plan the simulation accepted, and only under PDDL
  // rules.
  if (!verdict.valid || rules == PlanRules::library) return verdict;
  if (auto clash = interference_fault(env_, *given_problem_, *plan, naming)) return {false, *clash};
  return verdict;
}

ValidationResult TTValidator::judge(const std::shared_ptr<TimeTriggeredPlan>& plan,
                                    bool undefined_reads_invalidate, const PlanNaming& naming,
                                    PlanRules rules) const {
  if (!plan) throw InvalidParameterError("No plan to validate");
  // The argument check runs on the caller's plan, before it is mapped forward.
  if (auto mistyped = mistyped_argument(env_, *plan, naming)) {
    DRAVO_LOG(LogLevel::DEBUG) << *mistyped;
    return {false, *mistyped};
  }
  std::shared_ptr<TimeTriggeredPlan> forward = plan;
  for (const auto& transformer : transformers) {
    // A step whose action instance the grounder left out has nothing to map to.
    if (const auto* grounder = dynamic_cast<const model::Grounder*>(transformer.get())) {
      if (auto never = never_applicable_step(*grounder, *forward, naming)) {
        DRAVO_LOG(LogLevel::DEBUG) << *never;
        return {false, *never};
      }
    }
    // Steps of uncertain actions are judged for the durations the planners planned for.
    const auto* uncertainty =
        dynamic_cast<const model::TemporalUncertaintyCompiler*>(transformer.get());
    forward = uncertainty ? uncertainty->map_forward_as_planned(forward)
                          : transformer->map_forward(forward);
  }

  std::vector<Event> events;
  FluentTable initial_values;
  // `latest`, the latest time step_events returns, is passed to both ways of filling the initial
  // state.
  const rational latest = step_events(env_, *forward, kTimeDigits, events, plan.get(), naming);
  // The closed world's false atoms are left out of the initial state, save
  // where the state is logged entry by entry in the order it lists them.
  const model::FalseAtomStatements* unlisted = nullptr;
  // At TRACE level every atom is listed up front; otherwise false atoms stay implicit and
  // `unlisted` carries them.
  if (Log::reporting_level_ >= static_cast<int>(LogLevel::TRACE)) {
    fill_initial_state(problem, latest, kTimeDigits, initial_values, events,
                       given_problem_->from_pddl);
  } else {
    unlisted = fill_listed_initial_state(problem, latest, kTimeDigits, initial_values, events,
                                         given_problem_->from_pddl);
  }
  // Under PDDL rules, conditions over an empty interval are dropped before the replay.
  if (rules == PlanRules::pddl)
    events.erase(std::remove_if(events.begin(), events.end(), holds_over_nothing), events.end());
  const SameTimeEffects effects =
      rules == PlanRules::pddl ? SameTimeEffects::agreeing_atoms : SameTimeEffects::one_per_fluent;
  return PlanSimulation(env_, std::move(initial_values), undefined_reads_invalidate, naming,
                        effects, unlisted)
      .run(std::move(events));
}

}  // namespace dravo

#pragma once

// The validator of time-triggered plans. It compiles the caller's problem
// once (flattener, quantifiers, uncertain durations, and for sets the
// grounder and the set compiler; see consumer_chains.hpp), then decides for
// each plan given to it whether the plan is valid by simulating it:
//
//   1. the plan is carried forward through the compilers onto the compiled
//      problem; its steps and the problem's own statements become timed
//      events (plan_events.hpp), which are sorted (event.hpp);
//   2. the events are replayed over the values of the ground fluents. An
//      assignment becomes visible from the next, later event time on; a
//      condition must hold where its event says (plan_simulation.hpp).
//
// A step whose arguments are not of its action's parameter types makes the
// plan invalid before anything is simulated, and so does a step whose ground
// action the grounder left out as never applicable (step_arguments.hpp).
//
// An invalid plan is a false result with the violation's text; input that
// cannot be evaluated throws. A plan whose step reads a fluent without a
// value is one or the other: check_validity throws, as the C interface
// expects; validate calls it a violation that names the step and the fluent.
// The validator only reads its compiled problem, so one validator may check
// several plans in turn.

#include <memory>
#include <string>
#include <vector>

#include "compilers/plan_events.hpp"
#include "core/env_object.hpp"
#include "plans/plan_naming.hpp"

namespace dravo {

class TimeTriggeredPlan;

namespace model {
class BasicTransformer;
class ProblemInstanceImpl;
}  // namespace model

// Effects on one ground fluent at one time. The library's rule refuses any
// two, even equal ones ("Double effect on ... at the same time!"); PDDL 2.1's
// takes two that both make one atom true, or both make it false.
enum class SameTimeEffects { one_per_fluent, agreeing_atoms };

// The rules a plan is judged by: the library's own, which the C and Python
// interfaces apply, or PDDL 2.1's, which a caller may ask for a problem read
// from PDDL. Under PDDL 2.1's, beyond the library's:
// - two effects that agree on an atom may share an instant (SameTimeEffects);
// - a condition over an interval open at an end holds over nothing when its
//   bounds meet, as an over-all condition of a step of duration 0 does;
// - happenings that interfere must be plan-epsilon apart
//   (pddl_interference.hpp).
enum class PlanRules { library, pddl };

struct ValidationResult {
  bool valid;
  std::string violation;  // what made the plan invalid; empty for a valid plan
};

class TTValidator : EnvObject {
 public:
  // Decimal places of the event times.
  static constexpr unsigned long kTimeDigits = kEventTimeDigits;

  // InternalError "Continuous change is not supported!" or "Processes are not
  // supported!" for what the compiled problem still has; the compilers' own errors.
  TTValidator(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem);
  ~TTValidator() override;

  // InvalidParameterError "Unable to simplify to a constant! " for what
  // cannot be evaluated, a read of a fluent without a value among them.
  bool check_validity(const std::shared_ptr<TimeTriggeredPlan>& plan) const;
  // The same check by `rules`, with the violation's text; a read of a fluent
  // without a value is a violation. The text names steps, expressions and
  // times as `naming` does.
  ValidationResult validate(const std::shared_ptr<TimeTriggeredPlan>& plan,
                            const PlanNaming& naming = library_naming(),
                            PlanRules rules = PlanRules::library) const;

  std::shared_ptr<model::ProblemInstanceImpl> problem;
  std::vector<std::shared_ptr<model::BasicTransformer>> transformers;

 private:
  ValidationResult judge(const std::shared_ptr<TimeTriggeredPlan>& plan,
                         bool undefined_reads_invalidate, const PlanNaming& naming,
                         PlanRules rules) const;

  // The caller's problem, whose actions the plans name.
  std::shared_ptr<model::ProblemInstanceImpl> given_problem_;
};

}  // namespace dravo

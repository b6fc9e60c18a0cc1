#pragma once

// The partial-order temporal plan: what the classical planners return. Steps
// carry no absolute times: a step is enabled once all its predecessors have
// ended and one time quantum ("plan-epsilon") has passed, starts its `delay`
// after that and lasts its `duration`. A step without predecessors is enabled
// at time 0. Scheduling into a time-triggered plan is plan_conversions.cpp.
//
// Steps are compared and hashed by identity. A plan numbers its steps 1, 2, ...
// in order of insertion. Nothing forbids a cycle of precedences; such a plan
// cannot be scheduled.
//
// Text form (steps and predecessor lists in ascending id):
//   Steps to execute:
//    1) load(truck1, pkg1) with duration 5/2
//    2) r1.move(loc1, loc2) with delay 3/2
//   Subject to:
//    2 > 1

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/node.hpp"
#include "plans/plan.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class InstanceImpl;
}  // namespace model

struct PlanTextForm;

class POTStep {
 public:
  // A durative step (has_duration true).
  POTStep(unsigned long id, const rational& delay, std::shared_ptr<model::ActionImpl> action,
          const std::vector<Node*>& parameters, const rational& duration, Node* post_condition,
          std::shared_ptr<model::InstanceImpl> instance);
  // An instantaneous step (duration 0, has_duration false).
  POTStep(unsigned long id, const rational& delay, std::shared_ptr<model::ActionImpl> action,
          const std::vector<Node*>& parameters, Node* post_condition,
          std::shared_ptr<model::InstanceImpl> instance);

  const rational delay;  // wait between being enabled and starting
  const std::shared_ptr<model::ActionImpl> action;
  const std::vector<Node*> parameters;
  const rational duration;
  const bool has_duration;
  Node* const post_condition;  // attached by the step's creator; may be null
  const unsigned long id;      // 1 for the first step of its plan
  const std::shared_ptr<model::InstanceImpl> instance;  // empty for a plain action
};

class POTPlan : public Plan {
 public:
  using StepPtr = std::shared_ptr<POTStep>;
  using StepSet = std::unordered_set<StepPtr>;

  explicit POTPlan(Environment& env);
  // A copy of a partial-order plan (new steps, same precedences), or a
  // time-triggered plan with start times turned into delays
  // (plan_conversions.cpp). Any other plan, or none, throws InternalError.
  explicit POTPlan(const std::shared_ptr<Plan>& plan);

  // Adds a durative step numbered (number of steps + 1), without predecessors.
  StepPtr add_step(const rational& delay, std::shared_ptr<model::ActionImpl> action,
                   const std::vector<Node*>& parameters, const rational& duration,
                   Node* post_condition, std::shared_ptr<model::InstanceImpl> instance);
  // The same for an instantaneous step.
  StepPtr add_step(const rational& delay, std::shared_ptr<model::ActionImpl> action,
                   const std::vector<Node*>& parameters, Node* post_condition,
                   std::shared_ptr<model::InstanceImpl> instance);

  // a must end before b is enabled. InternalError when either step is not in
  // the plan; adding a precedence twice changes nothing.
  void add_precedence(StepPtr a, StepPtr b);

  const StepSet& get_steps() const { return steps; }
  // InternalError when the step is not in the plan.
  const StepSet& get_predecessors(const StepPtr& step) const;
  // The steps not done whose predecessors are all done, in ascending id.
  std::vector<StepPtr> schedulable_steps(StepSet done) const;
  // Every step in ascending id: the order of the text and of conversions.
  std::vector<StepPtr> steps_by_id() const;

  unsigned long size() const override { return steps.size(); }
  std::string kind() const override;
  std::ostream& print(std::ostream& out) const override;
  // The same text with the step calls and numbers in `form`.
  std::ostream& print(std::ostream& out, const PlanTextForm& form) const;

  StepSet steps;
  std::unordered_map<StepPtr, StepSet> predecessors;  // an entry for every step

 private:
  StepPtr insert(StepPtr step);
};

}  // namespace dravo

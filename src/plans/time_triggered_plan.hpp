#pragma once

// The time-triggered plan: steps with absolute start times, what the temporal
// and SMT planners return and what the validator checks.
//
// Steps are kept in an ordered map from start time to the steps that start
// then, in the order they were added; iteration (and the text) follows start
// times ascending, then the order of addition. The C interface reads and
// extends `steps` directly.
//
// Text form, one line per step:
//   0: load(truck1, pkg1) [2.5]
//   3.33: r1.move(loc1, loc2)
// Times and durations are written exactly ("5/2") when the option
// "rational-precision" is true, otherwise rounded to hundredths and written as
// plain decimals; the plan reader (ttp_parser.hpp) reads either form back.

#include <map>
#include <memory>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/node.hpp"
#include "plans/plan.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class InstanceImpl;
}  // namespace model

class TimeTriggeredStep {
 public:
  // A durative step (has_duration true).
  TimeTriggeredStep(const rational& start_time, std::shared_ptr<model::ActionImpl> action,
                    const std::vector<Node*>& parameters, const rational& duration,
                    Node* post_condition, std::shared_ptr<model::InstanceImpl> instance);
  // A step without a duration (duration 0, has_duration false).
  TimeTriggeredStep(const rational& start_time, std::shared_ptr<model::ActionImpl> action,
                    const std::vector<Node*>& parameters, Node* post_condition,
                    std::shared_ptr<model::InstanceImpl> instance);

  const rational start_time;
  const std::shared_ptr<model::ActionImpl> action;
  const std::vector<Node*> parameters;  // one actual parameter per formal parameter
  const rational duration;
  const bool has_duration;
  Node* const post_condition;  // attached by the planner; may be null; never printed
  const std::shared_ptr<model::InstanceImpl> instance;  // empty for a plain action
};

class TimeTriggeredPlan : public Plan {
 public:
  using Steps = std::map<rational, std::vector<std::shared_ptr<TimeTriggeredStep>>>;

  explicit TimeTriggeredPlan(Environment& env);
  // A copy of a time-triggered plan (sharing its steps), or the schedule of a
  // partial-order plan (plan_conversions.cpp). Any other plan, or none, throws
  // InternalError; a partial-order plan whose precedences form a cycle throws
  // TemporalNetworkIsUnsat.
  explicit TimeTriggeredPlan(const std::shared_ptr<Plan>& plan);

  // Appends the step to the steps of its start time.
  void add_step(std::shared_ptr<TimeTriggeredStep> step);
  const Steps& get_steps() const { return steps; }

  unsigned long size() const override;
  std::string kind() const override;
  std::ostream& print(std::ostream& out) const override;

  Steps steps;
};

}  // namespace dravo

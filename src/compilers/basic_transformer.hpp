#pragma once

// The common base of every problem compiler (a transformer).
//
// A transformer is built on an input problem and computes nothing until its
// output is first asked for with get_problem(), which runs do_computation()
// once and keeps the output. Afterwards it maps between the two problems:
// plans and action instances of the output back to the input, and
// time-triggered plans and action instances of the input forward to the
// output. Mapping reads the tables that do_computation() filled and never
// changes the plan it is given: the result is a new plan of the same kind
// with new steps (plan_rebuilding.hpp does the step-by-step work).
//
// The input problem is never modified. The output shares every model object
// that the transformation leaves unchanged. A failed computation throws and
// leaves the transformer without output, so a later get_problem() tries again.
//
// Transformers are made with std::make_shared and held as
// std::shared_ptr<BasicTransformer> by consumers that map plans through them
// (transformer_chain.hpp).

#include <memory>
#include <tuple>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {
class Plan;
class TimeTriggeredPlan;
}  // namespace dravo

namespace dravo::model {

class ActionImpl;
class InstanceImpl;
class ProblemInstanceImpl;

// (context object, action, actual parameters): the object is the one a member
// action is called on, empty for a top-level action; the parameters follow
// the action's formal parameters.
using ActionInstance =
    std::tuple<std::shared_ptr<InstanceImpl>, std::shared_ptr<ActionImpl>, std::vector<Node*>>;

// An action instance of the output that may stand for an input instance, and
// the condition under which it does (null: unconditionally).
using ConditionalActionInstance =
    std::tuple<std::shared_ptr<InstanceImpl>, std::shared_ptr<ActionImpl>, std::vector<Node*>,
               Node*>;

class BasicTransformer {
 public:
  explicit BasicTransformer(const std::shared_ptr<ProblemInstanceImpl>& problem) : input(problem) {}
  BasicTransformer(const BasicTransformer&) = delete;
  BasicTransformer& operator=(const BasicTransformer&) = delete;
  virtual ~BasicTransformer();

  // A plan over the output (time-triggered or partial-order) as a new plan of
  // the same kind over the input.
  virtual std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const = 0;
  virtual ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                                  const std::shared_ptr<ActionImpl>& action,
                                  const std::vector<Node*>& parameters) const = 0;
  // Every output instance that may stand for the input instance.
  virtual std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const = 0;
  virtual std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const = 0;

  // The output problem, computed on the first call. The only place that
  // decides when do_computation() runs.
  std::shared_ptr<ProblemInstanceImpl> get_problem() {
    if (!result) do_computation();
    return result;
  }

  const std::shared_ptr<ProblemInstanceImpl>& input_problem() const { return input; }

 protected:
  // Builds the output from the input, fills the derived class's tables and
  // stores the output in `result` as its very last act, so that a failure
  // leaves `result` empty.
  virtual void do_computation() = 0;

  std::shared_ptr<ProblemInstanceImpl> result;
  const std::shared_ptr<ProblemInstanceImpl> input;
};

}  // namespace dravo::model

#pragma once

// FreeVarParamsCompiler: lifts fluent applications out of action bodies into
// fresh action parameters, so that the grounder can enumerate them.
//
//   [start] f(g(x))          ->  [start] f(_p0), [start] (g(x) == _p0)
//   [start] f(g(h(x)))       ->  [start] f(_p0), [start] (g(_p1) == _p0),
//                                [start] (h(x) == _p1)
//   b(x) := (not b(x))       ->  b(x) := (not _p0), (b(x) == _p0)   (b Boolean)
//
// An application is lifted when it is a direct argument of another
// application, or occurs in the value assigned to a Boolean fluent; a
// statement mentioning an application whose value type is not a finite
// domain lifts nothing. Each lifted application at one interval becomes one
// parameter "_p<k>" (k from 0 in every action) typed by the fluent's value
// type, tied by an equality at that interval. Outer applications are lifted
// before the ones nested in them.
//
// Removes: nothing. Keeps: every declaration, object, top-level statement
//   and label ordering; actions with nothing to lift are the input's own.
// Refuses: a problem that is not flat, and any metric.
// Plans map back by dropping the fresh parameters (they come last). A
// time-triggered plan maps forward: each step keeps its values and gets, for
// every fresh parameter, the value of the application it stands for in the
// state when the step starts (step_start_states.hpp); a value that is not
// found is an InternalError naming the step. A single action instance does
// not map forward, having no state to read.

#include <unordered_map>

#include "compilers/basic_transformer.hpp"
#include "compilers/plan_events.hpp"
#include "compilers/plan_rebuilding.hpp"

namespace dravo {
class TimeTriggeredStep;
}

namespace dravo::model {

class FreeVarParamsCompiler : public BasicTransformer {
 public:
  explicit FreeVarParamsCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem)
      : BasicTransformer(problem) {}
  ~FreeVarParamsCompiler() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  // The input action with every value given, those of the fresh parameters too.
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  // InternalError "Not supported!".
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

 protected:
  void do_computation() override;

 private:
  struct Run;

  // The action with its applications lifted, or the action itself.
  std::shared_ptr<ActionImpl> compile_action(Run& run, const std::shared_ptr<ActionImpl>& action);
  const std::shared_ptr<ActionImpl>& input_action(const std::shared_ptr<ActionImpl>& action) const;
  // The values of the step's fresh parameters in `state`.
  std::vector<Node*> fresh_values(const TimeTriggeredStep& step, const FluentValues& state) const;

  std::unordered_map<std::shared_ptr<ActionImpl>, std::shared_ptr<ActionImpl>> new_to_old;
  ActionCorrespondence old_to_new;
  // Each input action with lifted applications to them, in parameter order.
  std::unordered_map<std::shared_ptr<ActionImpl>, std::vector<Node*>> lifted;
};

}  // namespace dravo::model

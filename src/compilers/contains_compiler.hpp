#pragma once

// ContainsCompiler: removes the contains statements of a problem.
//
// Removes: each contains statement (a window [a, b], an optional label and a
//   body), replaced by two Boolean fluents, __contains_active_<i> (true while
//   the window is open) and __contains_goal_<i> (the statement was achieved),
//   timed effects that drive them, a goal on the second at the end, and the
//   action __contains_action_<i> of duration 1 that achieves the statement at
//   its start while the window is open, the body holds and every statement
//   ordered before it is achieved. Intervals bounded by a label are rewritten
//   over the whole plan, guarded by the label's achievement fluent.
// Keeps: every other declaration, statement and metric; the label orderings
//   become orderings of the achievement fluents.
// Plans map back: steps of the added actions are dropped (partial-order
//   precedences through them are not bridged), and post-conditions lose the
//   parts that speak of the added fluents. Nothing maps forward.

#include <unordered_set>

#include "compilers/basic_transformer.hpp"

namespace dravo::model {

class ContainsCompiler : public BasicTransformer {
 public:
  explicit ContainsCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem);
  ~ContainsCompiler() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

 protected:
  void do_computation() override;

 private:
  std::unordered_set<std::shared_ptr<ActionImpl>> added_actions;
  std::unordered_set<Node*> added_fluents;
};

}  // namespace dravo::model

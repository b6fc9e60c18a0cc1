#pragma once

// TemporallyAwareRelaxer: the instantaneous problem on which the relaxed
// heuristics of the temporal planner run. It is built from the planner's
// compiled (flat, ground) problem and is never searched itself, so plans are
// never mapped through it.
//
// Removes: every action, replaced by a cycle of snap actions chained by the
//   Boolean chaining fluents "_f_<k>_<action>" (k = 1..n): stage 1 is the
//   action's start (it needs what must hold when it opens), stage k + 1 is
//   the k-th happening that the planner schedules for the action (a
//   condition, a group of effects, a simulated effect whose fluents it
//   rewrites with themselves), in the planner's own order. Snap k needs
//   chaining fluent k and makes chaining fluent k mod n + 1 the only true
//   one, so an action at stage k is exactly one whose todo list in a search
//   state holds n - k + 1 events. Problem-level effects after time 0 become
//   the actions "_action_til_<i>" without conditions.
// Keeps: fluents (then the chaining fluents, with no initial value: the
//   heuristics give them for every state they evaluate), constants, objects,
//   user types, the other statements and the label orderings; no metric.
//
// What a caller gets, after get_problem():
// - get_problem(): the relaxed problem; its actions in the order of the input
//   actions by name, each one's snap actions by stage, then the timed-effect
//   actions;
// - get_new_fluent(): input action -> stage k -> its chaining fluent
//   reference (tp::ChainStages, chain_stages.hpp, reads the stage of every
//   action in a search state from it);
// - get_new_action(): input action -> its snap actions, stage 1 first.
// InternalError "This phase can be only applied to flattened models!" for a
// problem with structured user types.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compilers/basic_transformer.hpp"
#include "planners/temporal/action_event_layout.hpp"

namespace dravo::model {

class TemporallyAwareRelaxer : public BasicTransformer {
 public:
  using ChainingFluents =
      std::unordered_map<std::shared_ptr<ActionImpl>, std::unordered_map<std::uint64_t, Node*>>;
  using SnapActions =
      std::unordered_map<std::shared_ptr<ActionImpl>, std::vector<std::shared_ptr<ActionImpl>>>;

  // `layouts`, when given, holds the layouts of the problem's actions made
  // by the planner (the same as new ones): they are read, not made again.
  // `from_pddl`: the problem was compiled from one read from PDDL, whose
  // timed literals at 0 are timed literals too (compilers/start_assignment.hpp).
  explicit TemporallyAwareRelaxer(const std::shared_ptr<ProblemInstanceImpl>& problem,
                                  const tp::ActionLayouts* layouts = nullptr,
                                  bool from_pddl = false);
  ~TemporallyAwareRelaxer() override;

  // Both empty until get_problem() has run.
  const ChainingFluents& get_new_fluent() const { return chaining_fluents; }
  const SnapActions& get_new_action() const { return snap_actions; }

  // The action's name followed by a counter shared by all actions, raised
  // past every name already handed out.
  const std::string& get_action_fresh_name(const std::shared_ptr<ActionImpl>& action);

  // The relaxed problem is not planned on: every mapping throws InternalError.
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
  // The steps of do_computation (temporally_aware_relaxer.cpp).
  class Relaxing;

  const tp::ActionLayouts* layouts;
  bool from_pddl;
  int name_counter = 0;
  std::unordered_set<std::string> used_names;
  ChainingFluents chaining_fluents;
  SnapActions snap_actions;
};

}  // namespace dravo::model

#pragma once

// TemporalUncertaintyCompiler: compiles uncontrollable durations away.
//
// An action whose duration lies in [l, u] with l and u different lasts u.
// Every fluent f that it assigns at its end gets a shadow fluent f_sigma,
// which takes the value already at start + l and must keep it until the end:
//
//   (duration :in [2, 5])   ->  (duration := 5)
//   [end] (f := true)       ->  [(start + 2)] (f_sigma := true)
//                               [end] (f := true)
//                               ((start + 2), end] (f_sigma == true)
//
// Every other statement on a shadowed fluent is stated for the shadow too:
// a condition or goal once for every choice of renaming each shadowed
// fluent it mentions, an effect on a shadowed fluent once more with every
// shadowed fluent renamed (an effect on another fluent stays alone, so no
// two effects write one fluent at one time). An interval with equal bounds
// becomes a fixed duration. Sigma names avoid every name the problem
// declares: f_sigma, else f_sigma1, f_sigma2, ... (one counter per compiler).
//
// Removes: duration intervals. Keeps: declarations, objects, label
//   orderings, metrics (the action-cost one rebuilt for the new actions, last).
// Refuses: a problem that is not flat, simulated effects.
// Plans map back without the shadows in post-conditions; steps of uncertain
// actions lose their duration, others always have one.

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compilers/basic_transformer.hpp"
#include "compilers/plan_rebuilding.hpp"

namespace dravo {
class Environment;
class TimeTriggeredStep;
}  // namespace dravo

namespace dravo::model {

class FluentImpl;

class TemporalUncertaintyCompiler : public BasicTransformer {
 public:
  explicit TemporalUncertaintyCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem)
      : BasicTransformer(problem) {}
  ~TemporalUncertaintyCompiler() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;
  // The forward mapping of a plan as the planners read it: a step without a
  // duration of an uncertain action (the way plans map back) lasts the
  // compiled action's fixed duration, the upper bound of the interval with
  // the step's parameter values, so the compiled problem checks it for every
  // duration the interval allows. A bound that does not fold to a number
  // with those values leaves the step without a duration.
  std::shared_ptr<TimeTriggeredPlan> map_forward_as_planned(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const;

  // Reserves and returns the fluent's name, with "_sigma" when `sigma`, made
  // unique by the counter when taken.
  const std::string& get_fluent_fresh_name(const std::shared_ptr<FluentImpl>& fluent, bool sigma);

 protected:
  void do_computation() override;

 private:
  struct Run;

  void reserve_declared_names();
  void create_sigma_fluents(Run& run);
  std::shared_ptr<ActionImpl> compile_action(Run& run, const std::shared_ptr<ActionImpl>& action);
  // The statement and its shadow versions (see above).
  std::vector<Node*> with_shadows(Run& run, Node* statement) const;
  // The input action of an output action.
  ActionInstance input_action(const std::shared_ptr<ActionImpl>& action) const;
  // The post-condition without its members on sigma fluents.
  Node* without_shadows(Node* post_condition) const;
  // The fixed duration of a step of an output action made from an uncertain
  // action; nothing for other actions or a bound that is no number.
  std::optional<rational> planned_duration(const TimeTriggeredStep& step) const;

  int name_counter = 1;
  std::unordered_set<std::string> used_names;
  std::unordered_map<std::shared_ptr<FluentImpl>, std::shared_ptr<FluentImpl>> sigma_of;
  ActionCorrespondence old_to_new;
  // Each output action to its input action, and whether that one is uncertain.
  std::unordered_map<std::shared_ptr<ActionImpl>, std::pair<std::shared_ptr<ActionImpl>, bool>>
      new_to_old;
  std::unordered_set<std::shared_ptr<FluentImpl>> sigma_fluents;
};

// Every version of `statement` with some of the fluents keyed in `renames`
// (argument-less references to argument-less references) replaced, each at
// all its occurrences: up to 2^n statements for n entries, the statement
// itself first.
std::vector<Node*> expand_condition(Environment& env, Node* statement,
                                    const std::unordered_map<Node*, Node*>& renames);

}  // namespace dravo::model

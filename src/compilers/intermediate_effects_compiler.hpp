#pragma once

// IntermediateEffectsCompiler: removes the timed statements of durative
// actions that lie strictly inside the action, such as an effect at
// [start + 3] or a condition over [start + 2, end].
//
// Removes: each action with such statements. Their time offsets (split points
//   k1 < ... < kn) cut it into segments A_s, A_e, A_e1, ... running from start
//   to k1, between split points and from kn to the end; at each split point a
//   connector A_c, A_c1, ... lasting two epsilons hands over from one segment
//   to the next through three fresh Boolean fluents f_s, f_c, f_e (with A's
//   parameters). Each statement moves to the segments its timing covers; an
//   untimed statement that does not mention the duration goes to the first
//   segment at its start.
// Keeps: everything else; actions without such statements are copied.
// Refuses: structured problems, metrics, simulated effects, two duration
//   assignments in one action, offsets that are not constants.
// Plans map back: the first segment's step becomes the step of the input
//   action with its duration, the other chain members' steps merge into it,
//   and the hand-over fluents leave the post-conditions.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "compilers/basic_transformer.hpp"
#include "core/numbers.hpp"

namespace dravo::model {

class FluentImpl;

class IntermediateEffectsCompiler : public BasicTransformer {
 public:
  IntermediateEffectsCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem,
                              rational epsilon);
  ~IntermediateEffectsCompiler() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

  // A fluent name not handed out before: the fluent's own name when `suffix`
  // is null, else "f_" and the suffix; on a clash the base name followed by
  // the running counter. The reference stays valid while the compiler lives.
  const std::string& get_fluent_fresh_name(const std::shared_ptr<FluentImpl>& fluent,
                                           const char* suffix);
  // The same for actions: the action's name, and "_" and the suffix when given.
  const std::string& get_action_fresh_name(const std::shared_ptr<ActionImpl>& action,
                                           const char* suffix);

 protected:
  void do_computation() override;

 private:
  struct Run;
  class Chain;

  void reserve_input_names();
  void compile_action(Run& run, const std::shared_ptr<ActionImpl>& action);
  const std::string& fresh_name(const std::string& base, std::unordered_set<std::string>& used,
                                const std::unordered_set<std::string>& other, int& counter);
  Node* filtered_post_condition(Node* post_condition) const;

  rational epsilon;
  int fluent_counter = 1;
  int action_counter = 1;
  std::unordered_set<std::string> used_fluent_names;
  std::unordered_set<std::string> used_action_names;
  // Every action made (segments, connectors, copies) to its input action.
  std::unordered_map<std::shared_ptr<ActionImpl>, std::shared_ptr<ActionImpl>> new_to_old;
  // The first segments and the copies: the actions whose steps start an
  // execution of the input action.
  std::unordered_set<std::shared_ptr<ActionImpl>> execution_heads;
  std::unordered_set<std::shared_ptr<FluentImpl>> chain_fluents;
};

}  // namespace dravo::model

#pragma once

// Grounder: turns a flat problem into one whose actions have no finite-domain
// parameters (boolean, bounded integer, one-valued rational, user type).
//
// Removes: each lifted action, replaced by one ground action <name>_<n> per
//   combination of its finite parameters' values; with `ground_fluents`, the
//   same for fluents and constants, whose applications to constant arguments
//   become applications of the ground ones. With `prune_actions`, ground
//   actions with a condition that simplified to false or with two assignments
//   to one fluent at one time are left out (for PDDL problems, two additions
//   or two deletions of one atom agree and stay), and with `prune_by_initial_state`
//   too those with a condition that the initial value of a fluent no effect
//   changes contradicts, and those that read a number no effect changes and
//   the initial state leaves without value (static_facts.hpp); a ground
//   action that needs a constant without value is always left out.
// Keeps: objects, user types, parameters of other types (as new parameters),
//   statements and label orderings (with ground applications), metrics.
// Plans map back: a ground step becomes its lifted action with the stored
//   values put back at the finite parameters, ground fluents in
//   post-conditions become lifted applications; forward the reverse.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "compilers/basic_transformer.hpp"
#include "compilers/grounding_key.hpp"
#include "compilers/happenings.hpp"

namespace dravo::model {

class ConstantImpl;
class FluentImpl;

class Grounder : public BasicTransformer {
 public:
  // `prune_by_initial_state` counts only with `prune_actions`; the planners'
  // and the validator's chains set it. `changes` says which two assignments
  // to one fluent at one time prune an action: any two, or, for a problem
  // read from PDDL, those that do not agree. With `leave_out_unread_atoms`
  // the output has no initial value that sets false an atom nothing else
  // mentions (unread_atoms.hpp): the planners' copy, not one a caller sees.
  Grounder(const std::shared_ptr<ProblemInstanceImpl>& problem, bool ground_fluents,
           bool prune_actions, bool prune_by_initial_state = false,
           TwoChanges changes = TwoChanges::always_interfere, bool leave_out_unread_atoms = false);
  ~Grounder() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

  // False when `action`, an action of the input, with these arguments was
  // left out as never applicable, so that a plan step naming it cannot be
  // carried forward.
  bool has_ground_action(const std::shared_ptr<ActionImpl>& action,
                         const std::vector<Node*>& arguments) const;

 protected:
  void do_computation() override;

 private:
  // The walkers, domains and output lists of one computation.
  struct Run;
  // A lifted action and the values of its finite-domain parameters.
  using Origin = std::pair<std::shared_ptr<ActionImpl>, std::vector<Node*>>;

  void reintroduce_statements(Run& run) const;
  void ground_fluents_of_input(Run& run);
  void ground_constants_of_input(Run& run);
  void ground_action(Run& run, const std::shared_ptr<ActionImpl>& action);
  void ground_action_without_finite_parameters(Run& run, const std::shared_ptr<ActionImpl>& action);
  void ground_action_combinations(Run& run, const std::shared_ptr<ActionImpl>& action);
  void record_ground_action(Run& run, const std::shared_ptr<ActionImpl>& ground, Origin origin);
  // The lifted name, "_" and the counter, skipping names the input declares.
  std::string next_free_name(const std::string& lifted, std::uint64_t& counter) const;
  // The lifted action of a ground action and its parameters with the stored
  // values put back; `unknown_action` is the message for an action that the
  // grounder did not make.
  Origin lift(const std::shared_ptr<ActionImpl>& action, const std::vector<Node*>& parameters,
              const char* unknown_action) const;

  bool ground_fluents;
  bool prune_actions;
  bool prune_by_initial_state;
  TwoChanges changes;
  bool leave_out_unread_atoms;
  std::uint64_t action_counter = 0;
  std::uint64_t fluent_counter = 0;
  std::uint64_t constant_counter = 0;
  std::unordered_map<std::shared_ptr<ActionImpl>, Origin> ground_actions;
  GroundingTable<ActionImpl> action_groundings;
  GroundingTable<FluentImpl> fluent_groundings;
  GroundingTable<ConstantImpl> constant_groundings;
  // The argument-less application of each ground fluent to the lifted
  // fluent's application to its values.
  std::unordered_map<Node*, Node*> lifted_expressions;
};

}  // namespace dravo::model

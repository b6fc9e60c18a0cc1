// The set compiler's mapping of plans and action instances.

#include <map>

#include "compilers/set_compiler.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {
// Thrown by every lookup in the action correspondences below when an action has no entry.
const char* const kUnknownAction = "Found an action that is unknown to the set compiler!";
}

// Groups the true-valued conjuncts on replacement fluents by set application: the first argument
// is the element, and the rest are applied to the original set fluent. For example, s'(o1, a) ==
// true, s'(o2, a) == false and s'(o3, a) == true become s(a) == {o1, o3}. Conjuncts on
// argument-free references, or on fluents not in new_to_old_fluents, are kept unchanged; a false
// membership adds nothing.
Node* SetCompiler::set_form(Node* post_condition) const {
  if (!post_condition) return nullptr;
  ExpressionFactory& f = input->environment().expression_factory;
  std::vector<Node*> kept;
  // Each set fluent application to its members, in order of first mention.
  std::vector<Node*> sets;
  std::unordered_map<Node*, std::vector<Node*>> members;
  for (std::uint64_t i = 0; i < post_condition->n; ++i) {
    Node* equality = post_condition->children[i];
    Node* reference = equality->children[0];
    if (reference->n == 0) {
      kept.push_back(equality);
      continue;
    }
    auto replaced = new_to_old_fluents.find(f.get_fluent_from_reference(reference));
    if (replaced == new_to_old_fluents.end()) {
      kept.push_back(equality);
      continue;
    }
    if (!f.get_boolean_constant(equality->children[1])) continue;
    Node* set = f.make_fluent_reference(
        replaced->second,
        std::vector<Node*>(reference->children + 1, reference->children + reference->n));
    // Grouping is by the node pointer of the rebuilt set reference.
    auto [entry, added] = members.try_emplace(set);
    if (added) sets.push_back(set);
    entry->second.push_back(reference->children[0]);
  }
  // Sets follow their first mention, not the hash order of members, so the output order depends
  // only on the input.
  for (Node* set : sets) kept.push_back(f.make_equals(set, f.make_set_constant(members[set])));
  return f.make_and(kept);
}

// Each step's compiled action is looked up in new_to_old; an unknown action stops the rebuild with
// InternalError.
std::shared_ptr<Plan> SetCompiler::map_back(const std::shared_ptr<Plan>& plan) const {
  auto map_step = [&](const StepMapping& step) {
    auto found = new_to_old.find(step.action);
    if (found == new_to_old.end()) throw InternalError(kUnknownAction);
    return StepMapping{nullptr, found->second, step.parameters, set_form(step.post_condition),
                       StepDuration::always};
  };
  return rebuild_plan(plan, map_step, "the set compiler");
}

ActionInstance SetCompiler::map_back(const std::shared_ptr<InstanceImpl>&,
                                     const std::shared_ptr<ActionImpl>& action,
                                     const std::vector<Node*>& parameters) const {
  auto found = new_to_old.find(action);
  if (found == new_to_old.end()) throw InternalError(kUnknownAction);
  return ActionInstance(nullptr, found->second, parameters);
}

std::vector<ConditionalActionInstance> SetCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>& action,
    const std::vector<Node*>& parameters) const {
  // Forward mapping uses old_to_new, the reverse of the map_back lookups.
  return map_instance_forward(old_to_new, action, parameters);
}

std::shared_ptr<TimeTriggeredPlan> SetCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  return map_plan_forward(plan, old_to_new, kUnknownAction, "the set compiler");
}

}  // namespace dravo::model

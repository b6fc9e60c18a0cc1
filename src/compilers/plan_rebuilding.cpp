/*
 * Rebuilds time-triggered and partial-order plans step by step through a transformer's StepMapper,
 * which receives each old step's instance, action, parameters and post-condition and returns the
 * new parts, or nothing to drop the step. The time-triggered path walks the steps by start time
 * and checks each merged step against the executions already started. The partial-order path maps
 * every step in id order, adds the own steps, resolves merged steps to their targets through
 * precedence_order and merge_targets, and only then copies the precedences. map_plan_forward and
 * map_instance_forward wrap this for transformers with a one-to-one action correspondence.
 */
#include "compilers/plan_rebuilding.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/errors.hpp"
#include "model/action.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

using StepPtr = POTPlan::StepPtr;

template <typename Step>
StepMapping parts_of(const Step& step) {
  // Only the first four members are taken from the step; the rest keep their defaults (kept
  // duration, own step), so a mapper that returns its argument unchanged copies the step as it
  // was.
  return StepMapping{step.instance, step.action, step.parameters, step.post_condition};
}

// The new step's duration; none for a step without one.
template <typename Step>
std::optional<rational> new_duration(const Step& old_step, const StepMapping& mapped) {
  // kept is left to the checks after the switch, which look at has_duration; always returns the
  // stored duration whether or not the old step had one.
  switch (mapped.duration) {
    case StepDuration::always:
      return old_step.duration;
    case StepDuration::none:
      return std::nullopt;
    case StepDuration::given:
      return mapped.given_duration;
    case StepDuration::kept:
      break;
  }
  if (old_step.has_duration) return old_step.duration;
  return std::nullopt;
}

// One execution of an action: what merged steps are matched on.
using ExecutionKey = std::tuple<model::InstanceImpl*, model::ActionImpl*, std::vector<Node*>>;

// Instance and action are compared by pointer and parameters by node pointer, so two steps share
// an execution only when the mapper returned the very same objects and nodes.
ExecutionKey key_of(const StepMapping& mapped) {
  return {mapped.instance.get(), mapped.action.get(), mapped.parameters};
}

[[noreturn]] void no_execution_before(const StepMapping& mapped) {
  throw InternalError("Found a step that continues an execution of ")
      << mapped.action->name() << " that no earlier step starts";
}

// The steps in the order of the precedences: a step after all its
// predecessors, among the steps free at a time the smallest number first.
// Steps on a cycle of precedences come last, by number.
std::vector<StepPtr> precedence_order(const POTPlan& plan) {
  // A priority_queue's top is its largest element under the comparator, so comparing by greater id
  // puts the smallest id on top: free steps 7 and 3 give 3 first.
  auto by_id = [](const StepPtr& a, const StepPtr& b) { return a->id > b->id; };
  std::priority_queue<StepPtr, std::vector<StepPtr>, decltype(by_id)> free(by_id);
  std::unordered_map<StepPtr, std::size_t> waiting;
  std::unordered_map<StepPtr, std::vector<StepPtr>> successors;
  for (const auto& step : plan.get_steps()) {
    const auto& predecessors = plan.get_predecessors(step);
    // The count of unplaced predecessors; a step enters the queue when it drops to zero.
    waiting[step] = predecessors.size();
    for (const auto& predecessor : predecessors) successors[predecessor].push_back(step);
    if (predecessors.empty()) free.push(step);
  }
  std::vector<StepPtr> order;
  std::unordered_set<StepPtr> placed;
  while (!free.empty()) {
    StepPtr step = free.top();
    free.pop();
    order.push_back(step);
    placed.insert(step);
    for (const auto& successor : successors[step]) {
      if (--waiting[successor] == 0) free.push(successor);
    }
  }
  // Steps on a cycle, or after one, never reach zero, so they are appended here in id order after
  // all the others.
  for (const auto& step : plan.steps_by_id()) {
    if (placed.count(step) == 0) order.push_back(step);
  }
  return order;
}

// Each merged step to the own step of its execution.
std::unordered_map<StepPtr, StepPtr> merge_targets(
    const POTPlan& plan, const std::unordered_map<StepPtr, StepMapping>& mapped) {
  std::unordered_map<StepPtr, StepPtr> targets;
  // With no merged step the precedence walk is skipped; the empty map redirects nothing.
  bool merging = std::any_of(mapped.begin(), mapped.end(),
                             [](const auto& m) { return m.second.fate == StepFate::merged; });
  if (!merging) return targets;
  // A later own step with the same key overwrites the earlier one, so a merged step attaches to
  // the nearest own step before it in precedence order.
  std::map<ExecutionKey, StepPtr> last_started;
  for (const auto& step : precedence_order(plan)) {
    auto m = mapped.find(step);
    if (m == mapped.end()) continue;  // dropped
    const StepMapping& mapping = m->second;
    if (mapping.fate == StepFate::own_step) {
      last_started[key_of(mapping)] = step;
    } else if (mapping.fate == StepFate::merged) {
      auto found = last_started.find(key_of(mapping));
      if (found == last_started.end()) no_execution_before(mapping);
      // Targets are old steps; rebuild_plan turns them into the new steps made for them.
      targets[step] = found->second;
    }
  }
  return targets;
}

}  // namespace

std::shared_ptr<TimeTriggeredPlan> rebuild_plan(const TimeTriggeredPlan& plan,
                                                const StepMapper& map_step) {
  auto rebuilt = std::make_shared<TimeTriggeredPlan>(plan.environment());
  // Kept over the whole walk, so a merged step only needs some own step of its execution at an
  // earlier start, or earlier within the same start; the merged step itself adds nothing.
  std::set<ExecutionKey> started;
  for (const auto& [start, steps] : plan.get_steps()) {
    for (const auto& step : steps) {
      std::optional<StepMapping> kept = map_step(parts_of(*step));
      if (!kept) continue;
      const StepMapping& mapped = *kept;
      if (mapped.fate == StepFate::merged) {
        if (started.count(key_of(mapped)) == 0) no_execution_before(mapped);
        continue;
      }
      started.insert(key_of(mapped));
      if (auto duration = new_duration(*step, mapped)) {
        rebuilt->add_step(
            std::make_shared<TimeTriggeredStep>(start, mapped.action, mapped.parameters, *duration,
                                                mapped.post_condition, mapped.instance));
      } else {
        rebuilt->add_step(std::make_shared<TimeTriggeredStep>(
            start, mapped.action, mapped.parameters, mapped.post_condition, mapped.instance));
      }
    }
  }
  return rebuilt;
}

std::shared_ptr<POTPlan> rebuild_plan(const POTPlan& plan, const StepMapper& map_step) {
  auto rebuilt = std::make_shared<POTPlan>(plan.environment());
  std::unordered_map<StepPtr, StepMapping> mapped;
  std::unordered_set<StepPtr> dropped;
  // Ascending ids make the new steps' numbering the same on every run; all three passes reuse this
  // order.
  const std::vector<StepPtr> steps = plan.steps_by_id();
  for (const auto& step : steps) {
    std::optional<StepMapping> kept = map_step(parts_of(*step));
    if (kept) {
      mapped.emplace(step, std::move(*kept));
    } else {
      dropped.insert(step);
    }
  }

  std::unordered_map<StepPtr, StepPtr> new_steps;
  for (const auto& step : steps) {
    auto m = mapped.find(step);
    // Only own steps create new steps; merged steps are filled in below and dropped steps skipped.
    if (m == mapped.end() || m->second.fate != StepFate::own_step) continue;
    const StepMapping& own = m->second;
    auto duration = new_duration(*step, own);
    new_steps[step] = duration ? rebuilt->add_step(step->delay, own.action, own.parameters,
                                                   *duration, own.post_condition, own.instance)
                               : rebuilt->add_step(step->delay, own.action, own.parameters,
                                                   own.post_condition, own.instance);
  }
  // Each target is an own step added in the loop above, so the merged step shares its target's new
  // step.
  for (const auto& [step, target] : merge_targets(plan, mapped))
    new_steps[step] = new_steps[target];

  for (const auto& step : steps) {
    if (dropped.count(step)) continue;
    // at() finds every step that is not dropped: own steps were added and merged ones got their
    // target's step.
    const StepPtr& after = new_steps.at(step);
    for (const auto& predecessor : plan.get_predecessors(step)) {
      if (dropped.count(predecessor)) continue;
      auto found = new_steps.find(predecessor);
      // A predecessor that is neither dropped nor in new_steps is one that steps_by_id did not
      // return.
      if (found == new_steps.end()) {
        throw InternalError("Trying to access precedences of a non-existing step!");
      }
      // Never a step before itself: steps of one execution merged into one
      // order nothing, and a plan with a step before itself cannot be run.
      if (found->second == after) continue;
      rebuilt->add_precedence(found->second, after);
    }
  }
  return rebuilt;
}

std::vector<Node*> post_condition_operands(Node* post_condition) {
  // A conjunction gives its n children copied into a vector; anything else is the single operand:
  // (and a b) gives {a, b}, a gives {a}.
  if (post_condition->payload->kind == AND) {
    return {post_condition->children, post_condition->children + post_condition->n};
  }
  return {post_condition};
}

std::shared_ptr<Plan> rebuild_plan(const std::shared_ptr<Plan>& plan, const StepMapper& map_step,
                                   const std::string& transformer_name) {
  // A null pointer fails both casts and reaches the throw.
  if (auto pot = std::dynamic_pointer_cast<POTPlan>(plan)) return rebuild_plan(*pot, map_step);
  if (auto ttp = std::dynamic_pointer_cast<TimeTriggeredPlan>(plan)) {
    return rebuild_plan(*ttp, map_step);
  }
  throw InternalError("Unknown plan kind to be converted by ") << transformer_name;
}

std::shared_ptr<TimeTriggeredPlan> map_plan_forward(const std::shared_ptr<TimeTriggeredPlan>& plan,
                                                    const ActionCorrespondence& old_to_new,
                                                    const char* unknown_action,
                                                    const std::string& transformer_name) {
  if (!plan) throw InternalError("Unknown plan kind to be converted by ") << transformer_name;
  // Keeps the parameters and the default kept duration; instance and post-condition become null.
  auto map_step = [&](const StepMapping& step) {
    auto found = old_to_new.find(step.action);
    if (found == old_to_new.end()) throw InternalError(unknown_action);
    return StepMapping{nullptr, found->second, step.parameters, nullptr};
  };
  return rebuild_plan(*plan, map_step);
}

std::vector<model::ConditionalActionInstance> map_instance_forward(
    const ActionCorrespondence& old_to_new, const std::shared_ptr<model::ActionImpl>& action,
    const std::vector<Node*>& parameters) {
  // An action without an output action gives a null action here rather than the error
  // map_plan_forward raises.
  auto found = old_to_new.find(action);
  return {model::ConditionalActionInstance(
      nullptr, found == old_to_new.end() ? nullptr : found->second, parameters, nullptr)};
}

}  // namespace dravo

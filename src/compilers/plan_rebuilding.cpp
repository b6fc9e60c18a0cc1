#include "compilers/plan_rebuilding.hpp"

#include <unordered_map>
#include <unordered_set>

#include "core/errors.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

template <typename Step>
StepMapping parts_of(const Step& step) {
  return StepMapping{step.instance, step.action, step.parameters, step.post_condition};
}

template <typename Step>
bool has_duration(const Step& old_step, const StepMapping& mapped) {
  switch (mapped.duration) {
    case StepDuration::always:
      return true;
    case StepDuration::none:
      return false;
    case StepDuration::kept:
      break;
  }
  return old_step.has_duration;
}

}  // namespace

std::shared_ptr<TimeTriggeredPlan> rebuild_plan(const TimeTriggeredPlan& plan,
                                                const StepMapper& map_step) {
  auto rebuilt = std::make_shared<TimeTriggeredPlan>(plan.environment());
  for (const auto& [start, steps] : plan.get_steps()) {
    for (const auto& step : steps) {
      std::optional<StepMapping> kept = map_step(parts_of(*step));
      if (!kept) continue;
      const StepMapping& mapped = *kept;
      if (has_duration(*step, mapped)) {
        rebuilt->add_step(std::make_shared<TimeTriggeredStep>(
            start, mapped.action, mapped.parameters, step->duration, mapped.post_condition,
            mapped.instance));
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
  std::unordered_map<POTPlan::StepPtr, POTPlan::StepPtr> new_steps;
  std::unordered_set<POTPlan::StepPtr> dropped;
  const std::vector<POTPlan::StepPtr> steps = plan.steps_by_id();
  for (const auto& step : steps) {
    std::optional<StepMapping> kept = map_step(parts_of(*step));
    if (!kept) {
      dropped.insert(step);
      continue;
    }
    const StepMapping& mapped = *kept;
    new_steps[step] =
        has_duration(*step, mapped)
            ? rebuilt->add_step(step->delay, mapped.action, mapped.parameters, step->duration,
                                mapped.post_condition, mapped.instance)
            : rebuilt->add_step(step->delay, mapped.action, mapped.parameters,
                                mapped.post_condition, mapped.instance);
  }
  for (const auto& step : steps) {
    const auto& predecessors = plan.get_predecessors(step);
    if (dropped.count(step)) continue;
    for (const auto& predecessor : predecessors) {
      if (dropped.count(predecessor)) continue;
      auto found = new_steps.find(predecessor);
      if (found == new_steps.end()) {
        throw InternalError("Trying to access precedences of a non-existing step!");
      }
      rebuilt->add_precedence(found->second, new_steps[step]);
    }
  }
  return rebuilt;
}

std::shared_ptr<Plan> rebuild_plan(const std::shared_ptr<Plan>& plan, const StepMapper& map_step,
                                   const std::string& transformer_name) {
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
  auto map_step = [&](const StepMapping& step) {
    auto found = old_to_new.find(step.action);
    if (found == old_to_new.end()) throw InternalError(unknown_action);
    return StepMapping{nullptr, found->second, step.parameters, nullptr};
  };
  return rebuild_plan(*plan, map_step);
}

}  // namespace dravo

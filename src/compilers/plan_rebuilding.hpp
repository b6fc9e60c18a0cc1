#pragma once

// Rebuilding a plan step by step, the common work of every transformer's plan
// mapping. A transformer supplies what changes in one step (its object,
// action, parameters and post-condition); everything else is carried over:
//
// - time-triggered plans keep each step's start time and duration, and the
//   order of the steps within one start time;
// - partial-order plans keep each step's delay and duration, number the new
//   steps 1, 2, ... visiting the old steps in ascending id (so the numbering
//   is the same on every run), and reproduce every precedence between the
//   corresponding new steps.
//
// Whether a new step has a duration is the transformer's choice per step
// (StepDuration): kept as the old step had it, always (a step that had none
// gets duration 0), never, or `given_duration`.
//
// A mapper may drop a step by returning no mapping: it leaves the new plan,
// and precedences through it are not bridged (a before dropped before b
// leaves a and b unordered).
//
// A transformer that splits one input action into several output actions may
// merge a step into another: a merged step adds no step; it belongs to the
// nearest preceding own step of the same object, action and parameter values
// (preceding: by start time and then order of addition, or in a
// partial-order plan in the order of the precedences, ties by step number).
// Its precedences move to that step. A merged step without such a step before
// it is an InternalError. No rebuilt plan has a step before itself.
//
// The plan passed in is never changed; the new plan is made on its
// environment, with new steps that share the expression nodes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "compilers/basic_transformer.hpp"
#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo {

class Plan;
class POTPlan;
class TimeTriggeredPlan;

namespace model {
class ActionImpl;
class InstanceImpl;
}  // namespace model

enum class StepDuration { kept, always, none, given };
enum class StepFate { own_step, merged };

// The parts of a step that a transformer maps; the defaults of the last four
// members keep the old step's duration and make a step of its own.
struct StepMapping {
  std::shared_ptr<model::InstanceImpl> instance;
  std::shared_ptr<model::ActionImpl> action;
  std::vector<Node*> parameters;
  Node* post_condition;
  StepDuration duration = StepDuration::kept;
  rational given_duration{};
  StepFate fate = StepFate::own_step;
};

using StepMapper = std::function<std::optional<StepMapping>(const StepMapping&)>;

std::shared_ptr<TimeTriggeredPlan> rebuild_plan(const TimeTriggeredPlan& plan,
                                                const StepMapper& map_step);
std::shared_ptr<POTPlan> rebuild_plan(const POTPlan& plan, const StepMapper& map_step);

// The operands of a post-condition that is a conjunction; any other
// post-condition is its only operand.
std::vector<Node*> post_condition_operands(Node* post_condition);

// Either kind, tested partial-order first. An empty pointer or another kind
// fails with InternalError "Unknown plan kind to be converted by " followed by
// `transformer_name`.
std::shared_ptr<Plan> rebuild_plan(const std::shared_ptr<Plan>& plan, const StepMapper& map_step,
                                   const std::string& transformer_name);

// Each input action to the output action made from it.
using ActionCorrespondence =
    std::unordered_map<std::shared_ptr<model::ActionImpl>, std::shared_ptr<model::ActionImpl>>;

// The forward mapping of a time-triggered plan for transformers that make one
// output action per input action: every step gets its output action, keeps
// its parameters and whether it has a duration, and loses its post-condition
// and context object. An action not in `old_to_new` fails with InternalError
// `unknown_action`; an empty plan pointer with "Unknown plan kind to be
// converted by " followed by `transformer_name`.
std::shared_ptr<TimeTriggeredPlan> map_plan_forward(const std::shared_ptr<TimeTriggeredPlan>& plan,
                                                    const ActionCorrespondence& old_to_new,
                                                    const char* unknown_action,
                                                    const std::string& transformer_name);

// The forward mapping of one action instance for the same transformers: one
// instance of the output action, no context object, the same parameters and
// no condition; the action is empty when no output action was made from it.
std::vector<model::ConditionalActionInstance> map_instance_forward(
    const ActionCorrespondence& old_to_new, const std::shared_ptr<model::ActionImpl>& action,
    const std::vector<Node*>& parameters);

}  // namespace dravo

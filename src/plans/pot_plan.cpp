/*
 * Builds, queries and prints partial-order temporal plans. Steps enter only through add_step,
 * which numbers them and gives each an empty predecessor set, so get_predecessors and
 * schedulable_steps find an entry for every added step. add_precedence then links steps already in
 * the plan. Text output and schedulable_steps go through by_id, since the unordered set of steps
 * has no stable order of its own.
 */
#include "plans/pot_plan.hpp"

#include <algorithm>
#include <ostream>

#include "core/errors.hpp"
#include "plans/step_text.hpp"

namespace dravo {

namespace {

// Copies the set and sorts it by id, which gives printing and scheduling a fixed order.
std::vector<POTPlan::StepPtr> by_id(const POTPlan::StepSet& steps) {
  std::vector<POTPlan::StepPtr> sorted(steps.begin(), steps.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a->id < b->id; });
  return sorted;
}

}  // namespace

// A durative step: has_duration is set and duration is kept as given.
POTStep::POTStep(unsigned long id, const rational& delay, std::shared_ptr<model::ActionImpl> action,
                 const std::vector<Node*>& parameters, const rational& duration,
                 Node* post_condition, std::shared_ptr<model::InstanceImpl> instance)
    : delay(delay),
      action(std::move(action)),
      parameters(parameters),
      duration(duration),
      has_duration(true),
      post_condition(post_condition),
      id(id),
      instance(std::move(instance)) {}

// An instantaneous step: duration 0 with has_duration false, so print writes no duration for it.
POTStep::POTStep(unsigned long id, const rational& delay, std::shared_ptr<model::ActionImpl> action,
                 const std::vector<Node*>& parameters, Node* post_condition,
                 std::shared_ptr<model::InstanceImpl> instance)
    : delay(delay),
      action(std::move(action)),
      parameters(parameters),
      duration(0),
      has_duration(false),
      post_condition(post_condition),
      id(id),
      instance(std::move(instance)) {}

POTPlan::POTPlan(Environment& env) : Plan(env) {}

// The id is taken before insertion: an empty plan gives 1, a plan of two steps gives 3.
POTPlan::StepPtr POTPlan::add_step(const rational& delay, std::shared_ptr<model::ActionImpl> action,
                                   const std::vector<Node*>& parameters, const rational& duration,
                                   Node* post_condition,
                                   std::shared_ptr<model::InstanceImpl> instance) {
  return insert(std::make_shared<POTStep>(steps.size() + 1, delay, std::move(action), parameters,
                                          duration, post_condition, std::move(instance)));
}

POTPlan::StepPtr POTPlan::add_step(const rational& delay, std::shared_ptr<model::ActionImpl> action,
                                   const std::vector<Node*>& parameters, Node* post_condition,
                                   std::shared_ptr<model::InstanceImpl> instance) {
  return insert(std::make_shared<POTStep>(steps.size() + 1, delay, std::move(action), parameters,
                                          post_condition, std::move(instance)));
}

// Besides adding the step, default-constructs its empty entry in predecessors, which
// get_predecessors relies on.
POTPlan::StepPtr POTPlan::insert(StepPtr step) {
  steps.insert(step);
  predecessors[step];
  return step;
}

// Checks membership first so a foreign step never gets an entry. The set makes a repeated
// precedence a no-op, and no cycle is checked.
void POTPlan::add_precedence(StepPtr a, StepPtr b) {
  if (steps.count(b) == 0 || steps.count(a) == 0) {
    throw InternalError(
        "Trying to set the precedence of a node that does not belong to this POTPlan");
  }
  predecessors[b].insert(std::move(a));
}

// Uses find, not operator[], so an unknown step throws instead of being added.
const POTPlan::StepSet& POTPlan::get_predecessors(const StepPtr& step) const {
  const auto entry = predecessors.find(step);
  if (entry == predecessors.end()) {
    throw InternalError("Trying to access precedences of a non-existing step!");
  }
  return entry->second;
}

// A step with no predecessors is ready, as all_of is true on an empty set. With step 2 after step
// 1, an empty done gives [1] and done {1} gives [2].
std::vector<POTPlan::StepPtr> POTPlan::schedulable_steps(StepSet done) const {
  std::vector<StepPtr> result;
  for (const StepPtr& step : steps_by_id()) {
    if (done.count(step) != 0) continue;
    const StepSet& before = get_predecessors(step);
    const bool ready = std::all_of(before.begin(), before.end(),
                                   [&](const StepPtr& p) { return done.count(p) != 0; });
    if (ready) result.push_back(step);
  }
  return result;
}

std::vector<POTPlan::StepPtr> POTPlan::steps_by_id() const {
  return by_id(steps);
}

std::string POTPlan::kind() const {
  return "Partial-Order Temporal Plan";
}

std::ostream& POTPlan::print(std::ostream& out) const {
  return print(out, library_text_form(true));
}

// Delay is written only when positive and duration only for durative steps. The second section
// skips steps without predecessors and lists the others' predecessors in ascending id,
// comma-separated.
std::ostream& POTPlan::print(std::ostream& out, const PlanTextForm& form) const {
  const std::vector<StepPtr> ordered = steps_by_id();
  out << "Steps to execute:\n";
  for (const StepPtr& step : ordered) {
    out << ' ' << step->id << ") ";
    write_action_call(out, step->instance.get(), *step->action, step->parameters, form);
    if (step->delay > 0) {
      out << " with delay ";
      write_plan_number(out, step->delay, form.numbers);
    }
    if (step->has_duration) {
      out << " with duration ";
      write_plan_number(out, step->duration, form.numbers);
    }
    out << '\n';
  }
  out << "Subject to:\n";
  for (const StepPtr& step : ordered) {
    const StepSet& before = get_predecessors(step);
    if (before.empty()) continue;
    out << ' ' << step->id << " > ";
    const char* separator = "";
    for (const StepPtr& p : by_id(before)) {
      out << separator << p->id;
      separator = ", ";
    }
    out << '\n';
  }
  return out;
}

}  // namespace dravo

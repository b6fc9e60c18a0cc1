/*
 * Builds time-triggered steps, keeps a plan's steps in an ordered map by start time, counts them
 * and writes them as text. add_step appends each step after the others at its time. print walks
 * times ascending and passes each step to write_step_line, using a text form chosen from the
 * "rational-precision" option.
 */
#include "plans/time_triggered_plan.hpp"

#include <iterator>
#include <ostream>

#include "core/environment.hpp"
#include "plans/step_text.hpp"

namespace dravo {

Plan::~Plan() = default;

TimeTriggeredStep::TimeTriggeredStep(const rational& start_time,
                                     std::shared_ptr<model::ActionImpl> action,
                                     const std::vector<Node*>& parameters, const rational& duration,
                                     Node* post_condition,
                                     std::shared_ptr<model::InstanceImpl> instance)
    : start_time(start_time),
      action(std::move(action)),
      parameters(parameters),
      duration(duration),
      has_duration(true),
      post_condition(post_condition),
      instance(std::move(instance)) {}

// Without a duration, duration is stored as 0, so readers must test has_duration rather than the
// zero.
TimeTriggeredStep::TimeTriggeredStep(const rational& start_time,
                                     std::shared_ptr<model::ActionImpl> action,
                                     const std::vector<Node*>& parameters, Node* post_condition,
                                     std::shared_ptr<model::InstanceImpl> instance)
    : start_time(start_time),
      action(std::move(action)),
      parameters(parameters),
      duration(0),
      has_duration(false),
      post_condition(post_condition),
      instance(std::move(instance)) {}

TimeTriggeredPlan::TimeTriggeredPlan(Environment& env) : Plan(env) {}

void TimeTriggeredPlan::add_step(std::shared_ptr<TimeTriggeredStep> step) {
  // Steps mostly come in order of time (a plan file, a schedule): comparing
  // with the latest time first spares a search through the map, whose every
  // comparison of exact numbers is costly.
  if (!steps.empty()) {
    // Safe to take only because steps is non-empty here.
    auto last = std::prev(steps.end());
    if (last->first == step->start_time) {
      last->second.push_back(std::move(step));
      return;
    }
    if (last->first < step->start_time) {
      // The new time is greater than every key, so the hint at end() makes the insertion constant
      // time.
      auto added = steps.emplace_hint(steps.end(), step->start_time,
                                      std::vector<std::shared_ptr<TimeTriggeredStep>>{});
      added->second.push_back(std::move(step));
      return;
    }
  }
  // An earlier time, or an empty map, takes a full lookup; operator[] creates the empty vector for
  // a new time.
  steps[step->start_time].push_back(std::move(step));
}

unsigned long TimeTriggeredPlan::size() const {
  unsigned long count = 0;
  // Counts steps, not distinct times: two steps at 0 and one at 3 give 3.
  for (const auto& [time, at_time] : steps) count += at_time.size();
  return count;
}

std::string TimeTriggeredPlan::kind() const {
  return "Time-Triggered Plan";
}

std::ostream& TimeTriggeredPlan::print(std::ostream& out) const {
  // The option is read afresh on every print.
  const PlanTextForm form =
      library_text_form(env_.configuration.get_boolean_value("rational-precision"));
  for (const auto& [time, at_time] : steps) {
    for (const auto& step : at_time) {
      write_step_line(out, *step, form);
      out << '\n';
    }
  }
  return out;
}

}  // namespace dravo

#include "kept_separations.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "plans/step_text.hpp"

namespace dravo::tool {

namespace {

using Step = std::shared_ptr<TimeTriggeredStep>;

// A time point of the plan (a start or an end of a step) and where the
// printed text puts it.
struct Happening {
  rational planned;
  rational printed;
};

std::vector<Step> steps_in_order(const TimeTriggeredPlan& plan) {
  std::vector<Step> steps;
  for (const auto& [time, at_time] : plan.get_steps()) {
    steps.insert(steps.end(), at_time.begin(), at_time.end());
  }
  return steps;
}

std::string call_text(const TimeTriggeredStep& step) {
  std::ostringstream text;
  write_action_call(text, step.instance.get(), *step.action, step.parameters);
  return text.str();
}

std::string number_text(const rational& value) {
  std::ostringstream text;
  text << static_cast<double>(value);
  return text.str();
}

std::string moved(const Happening& first, const Happening& second, const char* what) {
  return "the printed times put the happenings at " + number_text(first.planned) + " and " +
         number_text(second.planned) + " at " + number_text(first.printed) + " and " +
         number_text(second.printed) + ", " + what;
}

// Steps are paired in the order of the two plans: a text that moves a start
// past another one shows as two steps that differ.
std::optional<std::string> pair_happenings(const TimeTriggeredPlan& plan,
                                           const TimeTriggeredPlan& printed,
                                           std::vector<Happening>& happenings) {
  const std::vector<Step> planned_steps = steps_in_order(plan);
  const std::vector<Step> printed_steps = steps_in_order(printed);
  if (planned_steps.size() != printed_steps.size()) return "the printed text has other steps";
  for (std::size_t i = 0; i < planned_steps.size(); ++i) {
    const TimeTriggeredStep& step = *planned_steps[i];
    const TimeTriggeredStep& line = *printed_steps[i];
    if (call_text(step) != call_text(line)) {
      return "the printed times reorder the steps " + call_text(step) + " and " + call_text(line);
    }
    happenings.push_back({step.start_time, line.start_time});
    if (!step.has_duration) continue;
    if (step.duration > rational(0) && line.duration <= rational(0)) {
      return "the duration of " + call_text(step) + " is printed as " + number_text(line.duration);
    }
    happenings.push_back({step.start_time + step.duration, line.start_time + line.duration});
  }
  return std::nullopt;
}

// Happenings sorted by planned time: one time stays one time, order stays
// (or meets), and each happening keeps its distance from every earlier one at
// least epsilon before it, that is from the latest printed of those.
std::optional<std::string> kept_apart(std::vector<Happening> happenings,
                                      const rational& epsilon) {
  std::sort(happenings.begin(), happenings.end(),
            [](const Happening& a, const Happening& b) { return a.planned < b.planned; });
  std::vector<std::size_t> latest(happenings.size());  // index of the latest printed so far
  std::size_t far_end = 0;  // happenings before this one lie at least epsilon earlier
  for (std::size_t i = 0; i < happenings.size(); ++i) {
    latest[i] = i > 0 && happenings[latest[i - 1]].printed > happenings[i].printed ? latest[i - 1]
                                                                                     : i;
    if (i == 0) continue;
    const Happening& previous = happenings[i - 1];
    const Happening& current = happenings[i];
    if (previous.planned == current.planned && previous.printed != current.printed) {
      return moved(previous, current, "one time in the plan");
    }
    if (happenings[latest[i - 1]].printed > current.printed) {
      return moved(happenings[latest[i - 1]], current, "in the other order");
    }
    while (current.planned - happenings[far_end].planned >= epsilon) ++far_end;
    if (far_end == 0) continue;
    const Happening& earlier = happenings[latest[far_end - 1]];
    if (current.printed - earlier.printed < epsilon) {
      return moved(earlier, current, "closer than plan-epsilon");
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> separation_fault(const TimeTriggeredPlan& plan,
                                            const TimeTriggeredPlan& printed,
                                            const rational& epsilon) {
  std::vector<Happening> happenings;
  if (auto fault = pair_happenings(plan, printed, happenings)) return fault;
  return kept_apart(std::move(happenings), epsilon);
}

}  // namespace dravo::tool

#include "kept_separations.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "plans/step_text.hpp"

namespace dravo::tool {

namespace {

using Step = std::shared_ptr<TimeTriggeredStep>;

// A start or an end of a step: where the plan puts it and where the printed
// text does.
struct StepEndpoint {
  rational planned;
  rational printed;
  std::size_t step;  // the step's place in the plan
};

std::vector<Step> steps_in_order(const TimeTriggeredPlan& plan) {
  std::vector<Step> steps;
  for (const auto& [time, at_time] : plan.get_steps()) {
    steps.insert(steps.end(), at_time.begin(), at_time.end());
  }
  return steps;
}

std::string number_text(const rational& value) {
  std::ostringstream text;
  write_plan_number(text, value, PlanNumbers{PlanNumbers::Kind::decimal, 9});
  return text.str();
}

std::string moved(const StepEndpoint& first, const StepEndpoint& second, const char* what) {
  return "the printed times put the happenings at " + number_text(first.planned) + " and " +
         number_text(second.planned) + " at " + number_text(first.printed) + " and " +
         number_text(second.printed) + ", " + what;
}

// Steps are paired in the order of the two plans: a text that moves a start
// past another one shows as two steps that differ.
std::optional<std::string> pair_endpoints(const TimeTriggeredPlan& plan,
                                          const TimeTriggeredPlan& printed,
                                          std::vector<StepEndpoint>& endpoints,
                                          const PlanNaming& naming) {
  const auto call_text = [&naming](const TimeTriggeredStep& step) {
    return naming.call_text(step);
  };
  const std::vector<Step> planned_steps = steps_in_order(plan);
  const std::vector<Step> printed_steps = steps_in_order(printed);
  if (planned_steps.size() != printed_steps.size()) return "the printed text has other steps";
  for (std::size_t i = 0; i < planned_steps.size(); ++i) {
    const TimeTriggeredStep& step = *planned_steps[i];
    const TimeTriggeredStep& line = *printed_steps[i];
    if (call_text(step) != call_text(line)) {
      return "the printed times reorder the steps " + call_text(step) + " and " + call_text(line);
    }
    endpoints.push_back({step.start_time, line.start_time, i});
    if (!step.has_duration) continue;
    if (step.duration > rational(0) && line.duration <= rational(0)) {
      return "the duration of " + call_text(step) + " is printed as " + number_text(line.duration);
    }
    endpoints.push_back({step.start_time + step.duration, line.start_time + line.duration, i});
  }
  return std::nullopt;
}

// The two endpoints printed latest among a prefix of the endpoints, the
// second of another step than the first: the start and the end of one step
// are kept apart by its duration, not by epsilon. Indices, kNone for none
// (g++ 12 at -O2 takes std::optional members here for uninitialised).
class LatestPrinted {
 public:
  explicit LatestPrinted(const std::vector<StepEndpoint>& endpoints) : endpoints_(endpoints) {}

  void add(std::size_t index) {
    const StepEndpoint& added = endpoints_[index];
    if (first_ == kNone || added.printed > endpoints_[first_].printed) {
      if (first_ != kNone && endpoints_[first_].step != added.step) second_ = first_;
      first_ = index;
    } else if (added.step != endpoints_[first_].step &&
               (second_ == kNone || added.printed > endpoints_[second_].printed)) {
      second_ = index;
    }
  }

  std::optional<std::size_t> latest() const { return index_or_none(first_); }
  // The latest printed of another step than `step`.
  std::optional<std::size_t> other_than(std::size_t step) const {
    if (first_ == kNone) return std::nullopt;
    return index_or_none(endpoints_[first_].step == step ? second_ : first_);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static std::optional<std::size_t> index_or_none(std::size_t index) {
    if (index == kNone) return std::nullopt;
    return index;
  }

  const std::vector<StepEndpoint>& endpoints_;
  std::size_t first_ = kNone;
  std::size_t second_ = kNone;
};

// Endpoints sorted by planned time: one time stays one time, order stays
// (or meets), and each endpoint keeps its distance from every earlier one of
// another step at least epsilon before it, that is from the latest printed of
// those.
std::optional<std::string> kept_apart(std::vector<StepEndpoint> endpoints,
                                      const rational& epsilon) {
  std::sort(endpoints.begin(), endpoints.end(),
            [](const StepEndpoint& a, const StepEndpoint& b) { return a.planned < b.planned; });
  LatestPrinted so_far(endpoints);      // of the endpoints before the current one
  LatestPrinted far_before(endpoints);  // of those at least epsilon before it
  std::size_t far_end = 0;
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    const StepEndpoint& current = endpoints[i];
    if (i > 0) {
      const StepEndpoint& previous = endpoints[i - 1];
      if (previous.planned == current.planned && previous.printed != current.printed) {
        return moved(previous, current, "one time in the plan");
      }
    }
    if (const auto latest = so_far.latest();
        latest && endpoints[*latest].printed > current.printed) {
      return moved(endpoints[*latest], current, "in the other order");
    }
    for (; current.planned - endpoints[far_end].planned >= epsilon; ++far_end) {
      far_before.add(far_end);
    }
    if (const auto earlier = far_before.other_than(current.step);
        earlier && current.printed - endpoints[*earlier].printed < epsilon) {
      return moved(endpoints[*earlier], current, "closer than plan-epsilon");
    }
    so_far.add(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> separation_fault(const TimeTriggeredPlan& plan,
                                            const TimeTriggeredPlan& printed,
                                            const rational& epsilon, const PlanNaming& naming) {
  std::vector<StepEndpoint> endpoints;
  if (auto fault = pair_endpoints(plan, printed, endpoints, naming)) return fault;
  return kept_apart(std::move(endpoints), epsilon);
}

}  // namespace dravo::tool

#include "plan_decimals.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/decimal_text.hpp"
#include "core/rounding.hpp"

namespace dravo::tool {

namespace {

using Step = std::shared_ptr<TimeTriggeredStep>;

// A start or an end of a step, at its time in the plan.
struct StepEndpoint {
  rational planned;
  std::size_t step;  // the step's place in the plan
  bool end;
};

// `value` itself when its decimal ends, else the smallest decimal of `places`
// places above it.
rational decimal_at_least(const rational& value, unsigned places) {
  if (has_finite_decimal(value)) return value;
  const rational scale(integer(10).pow(places));
  return rational(ceil(value * scale)) / scale;
}

class DecimalTimes {
 public:
  DecimalTimes(const TimeTriggeredPlan& plan, unsigned places, rational epsilon, bool keep_positive)
      : places_(places), epsilon_(std::move(epsilon)), keep_positive_(keep_positive) {
    for (const auto& [time, at_time] : plan.get_steps()) {
      steps_.insert(steps_.end(), at_time.begin(), at_time.end());
    }
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      endpoints_.push_back({steps_[i]->start_time, i, false});
      if (steps_[i]->has_duration) {
        endpoints_.push_back({steps_[i]->start_time + steps_[i]->duration, i, true});
      }
    }
    // Stable: a start stays before its own end at the same time.
    std::stable_sort(
        endpoints_.begin(), endpoints_.end(),
        [](const StepEndpoint& a, const StepEndpoint& b) { return a.planned < b.planned; });
    starts_.resize(steps_.size());
    ends_.resize(steps_.size());
  }

  TimeTriggeredPlan plan(Environment& env) {
    place_endpoints();
    TimeTriggeredPlan printed(env);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      const TimeTriggeredStep& step = *steps_[i];
      if (!step.has_duration) {
        printed.add_step(std::make_shared<TimeTriggeredStep>(
            *starts_[i], step.action, step.parameters, step.post_condition, step.instance));
        continue;
      }
      printed.add_step(std::make_shared<TimeTriggeredStep>(*starts_[i], step.action,
                                                           step.parameters, *ends_[i] - *starts_[i],
                                                           step.post_condition, step.instance));
    }
    return printed;
  }

 private:
  // Endpoints in planned order, a group of equal planned times at a time:
  // the group prints at the latest time any of its members needs.
  void place_endpoints() {
    std::size_t far = 0;  // endpoints before `far` lie at least epsilon before the group
    std::optional<rational> previous;
    for (std::size_t first = 0, last = 0; first < endpoints_.size(); first = last) {
      const rational& planned = endpoints_[first].planned;
      while (last < endpoints_.size() && endpoints_[last].planned == planned) ++last;
      while (planned - endpoints_[far].planned >= epsilon_) ++far;
      rational time = previous ? *previous : nearest(planned);
      for (std::size_t i = first; i < last; ++i) time = std::max(time, needed(i, far));
      for (std::size_t i = first; i < last; ++i) {
        const StepEndpoint& endpoint = endpoints_[i];
        (endpoint.end ? ends_ : starts_)[endpoint.step] = time;
      }
      previous = time;
    }
  }

  // The smallest positive decimal of `places_` places.
  rational unit() const { return rational(integer(1), integer(10).pow(places_)); }

  rational nearest(const rational& planned) const {
    return decimal_approximation(planned, places_);
  }

  // The earliest time endpoint `index` may print at: rounded to nearest, an
  // end shifted as its start was, and at least epsilon after the latest
  // printed endpoint of another step among the first `far`.
  rational needed(std::size_t index, std::size_t far) const {
    const StepEndpoint& endpoint = endpoints_[index];
    const Step& step = steps_[endpoint.step];
    rational time = nearest(endpoint.planned);
    if (endpoint.end && starts_[endpoint.step]) {
      const rational& start = *starts_[endpoint.step];
      time += start - nearest(step->start_time);
      if (keep_positive_ && step->duration > rational(0)) time = std::max(time, start + unit());
    }
    // Printed times rise with planned ones: the last of the first `far` is
    // the latest printed; a step has only its start before its end.
    std::size_t latest = far;
    if (latest > 0 && endpoints_[latest - 1].step == endpoint.step) --latest;
    if (latest == 0) return time;
    const StepEndpoint& before = endpoints_[latest - 1];
    const rational& printed = *(before.end ? ends_ : starts_)[before.step];
    return std::max(time, decimal_at_least(printed + epsilon_, places_));
  }

  unsigned places_;
  rational epsilon_;
  bool keep_positive_;
  std::vector<Step> steps_;
  std::vector<StepEndpoint> endpoints_;
  std::vector<std::optional<rational>> starts_;  // printed, once placed
  std::vector<std::optional<rational>> ends_;
};

}  // namespace

TimeTriggeredPlan decimal_plan(Environment& env, const TimeTriggeredPlan& plan, unsigned places,
                               const rational& epsilon, bool keep_positive) {
  return DecimalTimes(plan, places, epsilon, keep_positive).plan(env);
}

bool needs_rounding(const TimeTriggeredPlan& plan) {
  for (const auto& [time, at_time] : plan.get_steps()) {
    for (const auto& step : at_time) {
      if (!has_finite_decimal(step->start_time) || !has_finite_decimal(step->duration)) return true;
    }
  }
  return false;
}

}  // namespace dravo::tool

#include "checked_plan_text.hpp"

#include <functional>
#include <optional>
#include <sstream>

#include "plan_decimals.hpp"
#include "plans/plan_number.hpp"
#include "plans/step_text.hpp"
#include "plans/ttp_parser.hpp"

namespace dravo::tool {

namespace {

using NumberWriter = std::function<void(std::ostream&, const rational&)>;

// Decimal places tried in turn for a number whose decimal does not end. The
// validator places events at 5 places and takes a duration computed from
// functions within 1e-5, so the first is enough but for odd cases.
constexpr unsigned kDecimalPlaces[] = {6, 9, 12};

std::string plan_text(const TimeTriggeredPlan& plan, const NumberWriter& write_number) {
  std::ostringstream out;
  for (const auto& [time, at_time] : plan.get_steps()) {
    for (const auto& step : at_time) {
      write_number(out, step->start_time);
      out << ": ";
      write_action_call(out, step->instance.get(), *step->action, step->parameters);
      if (step->has_duration) {
        out << " [";
        write_number(out, step->duration);
        out << ']';
      }
      out << '\n';
    }
  }
  return out.str();
}

// Validates the plan that `text` reads back as.
class TextChecker {
 public:
  TextChecker(Environment& env, const Problem& problem)
      : reader_(env, problem), validator_(env, problem) {}

  CheckedPlanText check(std::string text) const {
    std::istringstream in(text);
    in >> std::noskipws;
    ValidationResult verdict = validator_.validate(reader_.parse(in));
    return {std::move(text), std::move(verdict)};
  }

 private:
  TTPParser reader_;
  TTValidator validator_;
};

// True when a time or duration of the plan has no finite decimal.
bool needs_rounding(const TimeTriggeredPlan& plan) {
  for (const auto& [time, at_time] : plan.get_steps()) {
    for (const auto& step : at_time) {
      if (!decimal_ends(step->start_time) || !decimal_ends(step->duration)) return true;
    }
  }
  return false;
}

std::string decimal_text(const TimeTriggeredPlan& plan, unsigned places) {
  return plan_text(plan, [places](std::ostream& out, const rational& value) {
    write_decimal(out, value, places);
  });
}

// The rounded texts in turn, then the exact one, up to the first that
// validates; else the first.
CheckedPlanText check_rounded_texts(const TextChecker& checker, const TimeTriggeredPlan& plan) {
  std::optional<CheckedPlanText> first;
  for (const unsigned places : kDecimalPlaces) {
    CheckedPlanText checked = checker.check(decimal_text(plan, places));
    if (checked.verdict.valid) return checked;
    if (!first) first = std::move(checked);
  }
  CheckedPlanText exact = checker.check(plan_text(plan, write_exact_time));
  return exact.verdict.valid ? exact : std::move(*first);
}

}  // namespace

CheckedPlanText checked_plan_text(Environment& env, const Problem& problem,
                                  const TimeTriggeredPlan& plan, bool exact) {
  const TextChecker checker(env, problem);
  if (exact) return checker.check(plan_text(plan, write_exact_time));
  if (needs_rounding(plan)) return check_rounded_texts(checker, plan);
  return checker.check(decimal_text(plan, 0));
}

}  // namespace dravo::tool

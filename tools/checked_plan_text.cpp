#include "checked_plan_text.hpp"

#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/errors.hpp"
#include "core/plan_epsilon.hpp"
#include "encoders/pddl_plan_naming.hpp"
#include "kept_separations.hpp"
#include "plan_decimals.hpp"
#include "plans/ttp_parser.hpp"

namespace dravo::tool {

namespace {

constexpr unsigned kLastPlaces = 15;

// PDDL planners print at least milliseconds ("3.000").
constexpr unsigned kPddlMinPlaces = 3;

std::string plan_text(const TimeTriggeredPlan& plan, const PlanTextForm& form) {
  std::ostringstream out;
  for (const auto& [time, at_time] : plan.get_steps()) {
    for (const auto& step : at_time) {
      write_step_line(out, *step, form);
      out << '\n';
    }
  }
  return out.str();
}

// Verdicts name what they are about as the text names it.
std::unique_ptr<PlanNaming> naming_of(const PlanTextForm& form) {
  if (form.syntax == StepSyntax::pddl) return std::make_unique<PddlPlanNaming>(form);
  return std::make_unique<PlanNaming>();
}

// Reads a text back, then judges what it reads as.
class TextChecker {
 public:
  TextChecker(Environment& env, const Problem& problem, const TimeTriggeredPlan& plan)
      : problem_(problem),
        reader_(env, problem),
        validator_(env, problem),
        plan_(plan),
        epsilon_(plan_epsilon(env.configuration)) {}

  const rational& epsilon() const { return epsilon_; }

  // The text of `plan` in `form`, with the verdict on it: invalid too when
  // the text does not keep the separations of the plan planned.
  CheckedPlanText check(const TimeTriggeredPlan& plan, const PlanTextForm& form) const {
    CheckedPlanText checked{plan_text(plan, form), {}, form};
    std::istringstream in(checked.text);
    in >> std::noskipws;
    const auto read = read_back(in);
    const std::unique_ptr<PlanNaming> naming = naming_of(form);
    const std::optional<std::string> fault = separation_fault(plan_, *read, epsilon_, *naming);
    checked.verdict = validator_.validate(read, *naming, verdict_rules(problem_));
    if (fault && checked.verdict.valid) checked.verdict = {false, *fault};
    return checked;
  }

 private:
  // The text as --validate reads the output saved. A text it would refuse (a
  // duration that multiplies long numbers, past the plan reader's limit on
  // digits) is not printed with a verdict.
  std::shared_ptr<TimeTriggeredPlan> read_back(std::istream& in) const {
    try {
      return reader_.parse_either(in);
    } catch (const ParserError& error) {
      throw std::runtime_error(std::string("The plan found has no text that reads back: ") +
                               error.what());
    }
  }

  const Problem& problem_;
  TTPParser reader_;
  TTValidator validator_;
  const TimeTriggeredPlan& plan_;
  rational epsilon_;
};

PlanTextForm decimal_form(const Problem& problem, unsigned places) {
  PlanTextForm form;
  form.numbers.kind = PlanNumbers::Kind::decimal;
  form.numbers.places = places;
  if (problem->from_pddl) {
    form.syntax = StepSyntax::pddl;
    form.spellings = &problem->pddl_spellings;
    form.numbers = pddl_plan_numbers(places);
  }
  return form;
}

// The rounded texts in turn up to the first that is kept and validates, else
// the first with what it breaks. An ANML problem's plan falls back on its
// exact text, which no PDDL tool needs to read; a PDDL problem's plan always
// prints in PDDL's form, rounded to nearest, else with positive durations
// kept above 0.
CheckedPlanText check_rounded_texts(Environment& env, const Problem& problem,
                                    const TextChecker& checker, const TimeTriggeredPlan& plan) {
  std::optional<CheckedPlanText> first;
  for (const bool keep_positive : {false, true}) {
    if (keep_positive && !problem->from_pddl) break;
    for (unsigned places = kFirstPlaces; places <= kLastPlaces; ++places) {
      CheckedPlanText checked =
          checker.check(decimal_plan(env, plan, places, checker.epsilon(), keep_positive),
                        decimal_form(problem, places));
      if (checked.verdict.valid) return checked;
      if (!first) first = std::move(checked);
    }
  }
  if (problem->from_pddl) return std::move(*first);
  CheckedPlanText exact = checker.check(plan, library_text_form(true));
  return exact.verdict.valid ? exact : std::move(*first);
}

}  // namespace

PlanNumbers pddl_plan_numbers(unsigned places) {
  return PlanNumbers{PlanNumbers::Kind::decimal, places, kPddlMinPlaces};
}

CheckedPlanText checked_plan_text(Environment& env, const Problem& problem,
                                  const TimeTriggeredPlan& plan, bool exact) {
  const TextChecker checker(env, problem, plan);
  if (exact) return checker.check(plan, library_text_form(true));
  if (needs_rounding(plan)) return check_rounded_texts(env, problem, checker, plan);
  return checker.check(plan, decimal_form(problem, kFirstPlaces));
}

}  // namespace dravo::tool

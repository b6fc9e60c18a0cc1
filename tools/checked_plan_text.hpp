#pragma once

// The text of the plan the command prints, and the validator's verdict on
// that text as the plan reader reads it back: the verdict printed is the one
// of the lines printed, not of the numbers the planner found, and for a
// problem read from PDDL it is PDDL 2.1's (PlanRules::pddl).
//
// For a problem read from PDDL the steps are written as PDDL planners print
// them, "0.000: (drive-truck Truck-1 depot-A site_b) [3.000]", with the names
// the files use; otherwise, and always with exact numbers ("-R"), in the
// library's form "0: action_a() [2.1]".
//
// With exact numbers the text holds the plan's rationals. Otherwise a time
// whose decimal ends is written whole and any other is rounded to a number of
// places, raised where rounding to nearest would not keep a separation
// (plan_decimals.hpp); each duration is written as the distance between its
// printed start and its printed end. The places grow until the text read back
// validates and keeps what the plan keeps apart (kept_separations.hpp). An
// ANML problem's plan that no decimal text keeps although its exact text does
// is printed exactly; a PDDL problem's plan always prints in PDDL's form.

#include <string>

#include "planner_runs.hpp"
#include "plans/step_text.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::tool {

// The rules the command judges plans of `problem` by: PDDL 2.1's for a
// problem read from PDDL, the library's otherwise.
inline PlanRules verdict_rules(const Problem& problem) {
  return problem->from_pddl ? PlanRules::pddl : PlanRules::library;
}

struct CheckedPlanText {
  std::string text;  // one line per step, each ending in a newline
  ValidationResult verdict;
  // The syntax and numbers of the text, for the partial-order plan printed
  // before it.
  PlanTextForm form;
};

// Decimal places tried first for times whose decimal does not end: the
// validator places events at 5 places and takes a duration computed from
// functions within 1e-5, so the first is enough but for odd cases.
constexpr unsigned kFirstPlaces = 6;

// Numbers as PDDL planners print them, at least milliseconds ("3.000"), a
// time whose decimal does not end rounded to `places`.
PlanNumbers pddl_plan_numbers(unsigned places = kFirstPlaces);

// The first text of `plan` whose reading validates and keeps the plan's
// separations, or the first text tried with what it breaks when none does.
CheckedPlanText checked_plan_text(Environment& env, const Problem& problem,
                                  const TimeTriggeredPlan& plan, bool exact);

}  // namespace dravo::tool

#pragma once

// The text of the plan the command prints, and the validator's verdict on
// that text as the plan reader reads it back: the verdict printed is the one
// of the lines printed, not of the numbers the planner found.
//
// With exact numbers ("-R") the text holds the plan's rationals. Otherwise a
// time or duration whose decimal ends is written exactly and any other is
// rounded to a few decimal places, more if the rounded text does not validate
// where a closer one does. A plan that no decimal text validates although its
// exact text does (a duration fixed at 10/3, say) is printed exactly: a text
// that a PDDL tool cannot read beats a wrong verdict.

#include <memory>
#include <string>

#include "planner_runs.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::tool {

struct CheckedPlanText {
  std::string text;  // one line per step, each ending in a newline
  ValidationResult verdict;
};

// The first text of `plan` whose reading validates, or the first text tried
// with its violation when none does.
CheckedPlanText checked_plan_text(Environment& env, const Problem& problem,
                                  const TimeTriggeredPlan& plan, bool exact);

}  // namespace dravo::tool

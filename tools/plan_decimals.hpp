#pragma once

// The times of a plan as a decimal text writes them, chosen so that the text
// keeps what the plan keeps apart (kept_separations.hpp).
//
// A time whose decimal ends is kept; any other is rounded to the nearest
// number of `places` places. Where that would bring a happening closer than
// plan-epsilon to an earlier one of another step that the plan keeps at least
// plan-epsilon before it (an epsilon of 1/3 has no decimal, so no rounding to
// nearest keeps 4/3 a third after 1), the happening is raised to the smallest
// decimal that keeps the separation. A step's end moves with its start, so a
// raise does not change the step's duration; happenings at one time stay at
// one time, and happenings keep their order.

#include "core/numbers.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::tool {

// `plan` with its starts and durations as described, each duration being the
// distance between its step's printed start and printed end. With
// `keep_positive`, a positive duration that would round to 0 is raised to the
// smallest decimal of `places` places, which a validator takes within its
// tolerance on durations at enough places (a duration far below the last
// place would otherwise print as 0 at every number of places).
TimeTriggeredPlan decimal_plan(Environment& env, const TimeTriggeredPlan& plan, unsigned places,
                               const rational& epsilon, bool keep_positive = false);

// True when a time or duration of the plan has no finite decimal.
bool needs_rounding(const TimeTriggeredPlan& plan);

}  // namespace dravo::tool

#pragma once

// A step of duration 0 starts and ends at one instant: its start and its end
// are then one happening, which must not interfere with itself. The
// best-first planners view an action as one instantaneous change, so they
// decide here which actions cannot last 0, by the rule the plan is judged
// by: for a problem read from PDDL, PDDL 2.1's (compilers/happenings.hpp: the
// start and end must not change what the other reads or changes, agreeing
// changes of an atom aside); for others, the library validator's (no two
// assignments to one fluent at one instant).

#include <memory>

namespace dravo {

class Environment;

namespace model {
class ActionImpl;
}  // namespace model

namespace didoror {

// Whether the start and end of a step of the ground action `action`
// interfere when they meet, under PDDL's rule when `pddl_rules` holds.
bool start_and_end_interfere(Environment& env, const std::shared_ptr<model::ActionImpl>& action,
                             bool pddl_rules);

}  // namespace didoror
}  // namespace dravo

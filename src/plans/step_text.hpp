#pragma once

// The parts of plan lines: what both plan kinds write alike, and the whole
// line of a time-triggered step.

#include <iosfwd>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class InstanceImpl;
}  // namespace model

class TimeTriggeredStep;

// "load(truck1, pkg1)", or "r1.move(loc1, loc2)" for an action run on an
// object; the parameters in the printed expression syntax.
void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters);

// The step's line of the time-triggered plan text without its line end,
// with exact ("5/2: a(x1) [3]") or rounded ("2.5: a(x1) [3]") numbers.
void write_step_line(std::ostream& out, const TimeTriggeredStep& step, bool exact);

}  // namespace dravo

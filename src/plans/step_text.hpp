#pragma once

// The part of a plan line that both plan kinds write alike.

#include <iosfwd>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class InstanceImpl;
}  // namespace model

// "load(truck1, pkg1)", or "r1.move(loc1, loc2)" for an action run on an
// object; the parameters in the printed expression syntax.
void write_action_call(std::ostream& out, const model::InstanceImpl* instance,
                       const model::ActionImpl& action, const std::vector<Node*>& parameters);

}  // namespace dravo

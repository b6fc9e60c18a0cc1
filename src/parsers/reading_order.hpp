#pragma once

// The order in which the PDDL reader makes the closed-world statements of
// ground atoms, and so their order in the problem: by fluent name, then by
// the names of the arguments from the first on (an argument that is no
// object by its id written in decimal), all compared as texts; a key that is
// a prefix of another comes first.
//
// Each distinct name is ranked once among the few there are; the many atoms
// are then put in order by a stable counting sort per key position, the last
// position first, in time linear in their number whatever order they come
// in. Atoms with equal keys keep the order given.

#include <vector>

#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
}

std::vector<Node*> in_reading_order(model::ExpressionFactory& factory,
                                    const std::vector<Node*>& ground);

}  // namespace dravo

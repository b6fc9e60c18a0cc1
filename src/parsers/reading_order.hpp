#pragma once

// The order in which the PDDL reader makes the closed-world statements of
// ground atoms, and so their order in the problem: by fluent name, then by
// the names of the arguments from the first on (an argument that is no
// object by its id written in decimal), all compared as texts; a key that is
// a prefix of another comes first.
//
// A fluent's atoms are every combination of its parameters' values, so they
// need no sorting: the few values of each parameter are put in order once,
// and the combinations are walked in that order, the last parameter varying
// fastest, in time linear in the number of atoms.

#include <vector>

#include "expressions/node.hpp"
#include "model/problem_instance.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
}

// The atoms of `tables`, which come in the order of their fluents' names
// (as ground_fluent_tables gives them), in reading order.
std::vector<Node*> in_reading_order(model::ExpressionFactory& factory,
                                    const std::vector<model::GroundFluentTable>& tables);

}  // namespace dravo

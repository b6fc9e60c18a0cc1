#pragma once

// How many ground applications ProblemInstanceImpl::ground_fluent_list would
// list, found without making a node: a caller about to make them all can
// have the node store make room once.

#include <cstdint>

namespace dravo::model {

class ProblemInstanceImpl;

// The same errors as ground_fluent_list for a problem that is not flat or a
// fluent that cannot be ground.
std::uint64_t ground_fluent_count(const ProblemInstanceImpl& problem, bool only_boolean);

}  // namespace dravo::model

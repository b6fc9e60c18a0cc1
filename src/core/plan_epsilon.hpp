#pragma once

// The time quantum that separates two time points of a plan: the option
// "plan-epsilon", read as an exact rational. Every reader of the option goes
// through here, so that a value that is no positive number is refused where it
// is read, before it can yield a schedule that collapses or runs backwards.

#include "core/numbers.hpp"

namespace dravo {

class Configuration;

// InvalidParameterError naming the option and its value when the text is no
// number, or a number that is not above zero.
rational plan_epsilon(const Configuration& configuration);

}  // namespace dravo

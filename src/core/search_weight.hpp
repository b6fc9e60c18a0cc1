#pragma once

// The weight w by which a search scores a state, (1 - w) g + w h: the option
// "weight". Every reader of the option goes through here, so that a value
// outside [0, 1] (a NaN, an infinity) is refused where it is read: a search
// scoring states with it would order them by nothing, or never end.

namespace dravo {

class Configuration;

// The option "weight"; InvalidParameterError naming the option and its value
// when it is not a number from 0 to 1.
double search_weight(const Configuration& configuration);

}  // namespace dravo

#pragma once

namespace dravo::model {

// Common base of actions, fluents and constants, so that a formal parameter can
// refer weakly to whichever object declared it.
class ParametricObject {};

}  // namespace dravo::model

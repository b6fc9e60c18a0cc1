/*
 * Runs the additive evaluation; zero and dead ends return unchanged, any other value becomes the
 * relaxed plan's cost.
 */
#include "planners/classical/ff_heuristic.hpp"

namespace dravo {

HFF::~HFF() = default;

double HFF::operator()(const SearchState& state) {
  double h = HAdd::operator()(state, false);
  if (h == 0.0 || h == kDeadEnd) return h;
  return relaxed_plan_cost();
}

}  // namespace dravo

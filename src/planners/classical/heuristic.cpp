/*
 * Out-of-line destructors, a do-nothing expanding, and a weight read from the configuration on
 * every call.
 */
#include "planners/classical/heuristic.hpp"

#include "core/environment.hpp"
#include "core/search_weight.hpp"

namespace dravo {

Heuristic::~Heuristic() = default;

void Heuristic::expanding(const SearchState*) {}

double Heuristic::weight() const {
  return search_weight(env_.configuration);
}

HCustom::~HCustom() = default;

}  // namespace dravo

#include "planners/classical/heuristic.hpp"

#include "core/environment.hpp"

namespace dravo {

Heuristic::~Heuristic() = default;

double Heuristic::weight() const {
  return env_.configuration.get_float_value("weight");
}

HCustom::~HCustom() = default;

}  // namespace dravo

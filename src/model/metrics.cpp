/*
 * Writes a metric kind to a stream as its enumerator's name, each case returning the stream
 * directly.
 */
#include "model/metrics.hpp"

#include <ostream>

namespace dravo::model {

std::ostream& operator<<(std::ostream& out, const MetricKind& kind) {
  switch (kind) {
    case MINIMIZE_MAKESPAN:
      return out << "MINIMIZE_MAKESPAN";
    case MINIMIZE_ACTION_COST:
      return out << "MINIMIZE_ACTION_COST";
    case MINIMIZE_EXPRESSION_ON_FINAL_VALUE:
      return out << "MINIMIZE_EXPRESSION_ON_FINAL_VALUE";
    case MAXIMIZE_EXPRESSION_ON_FINAL_VALUE:
      return out << "MAXIMIZE_EXPRESSION_ON_FINAL_VALUE";
  }
  // The switch has no default, so a value outside the enumeration falls through to here.
  return out;
}

}  // namespace dravo::model

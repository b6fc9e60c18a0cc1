#include "core/search_weight.hpp"

#include "core/configuration.hpp"
#include "core/errors.hpp"

namespace dravo {

double search_weight(const Configuration& configuration) {
  const double weight = configuration.get_float_value("weight");
  // False for a NaN too.
  if (!(weight >= 0 && weight <= 1)) {
    throw InvalidParameterError("The option weight needs a number from 0 to 1, not ") << weight;
  }
  return weight;
}

}  // namespace dravo

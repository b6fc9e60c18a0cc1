#include "core/search_weight.hpp"

#include <charconv>
#include <string>

#include "core/configuration.hpp"
#include "core/errors.hpp"

namespace dravo {

namespace {

// The weight as the caller wrote it: the shortest text that reads back to it.
// C and Python callers hand the option a float, so a value a float holds is
// written as the shortest float text ("1.0000001", not the double's
// "1.0000001192092896"); a NaN or an infinity as "nan", "inf", "-inf".
std::string shown_weight(double weight) {
  char text[64];
  const auto narrow = static_cast<float>(weight);
  const auto written = static_cast<double>(narrow) == weight
                           ? std::to_chars(text, text + sizeof text, narrow)
                           : std::to_chars(text, text + sizeof text, weight);
  return std::string(text, written.ptr);
}

}  // namespace

double search_weight(const Configuration& configuration) {
  const double weight = configuration.get_float_value("weight");
  // False for a NaN too.
  if (!(weight >= 0 && weight <= 1)) {
    throw InvalidParameterError("The option weight needs a number from 0 to 1, not ")
        << shown_weight(weight);
  }
  return weight;
}

}  // namespace dravo

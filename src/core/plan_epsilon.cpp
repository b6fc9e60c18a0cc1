/*
 * Reads the plan-epsilon option as an exact rational, throwing InvalidParameterError with the text
 * when it does not parse or is not above zero.
 */
#include "core/plan_epsilon.hpp"

#include <exception>
#include <optional>
#include <string>

#include "core/configuration.hpp"
#include "core/errors.hpp"
#include "core/shown_text.hpp"

namespace dravo {

rational plan_epsilon(const Configuration& configuration) {
  const std::string& text = configuration.get_string_value("plan-epsilon");
  std::optional<rational> value;
  try {
    value = rational_from_string(text);
  } catch (const std::exception&) {
  }
  if (!value || !(*value > rational(0))) {
    throw InvalidParameterError("The option plan-epsilon needs a number above zero, not \"")
        << shown_text(text) << "\"";
  }
  return *value;
}

}  // namespace dravo

#include "option_values.hpp"

#include <algorithm>
#include <optional>
#include <sstream>

#include "command_line.hpp"
#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "core/plan_epsilon.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::tool {

namespace {

template <typename Value>
void check_range(bool within, const std::string& name, const std::string& range,
                 const Value& value) {
  if (within) return;
  std::ostringstream text;
  text << "The option --" << name << " needs " << range << ", not " << value;
  throw CommandLineError(text.str());
}

void check_acts_on(const HonouredOption& option, const std::string& algorithm) {
  const auto& on = option.algorithms;
  if (on.empty() || std::find(on.begin(), on.end(), algorithm) != on.end()) return;
  throw CommandLineError("The option --" + option.name + " acts on " + listed(on, "-a ") +
                         ", not on -a " + algorithm);
}

void check_ftp_heuristics(const Configuration& options) {
  static const std::vector<std::string> taken{"hadd",       "hff",   "hmax",
                                              "hlandmarks", "hsize", "blind"};
  for (const std::string& name : options.get_vector_string_value("ftp-heuristic")) {
    if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
    throw CommandLineError("This command does not take the ftp heuristic " + name +
                           " (it takes hadd, hff, hmax, hlandmarks, hsize, blind)");
  }
}

// The validator rounds a step's start to its last place, then its end (the
// rounded start plus the duration) again: a start moves by up to half a unit
// of that place and an end by up to a whole one, so a gap between an end and
// a start shrinks by up to one and a half units. Two units leave it above
// zero, and the two happenings at distinct places.
constexpr int kSmallestEpsilonUnits = 2;

rational smallest_plan_epsilon() {
  return rational(kSmallestEpsilonUnits) / rational(integer(10).pow(TTValidator::kTimeDigits));
}

}  // namespace

// The library refuses a quantum that is no positive number; the command
// refuses one whose separations its validator could merge too.
void check_plan_epsilon(const Configuration& options) {
  std::optional<rational> value;
  try {
    value = plan_epsilon(options);
  } catch (const InvalidParameterError&) {
  }
  check_range(value && *value >= smallest_plan_epsilon(), "plan-epsilon",
              "a number of at least " + smallest_plan_epsilon_text() +
                  " (twice the validator's resolution), written without an exponent",
              options.get_string_value("plan-epsilon"));
}

std::string smallest_plan_epsilon_text() {
  return "0." + std::string(TTValidator::kTimeDigits - 1, '0') +
         std::to_string(kSmallestEpsilonUnits);
}

void check_option_values(const Configuration& options,
                         const std::vector<const HonouredOption*>& given) {
  const std::string& algorithm = options.get_string_value("algorithm");
  for (const HonouredOption* option : given) check_acts_on(*option, algorithm);
  const long level = options.get_integer_value("logging-level");
  check_range(level >= 0 && level <= 5, "logging-level", "a level from 0 to 5", level);
  const double weight = options.get_float_value("weight");
  check_range(weight >= 0 && weight <= 1, "weight", "a number from 0 to 1", weight);
  const long horizon = options.get_integer_value("smt-max-horizon");
  check_range(horizon >= 3, "smt-max-horizon", "a number of at least 3", horizon);
  const long diamond = options.get_integer_value("ftp-diamond");
  check_range(diamond >= -1, "ftp-diamond", "a number of at least -1", diamond);
  check_ftp_heuristics(options);
  check_plan_epsilon(options);
}

}  // namespace dravo::tool

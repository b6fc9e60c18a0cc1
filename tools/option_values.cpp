#include "option_values.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "command_line.hpp"
#include "core/decimal_text.hpp"
#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "core/plan_epsilon.hpp"
#include "core/search_weight.hpp"
#include "core/shown_text.hpp"
#include "planner_runs.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::tool {

namespace {

void check_range(bool within, const std::string& name, const std::string& range,
                 const std::string& value) {
  if (within) return;
  throw CommandLineError("The option --" + name + " needs " + range + ", not " + value);
}

// The value of the option `name` as `given` writes it, else as `options`
// holds it.
template <typename Value>
std::string written_value(const std::vector<GivenOption>& given, const std::string& name,
                          const Value& held) {
  const std::vector<std::string>* values = values_given(given, name);
  if (values != nullptr && !values->empty()) return values->front();
  std::ostringstream text;
  text << held;
  return text.str();
}

// The parser reads a whole number beyond the range of `long` as its
// largest (or smallest) value.
void check_whole_number(const std::vector<GivenOption>& given, const std::string& name) {
  const std::vector<std::string>* values = values_given(given, name);
  if (values == nullptr || values->empty()) return;
  errno = 0;
  std::strtol(values->front().c_str(), nullptr, 10);
  if (errno != ERANGE) return;
  throw CommandLineError("The option --" + name + " takes whole numbers from " +
                         std::to_string(LONG_MIN) + " to " + std::to_string(LONG_MAX) + ", not " +
                         values->front());
}

// A whole-number option's value, checked against `within` and then against
// the range of `long`.
template <typename Within>
void check_integer(const Configuration& options, const std::vector<GivenOption>& given,
                   const std::string& name, const std::string& range, Within within) {
  const long value = options.get_integer_value(name);
  check_range(within(value), name, range, written_value(given, name, value));
  check_whole_number(given, name);
}

void check_acts_on(const HonouredOption& option, const std::string& algorithm) {
  const auto& on = option.algorithms;
  if (on.empty() || std::find(on.begin(), on.end(), algorithm) != on.end()) return;
  throw CommandLineError("The option --" + option.name + " acts on " + listed(on, "-a ") +
                         ", not on -a " + algorithm);
}

// The names of "-B" run to the next option: given before the files, it
// takes them as names too, which the refusal says when too few files are left.
void check_ftp_heuristics(const GivenWords& words) {
  static const std::vector<std::string> taken{"hadd",       "hff",   "hmax",
                                              "hlandmarks", "hsize", "blind"};
  for (const GivenOption& option : words.options) {
    if (option.option->name != "ftp-heuristic") continue;
    for (const std::string& name : option.values) {
      if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
      const std::string files_hint = words.others.size() >= 2
                                         ? ""
                                         : "; its names run to the next option, so give " +
                                               option.written + " after the files";
      throw CommandLineError("This command does not take the ftp heuristic " + name +
                             " (it takes hadd, hff, hmax, hlandmarks, hsize, blind)" + files_hint);
    }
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

// The library's refusal of a weight, in the command's words.
void check_weight(const Configuration& options, const std::vector<GivenOption>& given) {
  try {
    search_weight(options);
  } catch (const InvalidParameterError&) {
    check_range(false, "weight", "a number from 0 to 1",
                written_value(given, "weight", options.get_float_value("weight")));
  }
}

}  // namespace

// The library refuses a quantum that is no positive number; the command
// refuses one whose separations its validator could merge too.
void check_plan_epsilon(const Configuration& options) {
  const std::string& text = options.get_string_value("plan-epsilon");
  check_range(decimal_digit_count(text) <= kMostDecimalDigits, "plan-epsilon",
              "a number of at most " + std::to_string(kMostDecimalDigits) + " digits",
              shown_text(text));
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

void check_listed_values(const GivenWords& words) {
  const std::vector<std::string>* algorithm = values_given(words.options, "algorithm");
  if (algorithm != nullptr && !algorithm->empty()) planner_for(algorithm->front());
  check_ftp_heuristics(words);
}

void check_option_values(const Configuration& options, const std::vector<GivenOption>& given) {
  const std::string& algorithm = options.get_string_value("algorithm");
  for (const GivenOption& option : given) check_acts_on(*option.option, algorithm);
  check_integer(options, given, "logging-level", "a level from 0 to 5",
                [](long level) { return level >= 0 && level <= 5; });
  check_weight(options, given);
  check_integer(options, given, "smt-max-horizon", "a number of at least 3",
                [](long horizon) { return horizon >= 3; });
  check_integer(options, given, "ftp-diamond", "a number of at least -1",
                [](long diamond) { return diamond >= -1; });
  check_plan_epsilon(options);
}

}  // namespace dravo::tool

#include "honoured_options.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "command_line.hpp"
#include "core/plan_epsilon.hpp"

namespace dravo::tool {

namespace {

const HonouredOption* option_named(const std::string& name) {
  for (const HonouredOption& option : honoured_options()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const HonouredOption* option_flagged(char flag) {
  for (const HonouredOption& option : honoured_options()) {
    if (option.flag == flag) return &option;
  }
  return nullptr;
}

[[noreturn]] void refuse_option(const std::string& word) {
  throw CommandLineError("This command does not take the option " + word +
                         "; --help lists those it takes");
}

// "--name" or "--name=value". Returns whether the next word is its value.
bool read_long_option(const std::string& word, std::vector<const HonouredOption*>& named) {
  const std::string name = word.substr(2, word.find('=') - 2);
  const HonouredOption* option = option_named(name);
  if (option == nullptr) refuse_option("--" + name);
  named.push_back(option);
  return option->takes_value && word.find('=') == std::string::npos;
}

// "-x", "-xy" (two flags) or "-xVALUE". Returns whether the next word is the
// value of its last flag.
bool read_short_options(const std::string& word, std::vector<const HonouredOption*>& named) {
  for (std::size_t at = 1; at < word.size(); ++at) {
    const HonouredOption* option = option_flagged(word[at]);
    if (option == nullptr) refuse_option(std::string("-") + word[at]);
    named.push_back(option);
    if (option->takes_value) return at + 1 == word.size();
  }
  return false;
}

bool is_option(const std::string& word) {
  if (word.size() < 2 || word[0] != '-') return false;
  return word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1]));
}

template <typename Value>
void check_range(bool within, const std::string& name, const char* range, const Value& value) {
  if (within) return;
  std::ostringstream text;
  text << "The option --" << name << " needs " << range << ", not " << value;
  throw CommandLineError(text.str());
}

void check_acts_on(const HonouredOption& option, const std::string& algorithm) {
  const auto& on = option.algorithms;
  if (on.empty() || std::find(on.begin(), on.end(), algorithm) != on.end()) return;
  std::string names;
  for (const std::string& name : on) names += (names.empty() ? "-a " : " and -a ") + name;
  throw CommandLineError("The option --" + option.name + " acts on " + names + ", not on -a " +
                         algorithm);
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

}  // namespace

const std::vector<HonouredOption>& honoured_options() {
  static const std::vector<HonouredOption> options{
      {"help", 'h', false, {}},
      {"algorithm", 'a', true, {}},
      {"time-triggered", 'T', false, {}},
      {"plan-epsilon", 'e', true, {}},
      {"rational-precision", 'R', false, {}},
      {"output-plan", 0, true, {}},
      {"logging-level", 'l', true, {}},
      {"disable-prune-actions", 'u', false, {"ftp"}},
      {"ftp-heuristic", 'B', true, {"ftp"}},
      {"ftp-deordering", 'd', false, {"ftp"}},
      {"ftp-deordering-plan", 'r', false, {"ftp"}},
      {"weak-equality", 'k', false, {"ftp"}},
      {"simultaneity", 's', false, {"ftp"}},
      {"ftp-diamond", 'j', true, {"ftp"}},
      {"didoror-heuristic", 'A', true, {"didoror", "iw"}},
      {"weight", 'w', true, {"didoror", "iw"}},
      {"didoror-goals-serialization", 'S', false, {"didoror", "iw"}},
      {"iw-disable-tuple-computation-in-initial-states", 'c', false, {"iw"}},
      {"smt-max-horizon", 'H', true, {"smt"}},
      {"smt-optimal", 'O', false, {"smt"}},
  };
  return options;
}

std::vector<const HonouredOption*> named_options(const std::vector<std::string>& args) {
  std::vector<const HonouredOption*> named;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string& word = args[at];
    if (word == "--") break;  // the parser takes the words after it as files
    if (!is_option(word)) continue;
    const bool value_follows =
        word[1] == '-' ? read_long_option(word, named) : read_short_options(word, named);
    if (value_follows) ++at;
  }
  return named;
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
  plan_epsilon(options);  // the library's refusal of a quantum that is no positive number
}

}  // namespace dravo::tool

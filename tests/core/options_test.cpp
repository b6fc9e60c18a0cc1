/*
 * Checks the configuration of a new Environment against option_table, a list of option names with
 * defaults. Each default's variant alternative gives the option's kind. read maps a variant index
 * to the matching typed getter. Each row is read under its own kind and compared with its default.
 * It is then read under every other kind, where the getter must throw InvalidParameterError naming
 * the option. read's cases 0 to 4 rely on Default listing bool, long, double, string and list in
 * that order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"

namespace dravo {
namespace {

using StringList = std::vector<std::string>;
using Default = std::variant<bool, long, double, std::string, StringList>;

// The alternative held by value gives the option's kind as well as its default.
struct Row {
  const char* name;
  Default value;
};

// Every option of a new environment with its kind (the variant's alternative)
// and default.
const std::vector<Row>& option_table() {
  // The long and double defaults are written as 0L, 100L, 0.5 and 0.99 so the intended alternative
  // is chosen. String defaults are wrapped in std::string so the string alternative is selected
  // explicitly. The table is built once on first use.
  static const std::vector<Row> rows = {
      {"version", false},
      {"function", std::string()},
      {"logging-level", 0L},
      {"debug", false},
      {"pddl", false},
      {"transformer", StringList{}},
      {"showproblem", false},
      {"bounding-problem", std::string()},
      {"disable-prune-actions", false},
      {"output", std::string()},
      {"target", std::string()},
      {"output-domain", std::string()},
      {"output-problem", std::string()},
      {"output-model", std::string()},
      {"output-query", std::string()},
      {"input-format", std::string()},
      {"trace", std::string()},
      {"output-plan", std::string()},
      {"plan", std::string()},
      {"problem-free", false},
      {"output-planner", std::string("./gplanner")},
      {"output-simulator", std::string("./gsimulator")},
      {"algorithm", std::string("ftp")},
      {"plan-epsilon", std::string("0.01")},
      {"rational-precision", false},
      {"time-triggered", false},
      {"mission", false},
      {"smt-max-horizon", 100L},
      {"smt-optimal", false},
      {"smt-optimization-rounds", 0L},
      {"weight", 0.5},
      {"didoror-heuristic", std::string("hmax")},
      {"didoror-goals-serialization", false},
      {"ftp-heuristic", StringList{"hadd"}},
      {"ftp-deordering", false},
      {"ftp-deordering-plan", false},
      {"weak-equality", false},
      {"simultaneity", false},
      {"ftp-diamond", -1L},
      {"rlftp-model", std::string()},
      {"rlftp-gamma", 0.99},
      {"rlftp-max-plan-size", 1200L},
      {"rlftp-disable-use-fluents-as-input", false},
      {"rlftp-disable-use-actions-as-input", false},
      {"rlftp-use-is-applicable-as-input", false},
      {"rlftp-use-was-applied-as-input", false},
      {"rlftp-use-will-be-applicable-as-input", false},
      {"rlftp-disable-use-constants-as-input", false},
      {"rlftp-disable-use-goals-as-input", false},
      {"rlftp-disable-use-tn-as-input", false},
      {"rlftp-use-heuristic-as-input", false},
      {"rlftp-use-makespan-as-input", false},
      {"subgoals-reward", 1L},
      {"disable-shell", false},
      {"iw-disable-tuple-computation-in-initial-states", false},
  };
  return rows;
}

// Reads the option under the given kind (0 Boolean ... 4 list), as a variant.
Default read(const Configuration& configuration, const std::string& name, std::size_t kind) {
  // Any index from 4 up reads a list, which covers std::variant_size_v - 1.
  switch (kind) {
    case 0:
      return configuration.get_boolean_value(name);
    case 1:
      return configuration.get_integer_value(name);
    case 2:
      return configuration.get_float_value(name);
    case 3:
      return configuration.get_string_value(name);
    default:
      return configuration.get_vector_string_value(name);
  }
}

TEST(OptionTable, NewEnvironmentHasEveryOptionAtItsDefault) {
  Environment env;
  std::set<std::string> names;
  for (const Row& row : option_table()) {
    names.insert(row.name);
    EXPECT_EQ(read(env.configuration, row.name, row.value.index()), row.value) << row.name;
  }
  // The set drops repeated names, so this count checks that the table holds 55 distinct options.
  EXPECT_EQ(names.size(), 55U);
}

TEST(OptionTable, EveryOptionLivesUnderExactlyOneKind) {
  Environment env;
  for (const Row& row : option_table()) {
    for (std::size_t kind = 0; kind < std::variant_size_v<Default>; ++kind) {
      if (kind == row.value.index()) continue;
      // A read that succeeds under a wrong kind is reported as a failure. An exception of any
      // other type escapes and fails the test.
      try {
        read(env.configuration, row.name, kind);
        ADD_FAILURE() << row.name << " also readable under kind " << kind;
      } catch (const InvalidParameterError& e) {
        EXPECT_EQ(e.message(), std::string("InvalidParameterError: Undefined option ") + row.name);
      }
    }
  }
}

}  // namespace
}  // namespace dravo

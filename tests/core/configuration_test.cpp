/*
 * Configuration stores named options of one kind each (float, integer, Boolean, string, string
 * list), read and written by name, and also parses a command line into that same store. The tests
 * cover typed access, refusal of unregistered or mistyped names, separation between environments,
 * name clashes on registration, command-line parsing and help output, and lookup of each option's
 * long name and one-letter flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"

namespace dravo {
namespace {

// Returns the text of an InvalidParameterError thrown by the call, or "no failure" if nothing is
// thrown. Other exception types are not caught and escape to the test.
std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const InvalidParameterError& e) {
    return e.what();
  }
  return "no failure";
}

TEST(Configuration, ReadsAndWritesByNameWithinOneKind) {
  Environment env;
  Configuration& c = env.configuration;
  // The default weight is 0.5. Reading weight as an integer fails with Undefined option, so a name
  // is only known under its own kind.
  EXPECT_EQ(c.get_float_value("weight"), 0.5);
  c.set_value("weight", 0.25);
  EXPECT_EQ(c.get_float_value("weight"), 0.25);
  EXPECT_EQ(failure_of([&] { c.get_integer_value("weight"); }),
            "InvalidParameterError: Undefined option weight");

  // Integer options accept both long and int arguments, and a string vector is stored as a whole
  // list.
  c.set_value("smt-max-horizon", 7L);
  c.set_value("subgoals-reward", 3);
  c.set_value("debug", true);
  c.set_value("ftp-heuristic", std::vector<std::string>{"hff", "hmax"});
  EXPECT_EQ(c.get_integer_value("smt-max-horizon"), 7);
  EXPECT_EQ(c.get_integer_value("subgoals-reward"), 3);
  EXPECT_TRUE(c.get_boolean_value("debug"));
  EXPECT_EQ(c.get_vector_string_value("ftp-heuristic"), (std::vector<std::string>{"hff", "hmax"}));
}

TEST(Configuration, StringLiteralsAreStoredAsStrings) {
  Environment env;
  env.configuration.set_value("plan-epsilon", "0.5");
  EXPECT_EQ(env.configuration.get_string_value("plan-epsilon"), "0.5");
  // A string literal is stored as a string. Writing one to the Boolean option debug therefore
  // fails as undefined instead of being converted.
  EXPECT_EQ(failure_of([&] { env.configuration.set_value("debug", "yes"); }),
            "InvalidParameterError: Undefined option debug");
}

TEST(Configuration, UnregisteredNamesStayUnregistered) {
  Environment env;
  Configuration& c = env.configuration;
  EXPECT_EQ(failure_of([&] { c.set_value("no-such-option", true); }),
            "InvalidParameterError: Undefined option no-such-option");
  EXPECT_EQ(failure_of([&] { c.get_boolean_value("no-such-option"); }),
            "InvalidParameterError: Undefined option no-such-option");
  // Lookup is case-sensitive: Algorithm is not the registered algorithm.
  EXPECT_EQ(failure_of([&] { c.get_string_value("Algorithm"); }),
            "InvalidParameterError: Undefined option Algorithm");
}

TEST(Configuration, AllowedValuesAreNotCheckedOnWrite) {
  Environment env;
  env.configuration.set_value("algorithm", std::string("no-such-planner"));
  EXPECT_EQ(env.configuration.get_string_value("algorithm"), "no-such-planner");
}

// The returned reference points into the store, so it shows values written after it was taken.
TEST(Configuration, ReturnedReferencesFollowLaterWrites) {
  Environment env;
  const std::string& epsilon = env.configuration.get_string_value("plan-epsilon");
  env.configuration.set_value("plan-epsilon", std::string("0.001"));
  EXPECT_EQ(epsilon, "0.001");
}

TEST(Configuration, EnvironmentsKeepSeparateValues) {
  Environment first;
  Environment second;
  first.configuration.set_value("weight", 0.9);
  first.configuration.set_value("algorithm", std::string("smt"));
  EXPECT_EQ(second.configuration.get_float_value("weight"), 0.5);
  EXPECT_EQ(second.configuration.get_string_value("algorithm"), "ftp");
  // The second environment keeps its defaults, weight 0.5 and algorithm ftp, and has no warnings
  // from the first environment's writes.
  EXPECT_TRUE(second.warning_manager.warnings_.empty());
}

TEST(Configuration, RegistrationOverwritesTheStoredValue) {
  // A bare Configuration already has version (false) and function (empty string) registered.
  // Registering answer makes 42 its stored value.
  Configuration c;
  c.add_integer_option("answer", "The answer.", "generic", 42);
  EXPECT_EQ(c.get_integer_value("answer"), 42);
  EXPECT_FALSE(c.get_boolean_value("version"));
  EXPECT_EQ(c.get_string_value("function"), "");
}

// A name (one-letter or long) belongs to one option: the parser's own help
// flag included, and across kinds.
TEST(Configuration, RefusesANameTakenByAnEarlierOption) {
  struct Case {
    const char* name;
    char flag;
    const char* taken;
  };
  // Each case clashes in a different way. The long name algorithm is taken. The flag a belongs to
  // algorithm. The name help and the flag h belong to the parser's help option. The name version
  // is taken. The message must contain the name that was already in use.
  for (const Case& clash :
       {Case{"algorithm", 'q', "algorithm"}, Case{"another", 'a', "a"}, Case{"help", 0, "help"},
        Case{"helper", 'h', "h"}, Case{"version", 0, "version"}}) {
    Environment env;
    Configuration& c = env.configuration;
    std::string message = "no failure";
    try {
      c.add_boolean_option(clash.name, "Clashes.", "generic", clash.flag);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(std::string("existing option name: ") + clash.taken), std::string::npos)
        << clash.name << ": " << message;
  }
}

TEST(Configuration, ARefusedOptionLeavesItsOtherNamesFree) {
  Environment env;
  Configuration& c = env.configuration;
  // The failed registration leaves no trace: fresh-name can be registered again with another flag,
  // and -a still sets algorithm.
  EXPECT_ANY_THROW(c.add_integer_option("fresh-name", "Clashes on its flag.", "generic", 1, 'a'));
  c.add_integer_option("fresh-name", "Takes the name again.", "generic", 2, 'Q');
  std::vector<std::string> files;
  const char* arguments[] = {"dravo", "solve", "--fresh-name", "7", "-a", "smt"};
  ASSERT_EQ(c.parse_from_command_line(6, arguments, files), 0);
  EXPECT_EQ(c.get_integer_value("fresh-name"), 7);
  EXPECT_EQ(c.get_string_value("algorithm"), "smt");
}

// Prepends the program name that parse_from_command_line expects as the first argument.
int parse(Configuration& c, std::vector<const char*> arguments, std::vector<std::string>& files) {
  arguments.insert(arguments.begin(), "dravo");
  return c.parse_from_command_line(static_cast<int>(arguments.size()), arguments.data(), files);
}

TEST(CommandLine, ParsesStraightIntoTheStore) {
  Environment env;
  std::vector<std::string> files;
  // The first bare word fills function. -P takes no value. -B takes words until the next option,
  // so it gets hff and hmax. The trailing bare words become the input files.
  ASSERT_EQ(parse(env.configuration,
                  {"solve", "-a", "smt", "--weight", "0.75", "-H", "12", "-P", "-B", "hff", "hmax",
                   "--plan-epsilon", "0.1", "domain.pddl", "problem.pddl"},
                  files),
            0);
  Configuration& c = env.configuration;
  EXPECT_EQ(c.get_string_value("function"), "solve");
  EXPECT_EQ(c.get_string_value("algorithm"), "smt");
  EXPECT_EQ(c.get_float_value("weight"), 0.75);
  EXPECT_EQ(c.get_integer_value("smt-max-horizon"), 12);
  EXPECT_TRUE(c.get_boolean_value("pddl"));
  EXPECT_EQ(c.get_string_value("plan-epsilon"), "0.1");
  EXPECT_EQ(c.get_vector_string_value("ftp-heuristic"), (std::vector<std::string>{"hff", "hmax"}));
  EXPECT_EQ(files, (std::vector<std::string>{"domain.pddl", "problem.pddl"}));
}

TEST(CommandLine, RefusesValuesOutsideTheAllowedSets) {
  struct Case {
    std::vector<const char*> arguments;
  };
  // The cases are a disallowed algorithm, an unknown function word, a disallowed heuristic, an
  // unknown option and a non-numeric integer. Each one must give a nonzero result and write
  // something to stderr.
  for (const Case& c : {Case{{"solve", "-a", "no-such-planner"}}, Case{{"fly"}},
                        Case{{"solve", "-B", "hadd", "nope"}}, Case{{"--no-such-option"}},
                        Case{{"solve", "-H", "many"}}}) {
    Environment env;
    std::vector<std::string> files;
    testing::internal::CaptureStderr();
    EXPECT_NE(parse(env.configuration, c.arguments, files), 0) << c.arguments.back();
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  }
}

TEST(CommandLine, HelpListsOptionsByGroupAndReturnsOne) {
  Environment env;
  std::vector<std::string> files;
  testing::internal::CaptureStdout();
  // Help returns 1, not 0, so the caller can tell a help request from a successful parse.
  EXPECT_EQ(parse(env.configuration, {"--help"}, files), 1);
  const std::string help = testing::internal::GetCapturedStdout();
  for (const char* text :
       {"solve options", "convert-to options", "trace-to-plan options", "code-generate options",
        "transform options", "validate options", "repl options", "-a,--algorithm", "--rlftp-gamma",
        "Indicates the action to perform.", "Print version", "partial-order-termoral plan.",
        "0 being no-long and 5", "The list of input files."}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // Options in the generic group are not listed under a group heading.
  EXPECT_EQ(help.find("generic options"), std::string::npos);
  // The store can parse again: the input-files positional is not left behind.
  EXPECT_EQ(parse(env.configuration, {"validate", "a.anml"}, files), 0);
  EXPECT_EQ(files, std::vector<std::string>{"a.anml"});
}

TEST(CommandLine, TellsHowEachOptionIsWritten) {
  Environment env;
  const Configuration& c = env.configuration;
  struct Case {
    const char* name;
    char flag;
    bool takes_value;
  };
  for (const Case& expected :
       {Case{"algorithm", 'a', true}, Case{"rational-precision", 'R', false},
        Case{"ftp-heuristic", 'B', true}, Case{"rlftp-gamma", 0, true},
        Case{"output-plan", 0, true}, Case{"help", 'h', false}, Case{"version", 'v', false}}) {
    // form_named looks up an option by its long name and form_flagged by its one-letter flag. For
    // any option that has a flag, both must give the same form.
    const Configuration::CommandLineForm* form = c.form_named(expected.name);
    ASSERT_NE(form, nullptr) << expected.name;
    EXPECT_EQ(form->flag, expected.flag) << expected.name;
    EXPECT_EQ(form->takes_value, expected.takes_value) << expected.name;
    if (expected.flag != 0) {
      EXPECT_EQ(c.form_flagged(expected.flag), form) << expected.name;
    }
  }
  EXPECT_EQ(c.form_named("function"), nullptr);  // a positional word, not an option
  EXPECT_EQ(c.form_named("Algorithm"), nullptr);
  EXPECT_EQ(c.form_flagged('Z'), nullptr);
  // A flag of 0 means the option has no one-letter form, so looking up 0 finds nothing.
  EXPECT_EQ(c.form_flagged(0), nullptr);
}

}  // namespace
}  // namespace dravo

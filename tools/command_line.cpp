/*
 * Reads the dravo-plan command line into the environment's configuration and prints its usage and
 * help. Planning words are first sorted by given_words and checked against listed values, then
 * passed to the library's option parser behind a "solve" word, with the parser's std::cerr output
 * captured so that its first line becomes the CommandLineError. After parsing, the logging level
 * defaults to 0, "-a" picks the planner run, and option values and the file count are checked. The
 * words after "--validate PLAN" accept only the plan epsilon, which is set and range-checked, and
 * the rest are returned as files.
 */
#include "command_line.hpp"

#include <iostream>
#include <sstream>

#include "core/options.hpp"
#include "honoured_options.hpp"
#include "option_values.hpp"

namespace dravo::tool {

namespace {

// Takes over std::cerr for its lifetime: the option parser writes its
// refusal there, with a second line pointing at the library's own help.
class CapturedErrors {
 public:
  // text_ is declared before saved_, so it is built before its buffer is taken; reordering the
  // fields would hand std::cerr a buffer not yet constructed. Copies are deleted so that the old
  // buffer is put back only once.
  CapturedErrors() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(saved_); }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  // With no newline, find gives npos and substr keeps the whole text; an empty capture gives "".
  std::string first_line() const {
    const std::string text = text_.str();
    return text.substr(0, text.find('\n'));
  }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

const char* const kHelp = R"(
Plans for the problem and prints the plan followed by the validator's verdict
on the text printed, or, with --validate, checks the plan in the file PLAN
against the problem. Times and durations are printed as decimals: exactly
where the decimal ends, else rounded to as many places as the text needs to
validate, and raised where rounding would bring dependent happenings closer
than the plan epsilon. For a PDDL problem every line printed that is no step
is a "; " comment, so that PDDL tools read the output saved as the plan;
--validate reads the output saved back for any problem; for a PDDL problem it
holds interfering happenings at least the plan epsilon apart (-e after the
files, as the plan was made with; 0.01 by default).
Exit codes: 0 plan found and valid (with --validate: plan valid), 1 plan
invalid, 2 refused or unreadable input or any other error, 3 no plan found,
130 interrupted (Ctrl-C).
An option not listed here, an option of another planner than the one chosen,
a value outside an option's range and a wrong number of files are refused.

Options (after the file names):
)";

}  // namespace

void print_usage(std::ostream& out, const std::string& program) {
  out << "usage: " << program << " PROBLEM.anml\n"
      << "       " << program << " DOMAIN.pddl PROBLEM.pddl\n"
      << "       " << program << " --validate PLAN PROBLEM.anml [-e EPSILON]\n"
      << "       " << program << " --validate PLAN DOMAIN.pddl PROBLEM.pddl [-e EPSILON]\n";
}

void print_help(std::ostream& out, const std::string& program) {
  print_usage(out, program);
  out << kHelp;
  // A fresh table with only the library's options registered, so the help does not depend on any
  // run's configuration.
  Configuration table;
  register_library_options(table);
  print_honoured_options(out, table);
}

bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") return true;
  }
  return false;
}

namespace {

// Parses `args` into the options and the remaining words into `files`;
// CommandLineError with the first line of the parser's refusal.
void parse_options(Configuration& options, const std::string& program,
                   const std::vector<std::string>& args, std::vector<std::string>& files) {
  // The configuration's command line starts with its function word.
  std::vector<const char*> words{program.c_str(), "solve"};
  // The pointers stay valid only while `args` lives, which covers the parse below.
  for (const std::string& arg : args) words.push_back(arg.c_str());
  int status = 0;
  std::string reason;
  {
    // The block ends the capture before any throw, so the error reaches a restored std::cerr.
    CapturedErrors errors;
    status = options.parse_from_command_line(static_cast<int>(words.size()), words.data(), files);
    reason = errors.first_line();
  }
  if (status != 0) throw CommandLineError(reason);
}

// The words after "--validate PLAN" would refuse another --validate as out
// of place ("goes first"), which it is not.
void refuse_second_validate(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    // Words after "--" are not options, so a file named "--validate" there is accepted.
    if (word == "--") return;
    // rfind at position 0 is a prefix test, catching "--validate=PLAN".
    if (word == "--validate" || word.rfind("--validate=", 0) == 0) {
      throw CommandLineError("The option --validate is given twice; give it once");
    }
  }
}

}  // namespace

void check_file_count(std::size_t count) {
  // One file is taken as ANML and two as a PDDL domain and problem; 0 or 3 files give "…not 3
  // files".
  if (count == 1 || count == 2) return;
  throw CommandLineError("Expected one ANML file or a PDDL domain and problem file, not " +
                         std::to_string(count) + " files; --help shows the usage");
}

PlanningCommand read_planning_command(Environment& env, const std::string& program,
                                      const std::vector<std::string>& args) {
  Configuration& options = env.configuration;
  const GivenWords words = given_words(options, args);
  const std::vector<GivenOption>& given = words.options;
  check_listed_values(words);
  PlanningCommand command;
  parse_options(options, program, words.for_parser, command.files);
  // Only an explicit "-l" is recorded; otherwise the level written back is 0 rather than the
  // parser's default.
  if (values_given(given, "logging-level") != nullptr)
    command.logging_level = options.get_integer_value("logging-level");
  options.set_value("logging-level", command.logging_level.value_or(0));
  // Read after parsing, so the algorithm given with "-a" has already been applied.
  command.run = planner_for(options.get_string_value("algorithm"));
  check_option_values(options, given);
  check_file_count(command.files.size());
  if (values_given(given, "output-plan") != nullptr)
    command.plan_file = options.get_string_value("output-plan");
  return command;
}

std::vector<std::string> read_validation_files(Environment& env,
                                               const std::vector<std::string>& words) {
  Configuration& options = env.configuration;
  refuse_second_validate(words);
  const GivenWords given = given_words(options, words);
  for (const GivenOption& option : given.options) {
    // Any other option is refused by naming the first one found.
    if (option.option->name == "plan-epsilon") continue;
    throw CommandLineError(
        "After --validate PLAN the command takes only -e (--plan-epsilon), not " +
        described(option));
  }
  if (const std::vector<std::string>* epsilon = values_given(given.options, "plan-epsilon")) {
    // Set before the check, since check_plan_epsilon reads the value from the options.
    options.set_value("plan-epsilon", epsilon->front());
    check_plan_epsilon(options);
  }
  // The remaining words are returned uncounted, and the caller checks how many there are.
  return given.others;
}

}  // namespace dravo::tool

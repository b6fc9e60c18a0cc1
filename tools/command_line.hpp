#pragma once

// The command line of dravo-plan: its two forms, its help, and the planning
// options read into the environment's configuration.

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "planner_runs.hpp"

namespace dravo::tool {

// A refusal of the command line; its text is one line.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The forms of the command line, on `out`.
void print_usage(std::ostream& out, const std::string& program);

// The usage, the exit codes and the options the command honours.
void print_help(std::ostream& out, const std::string& program);

bool asks_for_help(const std::vector<std::string>& args);

// CommandLineError unless `count` files are one ANML file or a PDDL domain and
// problem.
void check_file_count(std::size_t count);

struct PlanningCommand {
  std::vector<std::string> files;
  std::optional<long> logging_level;     // set only when "-l" was given
  std::optional<std::string> plan_file;  // set only when "--output-plan" was given
  PlannerRun run = nullptr;              // the planner of "-a"
};

// Reads `args` (the words after the program name) into env's options.
// CommandLineError for an option this command does not honour or that does
// not act on the planner chosen, and with the option parser's reason for a
// value outside an option's allowed list or a value that is no number; a
// value outside an option's range (a plan epsilon below what the validator
// tells apart among them) and a wrong number of files are refused too.
// InvalidParameterError for an algorithm this command does not run.
PlanningCommand read_planning_command(Environment& env, const std::string& program,
                                      const std::vector<std::string>& args);

// Reads the words after "--validate PLAN": the problem files, and the
// plan-epsilon the plan was made with ("-e X", "--plan-epsilon X" or
// "--plan-epsilon=X"), set in env's options when given. CommandLineError for
// any other option, for an option refused as read_planning_command refuses
// it, and for a plan epsilon out of range; the files are not counted here.
std::vector<std::string> read_validation_files(Environment& env,
                                               const std::vector<std::string>& words);

}  // namespace dravo::tool

#pragma once

// The command line of dravo-plan: its two forms, its help, and the planning
// options read into the environment's configuration.

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/environment.hpp"

namespace dravo::tool {

// A refusal of the command line; its text is one line.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The forms of the command line, on `out`.
void print_usage(std::ostream& out, const std::string& program);

// The usage, the exit codes and the options the planners honour.
void print_help(std::ostream& out, const std::string& program);

bool asks_for_help(const std::vector<std::string>& args);

struct PlanningCommand {
  std::vector<std::string> files;
  std::optional<long> logging_level;  // set only when "-l" was given
};

// Reads `args` (the words after the program name) into env's options.
// CommandLineError with the option parser's reason for an unknown option, a
// value outside an option's allowed list or a value that is no number.
PlanningCommand read_planning_command(Environment& env, const std::string& program,
                                      const std::vector<std::string>& args);

}  // namespace dravo::tool

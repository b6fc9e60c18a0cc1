#include "command_line.hpp"

#include <climits>
#include <iostream>
#include <sstream>

#include "honoured_options.hpp"

namespace dravo::tool {

namespace {

// Takes over std::cerr for its lifetime: the option parser writes its
// refusal there, with a second line pointing at the library's own help.
class CapturedErrors {
 public:
  CapturedErrors() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(saved_); }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  std::string first_line() const {
    const std::string text = text_.str();
    return text.substr(0, text.find('\n'));
  }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

// Stands in the store for "-l" until the parser writes a given value.
constexpr long kNoLevelGiven = LONG_MIN;

const char* const kHelp = R"(
Plans for the problem and prints the plan followed by the validator's verdict
on the text printed, or, with --validate, checks the plan in the file PLAN
against the problem. Times and durations are printed as decimals: exactly
where the decimal ends, else rounded to as many places as the text needs to
validate.
Exit codes: 0 plan found and valid (with --validate: plan valid), 1 plan
invalid, 2 refused or unreadable input or any other error, 3 no plan found.
An option not listed here, an option of another planner than the one chosen,
a value outside an option's range and a wrong number of files are refused.

Options (after the file names):
  -h, --help                    this text
  -a, --algorithm NAME          ftp: forward temporal search (the default)
                                didoror: greedy best-first search
                                iw: iterated width
                                smt: bounded-horizon SMT
  -T, --time-triggered          print a partial-order plan (didoror, iw) only
                                as the time-triggered plan it schedules to
  -e, --plan-epsilon Q          time between dependent happenings, a number
                                above 0 (default 0.01)
  -R, --rational-precision      print times and durations as exact rationals
  --output-plan FILE            write the plan that was validated to FILE too,
                                without the verdict (left empty without a plan)
  -l, --logging-level N         write the library's log lines up to level N
                                (0-5) on standard error; without it, a
                                terminal gets the search's progress lines
                                every few seconds, -l 0 silences them

ftp:
  -B, --ftp-heuristic NAME...   hadd (default), hff, hmax, hlandmarks, hsize,
                                blind
  -d, --ftp-deordering          enable deordering
  -r, --ftp-deordering-plan     deorder the plan found
  -k, --weak-equality           enable weak equality
  -s, --simultaneity            apply a pending event due at the same time
                                at once
  -j, --ftp-diamond N           compress the search: open sets of up to N
                                non-interfering actions at once (0: any size;
                                -1, the default: off)
  -u, --disable-prune-actions   disable action pruning in the grounding

didoror and iw:
  -A, --didoror-heuristic NAME  hmax (default), hadd, hff, hlandmarks, blind
  -w, --weight W                weight of the heuristic, from 0 to 1
                                (default 0.5)
  -S, --didoror-goals-serialization
                                reach the goals one after the other

iw:
  -c, --iw-disable-tuple-computation-in-initial-states
                                skip the tuples of the initial states

smt:
  -H, --smt-max-horizon N       try horizons 2 to N - 1, N at least 3
                                (default 100)
  -O, --smt-optimal             optimise the problem's metrics
)";

}  // namespace

void print_usage(std::ostream& out, const std::string& program) {
  out << "usage: " << program << " PROBLEM.anml\n"
      << "       " << program << " DOMAIN.pddl PROBLEM.pddl\n"
      << "       " << program << " --validate PLAN PROBLEM.anml\n"
      << "       " << program << " --validate PLAN DOMAIN.pddl PROBLEM.pddl\n";
}

void print_help(std::ostream& out, const std::string& program) {
  print_usage(out, program);
  out << kHelp;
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
  for (const std::string& arg : args) words.push_back(arg.c_str());
  int status = 0;
  std::string reason;
  {
    CapturedErrors errors;
    status = options.parse_from_command_line(static_cast<int>(words.size()), words.data(), files);
    reason = errors.first_line();
  }
  if (status != 0) throw CommandLineError(reason);
}

bool names(const std::vector<const HonouredOption*>& given, const std::string& name) {
  for (const HonouredOption* option : given) {
    if (option->name == name) return true;
  }
  return false;
}

}  // namespace

void check_file_count(std::size_t count) {
  if (count == 1 || count == 2) return;
  throw CommandLineError("Expected one ANML file or a PDDL domain and problem file, not " +
                         std::to_string(count) + " files; --help shows the usage");
}

PlanningCommand read_planning_command(Environment& env, const std::string& program,
                                      const std::vector<std::string>& args) {
  const std::vector<const HonouredOption*> given = named_options(args);
  Configuration& options = env.configuration;
  options.set_value("logging-level", kNoLevelGiven);
  PlanningCommand command;
  parse_options(options, program, args, command.files);
  const long level = options.get_integer_value("logging-level");
  if (level != kNoLevelGiven) command.logging_level = level;
  options.set_value("logging-level", command.logging_level.value_or(0));
  command.run = planner_for(options.get_string_value("algorithm"));
  check_option_values(options, given);
  check_file_count(command.files.size());
  if (names(given, "output-plan")) command.plan_file = options.get_string_value("output-plan");
  return command;
}

}  // namespace dravo::tool

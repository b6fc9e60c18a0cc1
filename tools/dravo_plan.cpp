// Command-line driver behind scripts/plan.sh.
//
//   dravo-plan FILE... [OPTIONS]         plans (the forward temporal planner unless
//                                        "-a" says otherwise), prints the plan and
//                                        the validator's verdict
//   dravo-plan --validate PLAN FILE...   checks the plan file against the problem
//
// FILE... is one ANML file, or a PDDL domain and problem. A plan file holds
// one step per line, either as the library writes plans ("2: a(x, y) [3]") or
// as PDDL planners print them ("0.000: (light_match match0)  [5.000]").
// Validation prints "Plan valid" and exits 0, or prints "Plan invalid: " and
// the violation and exits 1; for a PDDL problem it also holds the plan to
// PDDL 2.1's separation of interfering happenings by plan-epsilon.
// Planning reads the library's options from the
// command line through the configuration ("--ftp-heuristic blind", "-a didoror
// -A hff", ...; "--help" lists those the planners honour). A partial-order
// plan is validated as the time-triggered plan it schedules to, which is
// printed after it ("Scheduled as:"), or instead of it with "-T". For a PDDL problem every line
// printed that is no step is a "; " comment, so that the output saved reads as a plan to PDDL
// tools; --validate reads the output saved back for either kind of problem. It exits as the
// verdict on the plan found, or 3 after "No plan found" on standard error. A refused command line,
// unreadable input and any error exit 2 with one line on standard error (an error that names what
// it refused, as the best-first planners' refusal of a duration, adds a second).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "checked_plan_text.hpp"
#include "command_line.hpp"
#include "core/environment.hpp"
#include "core/file_fault.hpp"
#include "encoders/pddl_plan_naming.hpp"
#include "input_files.hpp"
#include "kept_to_exit.hpp"
#include "model/metrics.hpp"
#include "parsers/problem_files.hpp"
#include "plan_file.hpp"
#include "planner_runs.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "progress_log.hpp"
#include "run_stage.hpp"
#include "saved_output.hpp"
#include "validation/tt_validator.hpp"

namespace {

using dravo::tool::Problem;
using dravo::tool::Stage;

constexpr int kValid = 0;
constexpr int kInvalid = 1;
constexpr int kRefused = 2;
constexpr int kNoPlan = 3;

Problem read_problem(dravo::Environment& env, const std::vector<std::string>& files) {
  dravo::tool::check_input_files(files);
  return files.size() == 1
             ? dravo::parse_anml_file(env, files[0])
             : dravo::parse_pddl_files(env, files[0], files[1], dravo::PddlNames::as_pddl);
}

// The plan in the file at `path`, which may be this command's saved output.
std::shared_ptr<dravo::TimeTriggeredPlan> read_plan(dravo::Environment& env, const Problem& problem,
                                                    const std::string& path) {
  std::ifstream in;
  if (!dravo::open_for_reading(in, path)) {
    throw std::runtime_error(dravo::TTPParser::missing_file_message(path));
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  std::istringstream lines(dravo::tool::plan_lines_of_output(whole.str()));
  lines >> std::noskipws;
  dravo::TTPParser reader(env, problem);
  reader.set_file_name(path);
  return reader.parse_either(lines);
}

// The violation as the command prints it. The validator reports a step's
// broken duration bound (or condition) as the condition it folded the bound
// to ("false", or a comparison with a long binary tolerance), then the step
// with the bound as the problem states it: the command gives that line alone.
std::string violation_text(const std::string& violation) {
  const std::size_t newline = violation.find('\n');
  if (newline == std::string::npos) return violation;
  const std::string step = violation.substr(newline + 1);
  const bool broken = step.rfind("The step ", 0) == 0 && step.find('\n') == std::string::npos &&
                      step.find(" breaks its ") != std::string::npos;
  return broken ? step : violation;
}

// Prints the verdict, as a comment after a PDDL problem's plan; every plan
// this tool prints is followed by it. The exit code of the verdict.
int print_verdict(const dravo::ValidationResult& result, bool commented = false) {
  const std::string text =
      result.valid ? "Plan valid\n" : "Plan invalid: " + violation_text(result.violation) + "\n";
  dravo::tool::write_note(std::cout, text, commented);
  return result.valid ? kValid : kInvalid;
}

std::shared_ptr<dravo::TimeTriggeredPlan> as_time_triggered(
    const std::shared_ptr<dravo::Plan>& plan) {
  auto scheduled = std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(plan);
  return scheduled ? scheduled : std::make_shared<dravo::TimeTriggeredPlan>(plan);
}

// Prints the plan found: its time-triggered text, preceded, when the plan
// found is a partial-order plan and "-T" is not given, by that plan in the
// same syntax and numbers (as comments when `commented`).
void print_plan(const std::shared_ptr<dravo::Plan>& found,
                const dravo::tool::CheckedPlanText& scheduled, bool time_triggered,
                bool commented) {
  const auto partial_order = std::dynamic_pointer_cast<dravo::POTPlan>(found);
  if (!time_triggered && partial_order) {
    std::ostringstream text;
    partial_order->print(text, scheduled.form);
    // The times the verdict is about, in the text the plan reader takes.
    text << "Scheduled as:\n";
    dravo::tool::write_note(std::cout, text.str(), commented);
  }
  std::cout << scheduled.text;
}

// How a run ends: its exit code, and the file of "--output-plan" with its
// text, written only once everything else the run prints is out.
struct Outcome {
  int code = kValid;
  std::unique_ptr<dravo::tool::PlanFile> plan_file;
  std::string plan_text;
};

// The file of "--output-plan", made ready before the search so that a path
// that cannot be written is refused at once.
std::unique_ptr<dravo::tool::PlanFile> plan_file_for(const dravo::tool::PlanningCommand& command) {
  if (!command.plan_file) return nullptr;
  return std::make_unique<dravo::tool::PlanFile>(*command.plan_file, command.files);
}

// The PDDL reader drops the one metric it accepts, (:metric minimize
// (total-time)): an optimal SMT run on PDDL input minimises the total time.
void minimise_total_time_of_pddl(const dravo::Configuration& options,
                                 const std::vector<std::string>& files, const Problem& problem) {
  if (options.get_string_value("algorithm") == "smt" && files.size() == 2 &&
      options.get_boolean_value("smt-optimal") && problem->metrics.empty()) {
    problem->add_metric(std::make_shared<dravo::model::MinimizeMakespan>());
  }
}

// Interfering happenings of a PDDL plan must be at least the plan-epsilon
// apart that the plan was made with ("-e" after the files).
int validate(const std::string& plan_path, const std::vector<std::string>& words, Stage& stage) {
  dravo::Environment env;
  const std::vector<std::string> files = dravo::tool::read_validation_files(env, words);
  dravo::tool::check_file_count(files.size());
  stage = Stage::reading;
  dravo::tool::check_input_files({plan_path});
  const Problem problem = read_problem(env, files);
  const auto plan = read_plan(env, problem, plan_path);
  stage = Stage::validation;
  const auto numbers = dravo::tool::pddl_plan_numbers();
  const auto naming = dravo::naming_for(*problem, numbers);
  const dravo::TTValidator validator(env, problem);
  return print_verdict(validator.validate(plan, *naming, dravo::tool::verdict_rules(problem)));
}

Outcome plan(const std::string& program, const std::vector<std::string>& args, Stage& stage) {
  // Kept, as the planner it holds the nodes of (see kept_to_exit.hpp).
  dravo::Environment& env = dravo::tool::made_to_exit<dravo::Environment>();
  const dravo::tool::PlanningCommand command =
      dravo::tool::read_planning_command(env, program, args);
  const auto& options = env.configuration;
  Outcome outcome;
  outcome.plan_file = plan_file_for(command);
  dravo::tool::route_log_lines(command.logging_level);
  stage = Stage::reading;
  const Problem problem = read_problem(env, command.files);
  minimise_total_time_of_pddl(options, command.files, problem);
  const auto found = command.run(env, problem, stage);
  if (!found) {
    std::cerr << "No plan found\n";
    outcome.code = kNoPlan;
    return outcome;
  }
  stage = Stage::validation;
  const dravo::tool::CheckedPlanText printed = dravo::tool::checked_plan_text(
      env, problem, *as_time_triggered(found), options.get_boolean_value("rational-precision"));
  // PDDL tools read a PDDL problem's output as a plan: all else is comments.
  const bool commented = problem->from_pddl;
  print_plan(found, printed, options.get_boolean_value("time-triggered"), commented);
  outcome.plan_text = printed.text;
  outcome.code = print_verdict(printed.verdict, commented);
  return outcome;
}

Outcome run(const std::string& program, std::vector<std::string> args, Stage& stage) {
  if (dravo::tool::asks_for_help(args)) {
    dravo::tool::print_help(std::cout, program);
    return {};
  }
  const std::string joined = "--validate=";
  if (!args.empty() && args[0].rfind(joined, 0) == 0) {
    // "--validate=PLAN": the plan in the first word.
    args[0].erase(0, joined.size());
    args.insert(args.begin(), "--validate");
  }
  if (args.empty() || args[0] != "--validate") return plan(program, args, stage);
  if (args.size() < 2 || args[1].empty())
    throw dravo::tool::CommandLineError("--validate needs a plan file; --help shows the usage");
  return {validate(args[1], {args.begin() + 2, args.end()}, stage), nullptr, ""};
}

// The exit code `code`, once standard output is written through; a plan
// that cannot be printed in full (a full disk, the limit on file sizes)
// ends the command as an error.
int with_output_written(int code) {
  errno = 0;
  std::cout.flush();
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return code;
  const int error = errno;
  std::cerr << "The standard output cannot be written in full"
            << (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "") << "\n";
  return kRefused;
}

// The exit code of the run, once its output is out and then its plan file
// written: a run that fails or is interrupted before leaves the file as it
// was, and from the write on the signals are held (see PlanFile).
int finished(Outcome outcome) {
  const int code = with_output_written(outcome.code);
  if (code != kRefused && outcome.plan_file) outcome.plan_file->write(outcome.plan_text);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // A file written past the limit on file sizes then fails with EFBIG, which
  // the command reports, instead of ending it at once.
  std::signal(SIGXFSZ, SIG_IGN);
  Stage stage = Stage::reading;
  try {
    return finished(run(argv[0], {argv + 1, argv + argc}, stage));
  } catch (const std::bad_alloc&) {
    std::cerr << "Out of memory " << dravo::tool::describe(stage) << "\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
  }
  return kRefused;
}

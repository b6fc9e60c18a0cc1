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
// the violation and exits 1; unreadable input exits 2 with the error.
// Planning reads the library's options from the command line through the
// configuration ("--ftp-heuristic blind", "-a didoror -A hff", "-l 3" for
// the log lines on standard error, ...); the
// algorithms "ftp" (the default), "didoror", "iw" and "smt" are available. A
// partial-order plan is validated as the time-triggered plan it schedules to,
// which is printed after it ("Scheduled as:").
// It exits as the verdict on the plan found, or 3 after "No plan found" on
// standard error.
#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "model/metrics.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "plans/pot_plan.hpp"
#include "smt/smt_planner.hpp"
#include "validation/tt_validator.hpp"

namespace {

constexpr int kValid = 0;
constexpr int kInvalid = 1;
constexpr int kUnreadable = 2;
constexpr int kNoPlan = 3;

int usage(const char* program) {
  std::cerr << "usage: " << program << " PROBLEM.anml\n"
            << "       " << program << " DOMAIN.pddl PROBLEM.pddl\n"
            << "       " << program << " --validate PLAN PROBLEM.anml\n"
            << "       " << program << " --validate PLAN DOMAIN.pddl PROBLEM.pddl\n";
  return kUnreadable;
}

std::shared_ptr<dravo::model::ProblemInstanceImpl> read_problem(
    dravo::Environment& env, const std::vector<std::string>& files) {
  return files.size() == 1 ? dravo::parse_anml_file(env, files[0])
                           : dravo::parse_pddl_files(env, files[0], files[1]);
}

std::shared_ptr<dravo::TimeTriggeredPlan> read_plan(
    dravo::Environment& env, const std::shared_ptr<dravo::model::ProblemInstanceImpl>& problem,
    const std::string& path) {
  std::ifstream in(path);
  if (!in.is_open()) throw std::runtime_error(dravo::TTPParser::missing_file_message(path));
  in >> std::noskipws;
  return dravo::TTPParser(env, problem).parse_either(in);
}

// Prints the validator's verdict on the plan; every plan this tool prints is
// followed by it. The exit code of the verdict.
int print_verdict(dravo::Environment& env,
                  const std::shared_ptr<dravo::model::ProblemInstanceImpl>& problem,
                  const std::shared_ptr<dravo::TimeTriggeredPlan>& plan) {
  const dravo::ValidationResult result = dravo::TTValidator(env, problem).validate(plan);
  if (result.valid) {
    std::cout << "Plan valid\n";
    return kValid;
  }
  std::cout << "Plan invalid: " << result.violation << "\n";
  return kInvalid;
}

int validate(const std::string& plan_path, const std::vector<std::string>& files) {
  dravo::Environment env;
  std::shared_ptr<dravo::model::ProblemInstanceImpl> problem;
  std::shared_ptr<dravo::TimeTriggeredPlan> plan;
  try {
    problem = read_problem(env, files);
    plan = read_plan(env, problem, plan_path);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return kUnreadable;
  }
  return print_verdict(env, problem, plan);
}

// The forward temporal planner's search with the configured heuristics.
std::shared_ptr<dravo::TimeTriggeredPlan> solve(
    dravo::Environment& env, const std::shared_ptr<dravo::model::ProblemInstanceImpl>& problem) {
  dravo::tp::ftp::FtpPlanner planner(env, problem, {});
  return std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(planner.solve());
}

// The plan of the configured algorithm, or null when it finds none.
std::shared_ptr<dravo::Plan> solve_with(
    const std::string& algorithm, dravo::Environment& env,
    const std::shared_ptr<dravo::model::ProblemInstanceImpl>& problem) {
  if (algorithm == "ftp") return solve(env, problem);
  if (algorithm == "didoror") return dravo::didoror::DIdororPlanner(env, problem, 0, {}).solve();
  if (algorithm == "iw") return dravo::iw::IWPlanner(env, problem).solve();
  if (algorithm == "smt") return dravo::SmtPlanner(env, problem).solve();
  throw std::runtime_error("The algorithm is not available yet: " + algorithm);
}

int plan(int argc, char** argv) {
  dravo::Environment env;
  // The configuration's command line starts with its function word: "solve".
  std::vector<const char*> words(argv, argv + argc);
  if (argc < 2 || std::string(argv[1]) != "solve") words.insert(words.begin() + 1, "solve");
  std::vector<std::string> files;
  if (int status = env.configuration.parse_from_command_line(static_cast<int>(words.size()),
                                                             words.data(), files)) {
    return status;
  }
  if (files.size() != 1 && files.size() != 2) return usage(argv[0]);
  // "-l 3" (or "--logging-level 3") writes the library's log lines, such as
  // the search's progress, on standard error.
  dravo::Log::reporting_level_ =
      std::clamp(static_cast<int>(env.configuration.get_integer_value("logging-level")), 0, 5);
  dravo::Log::stream_ = &std::cerr;
  const std::string algorithm = env.configuration.get_string_value("algorithm");
  const auto problem = read_problem(env, files);
  // The PDDL reader drops the one metric it accepts, (:metric minimize
  // (total-time)): an optimal SMT run on PDDL input minimises the total time.
  if (algorithm == "smt" && files.size() == 2 && env.configuration.get_boolean_value("smt-optimal") &&
      problem->metrics.empty())
    problem->add_metric(std::make_shared<dravo::model::MinimizeMakespan>());
  const auto found = solve_with(algorithm, env, problem);
  if (!found) {
    std::cerr << "No plan found\n";
    return kNoPlan;
  }
  std::cout << *found;
  auto scheduled = std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(found);
  if (!scheduled) {
    // The times the verdict is about, in the text the plan reader takes.
    scheduled = std::make_shared<dravo::TimeTriggeredPlan>(found);
    std::cout << "Scheduled as:\n" << *scheduled;
  }
  return print_verdict(env, problem, scheduled);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool validating = !args.empty() && args[0] == "--validate";
  try {
    if (!validating) return plan(argc, argv);
    args.erase(args.begin(), args.begin() + std::min<std::size_t>(2, args.size()));
    if (args.size() != 1 && args.size() != 2) return usage(argv[0]);
    return validate(argv[2], args);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return kUnreadable;
  }
}

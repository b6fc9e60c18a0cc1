// The makespan-optimal SMT planner ("smt-optimal" with a makespan metric) on
// temporal competition instances whose problem file asks for
// (:metric minimize (total-time)), which the PDDL reader drops: the metric is
// put back before planning. Per instance it prints the horizon, the run time,
// the first start time and the makespan of the plan, the validator's verdict,
// and the answer of a second solve at the same horizon that asks for a plan
// ending at least one time quantum ("plan-epsilon") earlier: "unsat" means
// no plan of that horizon beats the one found by more than the quantum.
//
//   build-rel/bench/bench_smt_optimal [max-horizon] [instance...]

#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "bench_data.hpp"
#include "core/environment.hpp"
#include "core/log.hpp"
#include "core/numbers.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/metrics.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "plans/time_triggered_plan.hpp"
#include "set_arguments.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"
#include "validation/tt_validator.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The last horizon the planner logged.
unsigned long last_horizon(const std::string& log) {
  const std::string mark = "[SMTPlanner] h: ";
  auto at = log.rfind(mark);
  return at == std::string::npos ? 0 : std::stoul(log.substr(at + mark.size()));
}

// Whether a concrete encoding of `horizon` has a plan whose last time point
// is at or before `bound`; prints the answer.
void second_solve(dravo::Environment& env,
                  const std::shared_ptr<dravo::model::ProblemInstanceImpl>& problem,
                  unsigned long horizon, const dravo::rational& bound) {
  auto started = std::chrono::steady_clock::now();
  dravo::SmtPlanner planner(env, problem);
  dravo::model::ExpressionSimplifier simplifier(env);
  auto solver = planner.factory().make_smt_solver(false);
  planner.encode(horizon, solver, simplifier, false);
  auto& f = planner.factory();
  solver->add_assertion(f.make_le(planner.t(horizon - 1), f.make_rational_constant(bound)));
  int result = solver->solve();
  std::printf("  second solve at h=%lu with an end at or before %.6f: %s (%.1fs)\n", horizon,
              static_cast<double>(bound),
              result == 1   ? "unsat"
              : result == 0 ? "SAT: a better plan"
                            : "unknown",
              seconds_since(started));
}

void run(const std::string& name, long max_horizon) {
  const std::string dir = dravo::bench::temporal_set(name);
  dravo::Environment env;
  auto problem = dravo::parse_pddl_files(env, dir + "/domain.pddl", dir + "/instance-1.pddl");
  problem->add_metric(std::make_shared<dravo::model::MinimizeMakespan>());
  env.configuration.set_value("smt-optimal", true);
  env.configuration.set_value("smt-max-horizon", max_horizon);
  const dravo::rational quantum =
      dravo::rational_from_string(env.configuration.get_string_value("plan-epsilon"));

  std::ostringstream log;
  dravo::Log::stream_ = &log;
  dravo::Log::reporting_level_ = 3;
  auto started = std::chrono::steady_clock::now();
  auto plan =
      std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(dravo::SmtPlanner(env, problem).solve());
  double solve_s = seconds_since(started);
  dravo::Log::reporting_level_ = 0;
  dravo::Log::stream_ = nullptr;
  unsigned long horizon = last_horizon(log.str());
  if (plan == nullptr) {
    std::printf("%s: no plan up to h=%lu (%.1fs)\n", name.c_str(), horizon, solve_s);
    return;
  }
  dravo::rational first, makespan;
  bool any = false;
  for (const auto& [start, steps] : plan->get_steps()) {
    for (const auto& step : steps) {
      if (!any || start < first) first = start;
      if (!any || makespan < start + step->duration) makespan = start + step->duration;
      any = true;
    }
  }
  dravo::ValidationResult verdict = dravo::TTValidator(env, problem).validate(plan);
  std::printf(
      "%s: plan of %lu steps at h=%lu in %.1fs; first start %.6f, makespan %.6f; validator: %s\n",
      name.c_str(), plan->size(), horizon, solve_s, static_cast<double>(first),
      static_cast<double>(makespan), verdict.valid ? "valid" : verdict.violation.c_str());
  second_solve(env, problem, horizon, makespan - quantum);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int exit_code = 0;
  const auto arguments = dravo::bench::read_set_arguments(
      argc, argv, {30, {"satellite-time-simple", "matchcellar-2011"}},
      "[max-horizon] [instance...]", exit_code);
  if (!arguments) return exit_code;
  if (!dravo::bench::temporal_sets_present(argv[0])) return 2;
  for (const std::string& name : arguments->sets) {
    try {
      run(name, static_cast<long>(arguments->number));
    } catch (const std::exception& error) {
      std::printf("%s: failed: %s\n", name.c_str(), error.what());
    }
  }
  return 0;
}

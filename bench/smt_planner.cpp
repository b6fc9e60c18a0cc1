// The SMT planner's encoding and solving, horizon by horizon, on the temporal
// competition instances the PDDL reader accepts. Per horizon it prints the
// assertions added, the SMT variables known, the encoding and solving times
// and the process's resident memory; it stops at the first horizon with a
// plan, or when the time budget (seconds, first argument, default 300) runs out
// between two horizons (a single long solve is not interrupted: run one
// instance at a time under `timeout` for a hard limit).
//
//   build-rel/bench/bench_smt_planner [seconds] [instance...]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_data.hpp"
#include "compilers/basic_transformer.hpp"
#include "core/environment.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "plans/time_triggered_plan.hpp"
#include "set_arguments.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"
#include "validation/tt_validator.hpp"

namespace {

// Forwards to a real solver and counts the assertions.
class CountingSolver : public dravo::smt::SmtSolver {
 public:
  explicit CountingSolver(std::shared_ptr<dravo::smt::SmtSolver> inner)
      : SmtSolver(inner->environment()), inner(std::move(inner)) {}
  std::string version() override { return inner->version(); }
  void add_assertion(dravo::Node* formula) override {
    ++assertions;
    inner->add_assertion(formula);
  }
  void push() override { inner->push(); }
  void pop() override { inner->pop(); }
  dravo::Node* get_value(dravo::Node* formula) override { return inner->get_value(formula); }
  int solve() override { return inner->solve(); }
  int solve(const std::vector<dravo::Node*>& assumptions) override {
    return inner->solve(assumptions);
  }
  std::string reason_unknown() override { return inner->reason_unknown(); }

  std::shared_ptr<dravo::smt::SmtSolver> inner;
  unsigned long assertions = 0;
};

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const std::string& name, double budget) {
  const std::string dir = dravo::bench::temporal_set(name);
  dravo::Environment env;
  std::shared_ptr<dravo::model::ProblemInstanceImpl> problem;
  try {
    problem = dravo::parse_pddl_files(env, dir + "/domain.pddl", dir + "/instance-1.pddl");
    if (name == "parking-2011")
      problem = dravo::parse_pddl_files(env, dir + "/domain.pddl", dir + "/instance-2.pddl");
  } catch (const std::exception& error) {
    std::printf("%s: not read (%s)\n", name.c_str(), error.what());
    return;
  }
  auto started = std::chrono::steady_clock::now();
  try {
    dravo::SmtPlanner planner(env, problem);
    dravo::model::ExpressionSimplifier simplifier(env);
    std::printf("%s: %zu actions\n", name.c_str(), planner.problem()->actions.size());
    for (unsigned long h = 2; seconds_since(started) < budget; ++h) {
      auto counting = std::make_shared<CountingSolver>(planner.factory().make_smt_solver(false));
      std::shared_ptr<dravo::smt::SmtSolver> solver = counting;
      auto encoding = std::chrono::steady_clock::now();
      planner.encode(h, solver, simplifier, false);
      double encode_s = seconds_since(encoding);
      auto solving = std::chrono::steady_clock::now();
      int result = solver->solve();
      double solve_s = seconds_since(solving);
      std::printf(
          "  h=%lu assertions=%lu variables=%zu walkers=%zu encode=%.3fs (%.0f/s) solve=%.3fs "
          "result=%d rss=%ld KiB\n",
          h, counting->assertions, planner.factory().variable_count(), planner.walker_count(),
          encode_s, counting->assertions / (encode_s > 0 ? encode_s : 1e-9), solve_s, result,
          resident_kib());
      std::fflush(stdout);
      if (result == 0) {
        std::shared_ptr<dravo::Plan> plan = planner.build_plan(h, solver);
        const auto& transformers = planner.transformers();
        for (auto it = transformers.rbegin(); it != transformers.rend(); ++it)
          plan = (*it)->map_back(plan);
        auto tt = std::dynamic_pointer_cast<dravo::TimeTriggeredPlan>(plan);
        dravo::ValidationResult verdict = dravo::TTValidator(env, problem).validate(tt);
        std::printf("  plan of %lu steps found at h=%lu after %.1fs; validator: %s\n", tt->size(),
                    h, seconds_since(started), verdict.valid ? "valid" : verdict.violation.c_str());
        return;
      }
    }
    std::printf("  budget of %.0fs spent\n", budget);
  } catch (const std::exception& error) {
    std::printf("  failed: %s\n", error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines show while a long horizon runs
  int exit_code = 0;
  const auto arguments = dravo::bench::read_set_arguments(
      argc, argv,
      {300,
       {"satellite-time-simple", "pegsol-2008", "parking-2011", "matchcellar-2011",
        "floortile-2011", "crewplanning-2008"}},
      "[seconds] [instance...]", exit_code);
  if (!arguments) return exit_code;
  if (!dravo::bench::temporal_sets_present(argv[0])) return 2;
  for (const std::string& name : arguments->sets) run(name, arguments->number);
  return 0;
}

// The temporal additive heuristic on competition problems: its settle-once
// evaluation, which starts from the idle actions' chaining atoms, against the
// passes of the reachability analysis, on the states a short breadth-first
// walk meets (running actions at every stage among them), one object for all.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/environment.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/heuristic.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::SearchState;

// The using-declarations make the protected `heuristics` list and `initialize_heuristic` public,
// so the test can build the heuristic itself and call the HAdd object directly.
class Planner : public tp::ftp::FtpPlanner {
 public:
  using FtpPlanner::FtpPlanner;
  using FtpPlanner::heuristics;
  using FtpPlanner::initialize_heuristic;
};

TEST(AdditiveStatesTest, SettleOnceEqualsPassesOnCompetitionStates) {
  // An empty DRAVO_BENCH_DIR means no competition problems were set up for this build, so the test
  // is skipped rather than failed.
  if (std::string(DRAVO_BENCH_DIR).empty()) GTEST_SKIP() << "no competition problems here";
  for (const char* domain : {"matchcellar-2011", "satellite-time-simple", "crewplanning-2008"}) {
    Environment env;
    // With "hadd" as the only configured heuristic, `heuristics.at(0)` is expected to be an HAdd;
    // the ASSERT below stops this domain if the cast fails.
    env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"hadd"});
    const std::string dir = std::string(DRAVO_BENCH_DIR) + "/temporal/" + domain;
    Planner planner(env, parse_pddl_files(env, dir + "/domain.pddl", dir + "/instance-1.pddl"),
                    Planner::CustomHeuristic{});
    planner.initialize_heuristic();
    auto* hadd = dynamic_cast<tp::HAdd*>(planner.heuristics.at(0).get());
    ASSERT_NE(hadd, nullptr);

    model::ExpressionFreeVars free_vars(env);
    // `states` owns every state met. A child that `get_new_state` returns is adopted here; a null
    // one cannot be reached and is dropped.
    std::vector<std::unique_ptr<SearchState<double>>> states;
    states.emplace_back(planner.initial_state<double>());
    std::size_t running = 0;
    // Breadth-first: `next` walks the vector while it grows. The 150 cap is checked only before
    // each expansion, so one expansion's children can push the total past 150.
    for (std::size_t next = 0; next < states.size() && states.size() < 150; ++next) {
      SearchState<double>* s = states[next].get();
      std::vector<SearchState<double>*> children;
      for (const auto& list : s->todo) {
        if (!list.empty()) children.push_back(planner.get_new_state(s, list.front(), free_vars, false));
      }
      for (const auto& [name, action] : planner.problem()->actions) {
        children.push_back(planner.get_new_state(s, action, free_vars, false));
      }
      for (auto* child : children) {
        if (child) states.emplace_back(child);
      }
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
      const auto& s = *states[i];
      if (tp::past_plan_end(env.expression_factory, s)) continue;
      // Only states with running actions count here; the check after the loop needs more than 10
      // of them per domain.
      if (!s.todo_sizes().empty()) ++running;
      double settled = (*hadd)(s);
      // The two evaluations must give exactly the same double, not merely close values.
      EXPECT_EQ(settled, (*hadd)(s, true)) << domain << ", state " << i;
    }
    EXPECT_GT(running, 10u) << domain;
  }
}

}  // namespace
}  // namespace dravo::testing

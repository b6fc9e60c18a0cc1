// Openings the network is sure to refuse, told before they are tried: how
// far the pins of a step keep its pending events after its applied ones,
// and, over the states of small searches, that every opening told refused
// is one the network refuses when tried.

#include "planners/temporal/refused_openings.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "core/environment.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {
namespace {

using tp::CONDITION;
using tp::EFFECT;
using tp::Event;
using tp::ftp::EventInstance;
using tp::ftp::FtpPlanner;
using tp::ftp::OrderingRules;
using tp::ftp::PinnedReach;
using tp::ftp::SearchState;
using tp::ftp::TodoLists;

constexpr double kUnbounded = PinnedReach::kUnbounded;

// A step of duration 5 with an effect and the opening of a condition over
// all at its start, and the closing of that condition and an effect at its
// end: once the closing is applied, the effect at the end is due at its
// instant; before, the events at the end are 5 after the start.
TEST(PinnedReachTest, PendingEventsAfterTheAppliedOnes) {
  Event start_effect(EFFECT, nullptr, nullptr, nullptr, 0, false, nullptr);
  Event opening(CONDITION, nullptr, nullptr, nullptr, 1, true, nullptr);
  Event closing(CONDITION, nullptr, nullptr, nullptr, 2, false, &opening);
  Event end_effect(EFFECT, nullptr, nullptr, nullptr, 3, false, nullptr);
  const std::vector<PinnedReach::Scheduled> scheduled{
      {&start_effect, true, 0}, {&opening, true, 0}, {&closing, false, 0}, {&end_effect, false, 0}};
  const EventInstance instances[] = {
      {&start_effect, 4}, {&opening, 5}, {&closing, 6}, {&end_effect, 7}};
  auto list_from = [&](std::size_t first) {
    return TodoLists::List(instances + first, instances + 4);
  };

  struct Case {
    const char* name;
    PinnedReach::Duration duration;
    std::size_t first_pending;
    double least;
    std::vector<std::pair<const Event*, double>> effects;
  };
  const PinnedReach::Duration fixed{-5, 5}, unbounded{};
  const std::vector<Case> cases{
      {"none applied", fixed, 0, 0, {{&start_effect, 0}}},
      {"the start's applied", fixed, 2, 5, {}},
      {"the closing applied", fixed, 3, 0, {{&end_effect, 0}}},
      {"all applied", fixed, 4, kUnbounded, {}},
      {"no upper bound: the end is unbounded from the start", unbounded, 2, kUnbounded, {}},
      {"no upper bound: the end's events tie to each other", unbounded, 3, 0, {{&end_effect, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PinnedReach pinned(scheduled, c.duration, 0.015);
    const PinnedReach::Reach* reach = pinned.of(list_from(c.first_pending));
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(reach->least, c.least);
    EXPECT_EQ(reach->effects, c.effects);
  }

  // A list that is not the last events of the opening, in order, tells nothing.
  const PinnedReach pinned(scheduled, fixed, 0.015);
  const EventInstance swapped[] = {{&end_effect, 7}, {&closing, 6}};
  EXPECT_EQ(pinned.of(TodoLists::List(swapped, swapped + 2)), nullptr);
  EXPECT_EQ(pinned.of(TodoLists::List(instances + 1, instances + 3)), nullptr);
}

const std::string kPlanning = std::string(DRAVO_FIXTURES_DIR) + "/planning/";

// Searches breadth-first over the states of the problem in `folder` by
// `rules`, up to `limit` states, trying every opening in every state; the
// number of openings told refused, each one the network refused.
std::size_t refusals_checked(const std::string& folder, const std::string& epsilon,
                             OrderingRules rules, std::size_t limit) {
  Environment env;
  env.configuration.set_value("plan-epsilon", epsilon);
  auto problem = parse_pddl_files(env, kPlanning + folder + "/domain.pddl",
                                  kPlanning + folder + "/problem.pddl");
  FtpPlanner planner(env, problem, {});
  model::ExpressionFreeVars free_vars(env);
  const auto& tables = planner.events();
  std::deque<std::unique_ptr<SearchState<double>>> open;
  open.emplace_back(planner.initial_state<double>());
  std::size_t told = 0;
  for (std::size_t seen = 0; !open.empty() && seen < limit; ++seen) {
    std::unique_ptr<SearchState<double>> state = std::move(open.front());
    open.pop_front();
    const auto refused = planner.refused_openings(*state, rules);
    for (const auto& [action, start_end] : tables.action_start_end) {
      auto next = planner.get_new_state(state.get(), action, free_vars, false, rules);
      bool running = false;
      for (const auto list : state->todo)
        running |= !list.empty() && list.front().first->action() == action;
      if (!running && refused.refuses(tables.get_fluents(start_end.first))) {
        ++told;
        EXPECT_EQ(next, nullptr) << action->name() << " at depth " << state->g();
      }
      if (next) open.push_back(std::move(next));
    }
    for (const auto list : state->todo) {
      if (list.empty()) continue;
      if (auto next = planner.get_new_state(state.get(), list.front(), free_vars, false, rules)) {
        open.push_back(std::move(next));
      }
    }
  }
  return told;
}

// Steps with conditions over all and effects at both ends, by both rule
// sets and at plan-epsilons small and large beside the durations: openings
// are told refused, and the network refuses every one of them.
TEST(RefusedOpeningsTest, EveryOpeningToldRefusedIsRefused) {
  struct Case {
    const char* folder;
    const char* epsilon;
  };
  for (const Case& c : {Case{"same_instant", "0.01"}, Case{"agreeing_plateau", "0.01"},
                        Case{"trucks_fuel", "0.01"}, Case{"wider_rules_only", "0.01"},
                        Case{"deadline_chain", "1.01"}, Case{"time_windows", "0.01"}}) {
    for (OrderingRules rules : {OrderingRules::cautious, OrderingRules::problems_own}) {
      SCOPED_TRACE(std::string(c.folder) + " at " + c.epsilon +
                   (rules == OrderingRules::cautious ? ", cautious" : ", own rules"));
      EXPECT_GT(refusals_checked(c.folder, c.epsilon, rules, 300), 0u);
    }
  }
}

}  // namespace
}  // namespace dravo::testing

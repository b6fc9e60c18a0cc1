#pragma once

// A fixture for the simulator's tests: simulators over problems built in the
// test, the small problem P1, and the check that a goal state's plan is valid.

#include <memory>
#include <string>
#include <vector>

#include "compilers/compilers_test_support.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"
#include "simulation/rl_simulator.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {

using tp::ftp::RLSimulator;
using tp::ftp::SimStatePtr;

struct Parts {
  bool fluents = false, actions = false, is_applicable = false, was_applied = false,
       will_be_applicable = false, constants = false, goals = false, tn = false, heuristic = false,
       makespan = false;
};

class SimulatorTest : public CompilerTest {
 protected:
  SimulatorTest() {
    env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"blind"});
  }

  std::shared_ptr<RLSimulator> simulator(const ProblemPtr& p, const Parts& parts,
                                         std::size_t max_plan_size = 10, std::size_t capacity = 8) {
    return std::make_shared<RLSimulator>(env, p, max_plan_size, parts.fluents, parts.actions,
                                         parts.is_applicable, parts.was_applied,
                                         parts.will_be_applicable, parts.constants, parts.goals,
                                         parts.tn, parts.heuristic, parts.makespan, capacity);
  }
  Node* assign(Node* target, Node* value) { return ef.make_assign(target, value); }
  Node* truth(bool value) { return ef.make_boolean_constant(value); }

  // P1: g false at the start; a (duration 5) sets g at its end; g at the end.
  ProblemPtr p1() {
    auto g_fluent = mf.make_fluent("g", mf.make_boolean_type(), {}, {});
    Node* g = ef.make_fluent_reference(g_fluent, {});
    a = mf.make_action(
        "a", {}, false, {},
        {ef.make_equals(ef.make_duration_anchor(), number(5)), at_end(assign(g, truth(true)))}, {});
    return problem({a}, {g_fluent}, {}, {at_start(assign(g, truth(false))), at_end(g)});
  }

  // The plan a goal state's path stands for must satisfy the caller's problem.
  void expect_valid_goal(RLSimulator& sim, const ProblemPtr& p, const SimStatePtr& goal) {
    ASSERT_TRUE(RLSimulator::is_goal(*goal));
    auto plan = std::dynamic_pointer_cast<TimeTriggeredPlan>(sim.build_plan(goal.get()));
    ASSERT_NE(plan, nullptr);
    TTValidator validator(env, p);
    auto verdict = validator.validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation << "\n" << text_of(*plan);
  }

  std::shared_ptr<model::ActionImpl> a;
};

}  // namespace dravo::testing

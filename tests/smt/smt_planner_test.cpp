/*
 * Runs SmtPlanner end to end on small problems, built by planner_for from problem text. Each
 * returned plan is checked two ways: PlanReplay re-simulates it on the problem, and TTValidator
 * validates it. solve sets smt-max-horizon before each call and returns null when no plan is found
 * within that bound. Other tests check which horizons are tried (from INFO log lines), how
 * parameters decode back into objects and integers, and, in SmtObjectives, which objectives the
 * metrics produce and that optimal plans stay valid and near the best makespan.
 */
#include "smt_test_support.hpp"

#include "core/errors.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/builtin_types.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/type_acceptance.hpp"
#include "plan_replay.hpp"
#include "plans/time_triggered_plan.hpp"
#include "smt/smt_solver.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

// g starts false; a (duration 5) makes it true at its end; the goal is g.
const char* const one_action =
    "fluent boolean g; [start] g := false;"
    "action a() { duration := 5; [end] g := true; };"
    "[end] g;";

class SmtPlanning : public SmtPlannerTest {
 protected:
  // The horizon is a configuration value read by the planner, so it must be set before p.solve
  // runs.
  std::shared_ptr<TimeTriggeredPlan> solve(SmtPlanner& p, long max_horizon) {
    env.configuration.set_value("smt-max-horizon", max_horizon);
    return std::dynamic_pointer_cast<TimeTriggeredPlan>(p.solve());
  }
  // Replays the plan on the problem and validates it; fails the test when invalid.
  void expect_valid(const std::shared_ptr<TimeTriggeredPlan>& plan) {
    // An empty replay text means the replay found no failure; otherwise the text lists each one.
    EXPECT_EQ(PlanReplay(env, problem).check(*plan), "") << text_of(*plan);
    ValidationResult verdict = TTValidator(env, problem).validate(plan);
    EXPECT_TRUE(verdict.valid) << verdict.violation << "\n" << text_of(*plan);
  }
  // A null plan means no plan was found and is returned without checks, so callers decide whether
  // null was expected.
  std::shared_ptr<TimeTriggeredPlan> valid_plan(const std::string& text, long max_horizon) {
    auto plan = solve(planner_for(text), max_horizon);
    if (plan != nullptr) expect_valid(plan);
    return plan;
  }
  std::vector<std::shared_ptr<TimeTriggeredStep>> steps(const TimeTriggeredPlan& plan) {
    std::vector<std::shared_ptr<TimeTriggeredStep>> all;
    // Flattens the steps in the order get_steps iterates them, start time by start time.
    for (const auto& [start, at] : plan.get_steps()) all.insert(all.end(), at.begin(), at.end());
    return all;
  }
  std::string info_lines(const std::string& log) {
    std::string lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      auto at = line.find(" INFO: ");
      // Keeps only the message after " INFO: ", whose 7 characters are skipped, one result per
      // line.
      if (at != std::string::npos) lines += line.substr(at + 7) + "\n";
    }
    return lines;
  }
};

TEST_F(SmtPlanning, TriesHorizonsFromTwoBelowTheBound) {
  SmtPlanner& p = planner_for(one_action);
  EXPECT_EQ(p.name(), "SMT Planner");
  // With a bound of 2 or below, no horizon is tried and nothing is logged.
  for (long bound : {2L, 1L, 0L, -4L}) {
    LogCapture log(3);
    EXPECT_EQ(solve(p, bound), nullptr);
    EXPECT_EQ(log.text(), "");
  }
  {
    LogCapture log(3);
    EXPECT_EQ(solve(p, 3), nullptr);
    // Bound 3 tries only h = 2, so horizons run from 2 while below the bound.
    EXPECT_EQ(info_lines(log.text()), "[SMTPlanner] h: 2\n");
  }
  LogCapture log(3);
  auto plan = solve(p, 10);
  // With bound 10, the search stops at h = 4, the first horizon that yields a plan.
  EXPECT_EQ(info_lines(log.text()), "[SMTPlanner] h: 2\n[SMTPlanner] h: 3\n[SMTPlanner] h: 4\n");
  ASSERT_NE(plan, nullptr);
  auto all = steps(*plan);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->action->name(), "a");
  EXPECT_EQ(all[0]->duration, rational(5));
  // Nothing but the plan's start and end pins a time: the plan starts at 0.
  EXPECT_EQ(all[0]->start_time, rational(0));
  expect_valid(plan);
}

TEST_F(SmtPlanning, ActionsStartedTogetherShareOneStartTime) {
  auto plan = valid_plan(
      "fluent boolean p; fluent boolean q; [start] p := false; [start] q := false;"
      "action b() { duration := 3; [end] q := true; };"
      "action a() { duration := 3; [end] p := true; };"
      "[end] p and q;",
      6);
  ASSERT_NE(plan, nullptr);
  auto all = steps(*plan);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->action->name(), "a");
  EXPECT_EQ(all[1]->action->name(), "b");
  EXPECT_EQ(all[0]->start_time, all[1]->start_time);
}

TEST_F(SmtPlanning, TwoAssignmentsToOneFluentNeverShareAStep) {
  auto plan = valid_plan(
      "fluent boolean busy; fluent boolean p; fluent boolean q;"
      "[start] busy := false; [start] p := false; [start] q := false;"
      "action a() { duration := 1; [start] busy := true; [end] p := true; };"
      "action b() { duration := 1; [start] busy := true; [end] q := true; };"
      "[end] p and q;",
      8);
  ASSERT_NE(plan, nullptr);
  auto all = steps(*plan);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0]->start_time, all[1]->start_time);
}

TEST_F(SmtPlanning, IntegerParametersComeBackAsTheProblemsIntegers) {
  auto plan = valid_plan(
      "fluent boolean f(integer[1, 3] i); fluent boolean g;"
      "[start] f(1) := false; [start] f(2) := true; [start] f(3) := false; [start] g := false;"
      "action a(integer[1, 3] i) { duration := 1; [start] f(i); [end] g := true; };"
      "[end] g;",
      6);
  ASSERT_NE(plan, nullptr);
  auto all = steps(*plan);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->parameters[0], ef.make_integer_constant(integer(2)));
}

TEST_F(SmtPlanning, ObjectsAndLiftedActionsAreDecoded) {
  // l1 links only to l2, and l2 links only to l3, so reaching l3 takes exactly two go steps.
  auto plan = valid_plan(
      "type loc; instance loc l1, l2, l3; fluent loc at; fluent boolean link(loc a, loc b);"
      "[start] at := l1; [start] link(l1, l1) := false; [start] link(l1, l2) := true;"
      "[start] link(l1, l3) := false;"
      "[start] link(l2, l1) := false; [start] link(l2, l2) := false; [start] link(l2, l3) := true;"
      "[start] link(l3, l1) := false; [start] link(l3, l2) := false; [start] link(l3, l3) := false;"
      "action go(loc from, loc to) { duration := 1; [start] at == from; [start] link(from, to);"
      "  [end] at := to; };"
      "[end] at == l3;",
      8);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(steps(*plan).size(), 2u);
}

TEST_F(SmtPlanning, EndToEndOutcomes) {
  struct Case {
    const char* name;
    const char* problem;
    long horizon;
    bool solvable;
  };
  // one_action is found at h = 4 (see above), so bound 4 (trying h 2 and 3) fails. The numeric
  // goal 2 + 3 + 3 = 8 needs up twice. use must run within [all] open, so only after open turns
  // true at 4.
  const std::vector<Case> cases = {
      {"goal holds at once", "fluent boolean g; [start] g := true; [end] g;", 3, true},
      {"one action", one_action, 10, true},
      {"horizon too small", one_action, 4, false},
      {"unreachable goal",
       "fluent boolean g; [start] g := false; action a() { duration := 1; }; [end] g;", 5, false},
      {"numeric effect",
       "fluent integer[0, 10] x; [start] x := 2; action up() { duration := 2; [end] x := x + 3; }; "
       "[end] x == 8;",
       8, true},
      {"timed effect of the problem",
       "fluent boolean open; fluent boolean done; [start] open := false; [start] done := false;"
       "[4] open := true;"
       "action use() { duration := 1; [all] open; [end] done := true; }; [end] done;",
       8, true},
  };
  for (const Case& c : cases) {
    auto plan = valid_plan(c.problem, c.horizon);
    EXPECT_EQ(plan != nullptr, c.solvable) << c.name;
  }
}

// Whether every actual parameter of the plan is a value of its formal's type:
// an object that the type accepts, or an integer within the type's bounds.
std::string ill_typed_parameters(model::ExpressionFactory& ef, const TimeTriggeredPlan& plan) {
  std::ostringstream faults;
  for (const auto& [start, at] : plan.get_steps()) {
    for (const auto& step : at) {
      const auto& formals = step->action->parameters();
      for (std::size_t k = 0; k < formals.size(); ++k) {
        auto type = formals[k]->type();
        Node* actual = step->parameters[k];
        bool fits = true;
        if (type->kind() == model::TypeBase::USER_DEFINED) {
          fits = ef.is_instance_reference(actual) &&
                 model::accepts_value_of(type, ef.get_instance_from_reference(actual)->type());
        } else if (type->kind() == model::TypeBase::INTEGER) {
          const auto& bounds = static_cast<const model::IntegerTypeBase&>(*type);
          const integer& value = ef.get_integer_constant(actual);
          // Bounds are compared with < only: value fits unless it is below the lower bound or
          // above the upper bound, and a missing bound never fails.
          fits = (!bounds.has_lower_bound() || !(value < bounds.lower_bound())) &&
                 (!bounds.has_upper_bound() || !(bounds.upper_bound() < value));
        }
        if (!fits)
          faults << step->action->name() << " " << formals[k]->name() << " = "
                 << print_expression(actual) << "; ";
      }
    }
  }
  return faults.str();
}

TEST_F(SmtPlanning, EveryParameterTakesAValueOfItsType) {
  // Codes follow object names, so the unconstrained value 0 is always an
  // object of the wrong type (a1 or the integer 0).
  const std::string places =
      "type place; type robot; instance place a1, p1, p2; instance robot r1; fluent place at;"
      "[start] at := p1;";
  struct Case {
    const char* name;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"an unread object parameter before a read one",
       places + "action go(robot r, place p) { duration := 1; [end] at := p; }; [end] at == p2;"},
      {"an unread object parameter after a read one",
       places + "action go(place p, robot r) { duration := 1; [end] at := p; }; [end] at == p2;"},
      {"two unread parameters of two types", places +
                                                 "fluent boolean done; [start] done := false;"
                                                 "action go(robot r, place q, robot s) { duration "
                                                 ":= 1; [end] done := true; }; [end] done;"},
      {"an unread bounded integer", places + "action go(integer[2, 5] n, place p) { duration := 1; "
                                             "[end] at := p; }; [end] at == p2;"},
      {"an object parameter read only in a condition",
       places + "fluent boolean ready(robot r); [start] ready(r1) := true;"
                "action go(robot r, place p) { duration := 1; [start] ready(r); [end] at := p; };"
                "[end] at == p2;"},
      {"a derived type's objects are not the base type's",
       "type place; type robot; type drone < robot; instance place p1, p2; instance drone d1;"
       "instance robot r1; fluent place at; [start] at := p1;"
       "action go(robot r, place p) { duration := 1; [end] at := p; }; [end] at == p2;"},
  };
  for (const Case& c : cases) {
    // Each problem needs exactly one go step; the test fails if a parameter the problem never
    // constrains decodes to an ill-typed value.
    auto plan = valid_plan(c.problem, 6);
    ASSERT_NE(plan, nullptr) << c.name;
    EXPECT_EQ(plan->size(), 1u) << c.name;
    EXPECT_EQ(ill_typed_parameters(ef, *plan), "") << c.name << "\n" << text_of(*plan);
  }
}

TEST_F(SmtPlanning, RefusesProcessesBeforeAnyHorizon) {
  auto& mf = *env.model_factory;
  // Building the planner on a problem with this action throws before any horizon is tried, and
  // logs nothing.
  auto process = mf.make_action("flow", {}, true, {}, {}, {});
  auto with_process = mf.make_problem_instance({process}, {}, {}, {}, {}, {}, {}, {});
  LogCapture log(3);
  EXPECT_EQ(error_text([&] { SmtPlanner(env, with_process); }),
            "InternalError: Processes are not supported!");
  EXPECT_EQ(log.text(), "");
}

class SmtObjectives : public SmtPlanning {
 protected:
  // The TRACE lines of the objectives the planner adds at horizon 3.
  std::string objectives_of(const std::string& text, bool* abstract = nullptr) {
    SmtPlanner& p = planner_for(text);
    // A fresh optimiser is created per call, so only this call's objectives appear in the captured
    // log.
    auto solver = std::static_pointer_cast<smt::SmtOptimizer>(p.factory().make_smt_solver(true));
    model::ExpressionSimplifier simplifier(env);
    LogCapture log(5);
    // The return value reports whether an abstract step is used; it is stored only when the caller
    // passed a pointer.
    bool result = p.encode_optimization_objectives(3, solver, simplifier);
    if (abstract != nullptr) *abstract = result;
    std::string lines;
    std::istringstream in(log.text());
    for (std::string line; std::getline(in, line);) {
      // Keeps the text after "objective: " (11 characters) in each TRACE line, one per objective
      // in the order added.
      auto at = line.find("objective: ");
      if (at != std::string::npos) lines += line.substr(at + 11) + "\n";
    }
    return lines;
  }
};

TEST_F(SmtObjectives, MetricsBecomeObjectivesInOrder) {
  const std::string base =
      "fluent integer[0, 9] x; x := 0; action a() { duration := 1; [end] x := 1; }; [end] x == 1;";
  bool abstract = true;
  // With no metric, no objective is added and the result is false.
  EXPECT_EQ(objectives_of(base, &abstract), "");
  EXPECT_FALSE(abstract);
  EXPECT_EQ(objectives_of(
                base + ":: (\"metric\", \"minimize\", x); :: (\"metric\", \"minimize-makespan\");",
                &abstract),
            "fluent_x_2\nt_2\n__fv_0\n");
  EXPECT_TRUE(abstract);
  EXPECT_EQ(objectives_of(base + ":: (\"metric\", \"maximize\", x);", &abstract), "fluent_x_2\n");
  EXPECT_FALSE(abstract);
  // The first makespan or action-cost metric ends the list.
  EXPECT_EQ(objectives_of(base + ":: (\"metric\", \"minimize-makespan\");"
                                 ":: (\"metric\", \"minimize-action-cost\", 2);"),
            "t_2\n__fv_0\n");
  // Constant costs are soft weights summed into one variable; others a sum of ites.
  EXPECT_EQ(objectives_of(base + ":: (\"metric\", \"minimize-action-cost\", 2);", &abstract),
            "__fv_0\n");
  EXPECT_TRUE(abstract);
  // A non-constant cost becomes a sum of ites, one per action index 1 to 3, each adding the
  // fluent's value when the action is taken and 0 otherwise.
  EXPECT_EQ(objectives_of(base + ":: (\"metric\", \"minimize-action-cost\", x);"),
            "((action_a_1 ? fluent_x_1 : 0) + (action_a_2 ? fluent_x_2 : 0) + (action_a_3 ? "
            "fluent_x_3 : 0))\n");
  // A Boolean cost cannot be summed and is refused with an InternalError naming the cost.
  EXPECT_EQ(error_text([&] {
              objectives_of(base + ":: (\"metric\", \"minimize-action-cost\", true);");
            }).rfind("InternalError: Impossible to minimize cost of type boolean: true", 0),
            0u);
}

TEST_F(SmtObjectives, OptimalPlansStayValid) {
  // smt-optimal makes the planner optimise the metrics when it solves.
  env.configuration.set_value("smt-optimal", true);
  // A final value: the action leaving the smaller value is chosen.
  auto plan = valid_plan(
      "fluent integer[0, 9] x; fluent boolean done; [start] x := 9; [start] done := false;"
      "action high() { duration := 1; [end] x := 7; [end] done := true; };"
      "action low() { duration := 1; [end] x := 2; [end] done := true; };"
      "[end] done; :: (\"metric\", \"minimize\", x);",
      6);
  ASSERT_NE(plan, nullptr);
  auto all = steps(*plan);
  ASSERT_EQ(all.size(), 1u);
  // Both actions reach done, but low leaves x = 2 against 7, so minimising x picks it.
  EXPECT_EQ(all[0]->action->name(), "low");
  // Makespan: a goal that holds at once is planned with no step at h = 2.
  plan = valid_plan(
      "fluent boolean g; [start] g := true; action a() { duration := 1; [end] g := false; };"
      "[end] g; :: (\"metric\", \"minimize-makespan\");",
      6);
  ASSERT_NE(plan, nullptr);
  // g already holds and a would only falsify it, so the makespan optimum is the empty plan.
  EXPECT_EQ(plan->size(), 0u);

  LogCapture log(3);
  EXPECT_EQ(
      valid_plan("fluent boolean g; [start] g := false; action a() { duration := 1; }; [end] g;"
                 ":: (\"metric\", \"minimize-makespan\");",
                 8),
      nullptr);
  // The goal is unreachable, so the abstract-step formula is unsatisfiable at h = 2. The planner
  // stops there instead of trying horizons up to 8.
  EXPECT_EQ(
      info_lines(log.text()),
      "[SMTPlanner] h: 2\n"
      "[SMTPlanner] The formula with the abstract step is unsatisfiable: problem unsolvable.\n");
}

TEST_F(SmtObjectives, MakespanOptimalPlansEndWithinOneQuantumOfTheBest) {
  env.configuration.set_value("smt-optimal", true);
  const rational quantum = rational(1, 100);  // the default "plan-epsilon"
  const std::string pq =
      "fluent boolean p; fluent boolean q; [start] p := false; [start] q := false;"
      ":: (\"metric\", \"minimize-makespan\");";
  struct Case {
    const char* name;
    std::string problem;
    rational best;  // the least makespan
  };
  // Overlapping a (5) and b (3) gives best 5. Chained, a ends at 5, then b lasts 3 and c lasts 2,
  // so best 10, plus small margins that must stay within one quantum.
  const std::vector<Case> cases = {
      // The concrete steps of a plan need not be the model the optimiser
      // ranks first: one with actions still running is "shorter".
      {"two independent actions overlap",
       pq + "action a() { duration := 5; [end] p := true; };"
            "action b() { duration := 3; [end] q := true; }; [end] p and q;",
       rational(5)},
      // Each strict step after the first action costs a margin, not a unit.
      {"a chain of three actions",
       pq + "fluent boolean r; [start] r := false;"
            "action a() { duration := 5; [end] p := true; };"
            "action b() { duration := 3; [start] p; [end] q := true; };"
            "action c() { duration := 2; [start] q; [end] r := true; }; [end] r;",
       rational(10)},
  };
  for (const Case& c : cases) {
    auto plan = valid_plan(c.problem, 10);
    ASSERT_NE(plan, nullptr) << c.name;
    // The first start time and the latest step end bound the plan's makespan.
    rational first = plan->get_steps().begin()->first, end = first;
    for (const auto& step : steps(*plan)) end = std::max(end, step->start_time + step->duration);
    // The plan must start within one quantum of 0, and end no earlier than the best and no later
    // than one quantum after it.
    EXPECT_LE(first, quantum) << c.name << "\n" << text_of(*plan);
    EXPECT_GE(end, c.best) << c.name;
    EXPECT_LE(end, c.best + quantum) << c.name << "\n" << text_of(*plan);
  }
}

}  // namespace
}  // namespace dravo::testing

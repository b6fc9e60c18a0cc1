// A structured problem through the flattener and the grounder: plans over the
// ground problem map back to the caller's own actions and objects, and the
// caller's plans map forward to ground steps.

#include <sstream>

#include "compilers/consumer_chains.hpp"
#include "compilers/flattener.hpp"
#include "compilers/grounder.hpp"
#include "compilers/problem_shape.hpp"
#include "core/log.hpp"
#include "plans/time_triggered_plan.hpp"
#include "structured_problem_support.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {
namespace {

using model::Flattener;
using model::Grounder;

// Robots at locations:
//   type Loc;
//   type Robot with {
//     fluent boolean at(Loc l);
//     action move(Loc from, Loc to) { [start] at(from); [start] at(from) := false;
//                                     [end] at(to) := true; };
//   };
//   fluent boolean visited(Loc l);
//   action report(Robot r, Loc l) { [start] r.at(l); [end] visited(l) := true; };
//   instance Robot r1; instance Loc l1, l2;
//   [start] r1.at(l1) := true;   [end] visited(l2);
class StructuredProblem : public StructuredProblemTest {
 protected:
  StructuredProblem() {
    at = member_fluent(Robot, {"Robot"}, "at", boolean_type(), {parameter("l", Loc)});
    auto from = parameter("from", Loc);
    auto to = parameter("to", Loc);
    move = member_action(
        Robot, {"Robot"}, "move", {from, to},
        {at_start(apply(at, {ref(from)})),
         at_start(ef.make_assign(apply(at, {ref(from)}), ef.make_boolean_constant(false))),
         at_end(ef.make_assign(apply(at, {ref(to)}), ef.make_boolean_constant(true)))});
    visited = mf.make_fluent("visited", boolean_type(), {}, {parameter("l", Loc)});
    auto r = parameter("r", Robot);
    auto l = parameter("l", Loc);
    report = mf.make_action(
        "report", {}, false, {r, l},
        {at_start(dot(ref(r), apply(at, {ref(l)}))),
         at_end(ef.make_assign(apply(visited, {ref(l)}), ef.make_boolean_constant(true)))},
        {});
    ProblemParts parts;
    parts.types = {Loc, Robot};
    parts.objects = {r1, l1, l2};
    parts.fluents = {visited};
    parts.actions = {report};
    parts.statements = {at_start(ef.make_assign(dot(ref(r1), apply(at, {ref(l1)})),
                                                ef.make_boolean_constant(true))),
                        at_end(apply(visited, {ref(l2)}))};
    problem = make_problem(parts);
  }

  Node* at_end(Node* expression) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_end_anchor()), expression);
  }

  // The caller's plan: r1 moves from l1 to l2, then reports l2.
  std::shared_ptr<TimeTriggeredPlan> caller_plan() {
    auto plan = std::make_shared<TimeTriggeredPlan>(env);
    plan->add_step(std::make_shared<TimeTriggeredStep>(
        rational(0), move, std::vector<Node*>{ref(l1), ref(l2)}, rational(2), nullptr, r1));
    plan->add_step(std::make_shared<TimeTriggeredStep>(
        rational(2), report, std::vector<Node*>{ref(r1), ref(l2)}, rational(1), nullptr, nullptr));
    return plan;
  }

  // Each step as (action, instance, parameters) over the caller's problem.
  void expect_caller_plan(const Plan& plan) {
    const auto& steps = dynamic_cast<const TimeTriggeredPlan&>(plan).get_steps();
    ASSERT_EQ(steps.size(), 2u);
    const auto& moved = steps.at(rational(0)).at(0);
    EXPECT_EQ(moved->action, move);
    EXPECT_EQ(moved->instance, r1);
    EXPECT_EQ(moved->parameters, (std::vector<Node*>{ref(l1), ref(l2)}));
    EXPECT_EQ(moved->duration, rational(2));
    const auto& reported = steps.at(rational(2)).at(0);
    EXPECT_EQ(reported->action, report);
    EXPECT_EQ(reported->instance, nullptr);
    EXPECT_EQ(reported->parameters, (std::vector<Node*>{ref(r1), ref(l2)}));
  }

  std::shared_ptr<model::UserTypeImpl> Loc = mf.make_user_type("Loc");
  std::shared_ptr<model::UserTypeImpl> Robot = mf.make_user_type("Robot");
  std::shared_ptr<model::InstanceImpl> r1 = mf.make_instance("r1", Robot);
  std::shared_ptr<model::InstanceImpl> l1 = mf.make_instance("l1", Loc);
  std::shared_ptr<model::InstanceImpl> l2 = mf.make_instance("l2", Loc);
  std::shared_ptr<model::FluentImpl> at, visited;
  std::shared_ptr<model::ActionImpl> move, report;
  std::shared_ptr<model::ProblemInstanceImpl> problem;
};

TEST_F(StructuredProblem, FlattensAndGrounds) {
  auto flattener = std::make_shared<Flattener>(problem);
  auto flat = flattener->get_problem();
  EXPECT_TRUE(model::is_flat(*flat));
  std::ostringstream text;
  text << flat;
  EXPECT_NE(text.str().find("_Robot_at(r1, l1) := true"), std::string::npos) << text.str();

  auto grounder = std::make_shared<Grounder>(flat, false, true);
  auto ground = grounder->get_problem();
  EXPECT_TRUE(ground->is_ground(true));
  // One robot, two locations: 4 moves and 2 reports.
  EXPECT_EQ(ground->actions.size(), 6u);
}

TEST_F(StructuredProblem, GroundPlansMapBackToTheCallersActions) {
  auto flattener = std::make_shared<Flattener>(problem);
  auto flat = flattener->get_problem();
  auto grounder = std::make_shared<Grounder>(flat, false, true);
  auto ground = grounder->get_problem();

  // A plan built by hand over the ground problem: the ground actions of the
  // two flat action instances, found through the grounder's own tables.
  auto flat_object = [&](const std::string& name) { return ref(flat->instances_by_name.at(name)); };
  auto ground_action = [&](const std::string& flat_name, const std::vector<Node*>& values) {
    auto found = grounder->map_forward(nullptr, flat->actions.at(flat_name), values);
    EXPECT_EQ(found.size(), 1u);
    auto action = std::get<1>(found.at(0));
    EXPECT_EQ(ground->actions.at(action->name()), action);
    return action;
  };
  auto ground_plan = std::make_shared<TimeTriggeredPlan>(env);
  ground_plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(0),
      ground_action("_Robot_move", {flat_object("r1"), flat_object("l1"), flat_object("l2")}),
      std::vector<Node*>{}, rational(2), nullptr, nullptr));
  ground_plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(2), ground_action("report", {flat_object("r1"), flat_object("l2")}),
      std::vector<Node*>{}, rational(1), nullptr, nullptr));

  expect_caller_plan(*flattener->map_back(grounder->map_back(ground_plan)));

  // And the caller's plan forward to the same ground steps.
  auto forward = grounder->map_forward(flattener->map_forward(caller_plan()));
  std::ostringstream forward_text, ground_text;
  forward_text << *forward;
  ground_text << *ground_plan;
  EXPECT_EQ(forward_text.str(), ground_text.str());
  const auto& first = forward->get_steps().at(rational(0)).at(0);
  EXPECT_EQ(first->action, ground_plan->get_steps().at(rational(0)).at(0)->action);
}

TEST_F(StructuredProblem, ConsumerChainsApplyTheFlattener) {
  auto chain = model::validator_chain(problem);
  ASSERT_EQ(chain.transformers().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Flattener>(chain.transformers()[0]));
  EXPECT_TRUE(model::is_flat(*chain.problem()));
  auto forward = chain.map_forward(caller_plan());
  EXPECT_EQ(forward->get_steps().at(rational(0)).at(0)->action,
            chain.problem()->actions.at("_Robot_move"));
  expect_caller_plan(*chain.map_back(forward));
}

TEST_F(StructuredProblem, ReportsItsPhasesAtDebugLevel) {
  std::string text;
  {
    LogCapture log(static_cast<int>(LogLevel::DEBUG));
    Flattener(problem).get_problem();
    text = log.text();
  }
  auto position = [&](const std::string& line) { return text.find(line); };
  EXPECT_LT(position("Flattener started!"),
            position("--> Re-introduce the user-types as a non-structured enumerations"));
  EXPECT_LT(position("--> Re-introduce the user-types as a non-structured enumerations"),
            position("--> Re-introduce the top-level instances, fluents and constants"));
  EXPECT_LT(position("--> Re-introduce the top-level instances, fluents and constants"),
            position("--> Rewrite the expressions to get rid of scoping"));
  EXPECT_LT(position("--> Rewrite the expressions to get rid of scoping"),
            position("Flattening completed!"));
  EXPECT_NE(position("Flattening completed!"), std::string::npos);
}

}  // namespace
}  // namespace dravo::testing

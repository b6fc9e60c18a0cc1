/*
 * Tests the problem-instance model: how a problem prints as text, how its objects, labels and
 * declarations share one name space, how action costs are recorded, how instances are listed by
 * type through base-type chains, how whole-tree questions such as has_forall and has_contains are
 * answered, and how equal inputs are interned to one shared object. Declarations come from the
 * fixture's mf and expressions from ef. Each result is checked through text_of, error_text or the
 * problem's public maps. Problems are built either by make_problem_instance, whose eight lists are
 * actions, fluents, constants, instances, user types, statements, label orderings and metrics, or
 * by constructing ProblemInstanceImpl on env and calling add_* methods one at a time.
 */
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/metrics.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::ProblemInstanceImpl;

// Fixture with helpers for a problem that has no declarations and for wrapping a body at the start
// point, plus a "Robot" user type that each test gets fresh.
class ProblemTest : public ModelTest {
 protected:
  // All eight lists are empty. InterningEqualInputs relies on two calls returning the same object
  // for as long as that object stays empty.
  std::shared_ptr<ProblemInstanceImpl> empty_problem() {
    return mf.make_problem_instance({}, {}, {}, {}, {}, {}, {}, {});
  }

  // Wraps body in a temporal expression over the point interval at the start anchor, which prints
  // as "[start] body".
  Node* at_start(Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()), body);
  }

  // gtest builds a new fixture for each test, so fluents or bases that one test adds to this type
  // do not reach other tests.
  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("Robot");
};

// Sections print in the order fluents, types, instances, statements, with one blank line between
// them. An empty section adds no blank line.
TEST_F(ProblemTest, Text) {
  auto f = boolean_fluent("f");
  auto r1 = mf.make_instance("r1", robot);
  Node* init =
      at_start(ef.make_assign(ef.make_fluent_reference(f, {}), ef.make_boolean_constant(true)));
  auto problem = mf.make_problem_instance({}, {f}, {}, {r1}, {robot}, {init}, {}, {});
  EXPECT_EQ(text_of(problem),
            "fluent boolean f;\n\ntype Robot;\n\ninstance Robot r1;\n\n[start] (f := true);\n");

  // This problem has no fluents and no statements, so the text starts directly with the type
  // section.
  auto bare = mf.make_problem_instance({}, {}, {}, {r1}, {robot}, {}, {}, {});
  EXPECT_EQ(text_of(bare), "type Robot;\n\ninstance Robot r1;\n");
}

// Constant values print after the declaration sections as assignment lines. Each FunctionValueImpl
// is stored under a prefix string, and its assignments map argument tuples to values.
TEST_F(ProblemTest, ConstantValueLines) {
  auto r1 = mf.make_instance("r1", robot);
  auto r2 = mf.make_instance("r2", robot);
  Node* ref1 = ef.make_instance_reference(r1);
  Node* ref2 = ef.make_instance_reference(r2);
  // One assignment, for the tuple (r1, r2) with value 4, which prints as "distance(r1, r2) := 4".
  auto distance_value = std::make_shared<model::FunctionValueImpl>();
  distance_value->add_assignment({ref1, ref2}, integer_constant(4));
  auto distance =
      mf.make_constant("distance", mf.make_integer_type(), {},
                       {parameter("a", robot), parameter("b", robot)}, {{"", distance_value}});
  // Under "" the default 2 prints as "speed := 2". The empty value stored under "r1" adds no line
  // to the expected text.
  auto speed =
      mf.make_constant("speed", mf.make_integer_type(), {}, {},
                       {{"", std::make_shared<model::FunctionValueImpl>(integer_constant(2))},
                        {"r1", std::make_shared<model::FunctionValueImpl>()}});
  auto problem = mf.make_problem_instance({}, {}, {distance, speed}, {r1, r2}, {robot}, {}, {}, {});
  EXPECT_EQ(text_of(problem),
            "constant integer distance(Robot a, Robot b);\n"
            "constant integer speed;\n"
            "\n"
            "type Robot;\n"
            "\n"
            "instance Robot r1;\n"
            "instance Robot r2;\n"
            "\n"
            "distance(r1, r2) := 4;\n"
            "speed := 2;\n");

  // Shorter tuples stand for all their continuations.
  auto partial = std::make_shared<model::FunctionValueImpl>(integer_constant(0));
  // The only value is stored under the key "r2", so its lines are prefixed "r2.".
  auto lengths =
      mf.make_constant("lengths", mf.make_integer_type(), {},
                       {parameter("a", robot), parameter("b", robot)}, {{"r2", partial}});
  // Added after make_constant, yet it appears in the text. This one-element tuple on a
  // two-parameter constant prints as "(r1, *)", and the default 0 of partial prints as "(*)".
  partial->add_assignment({ref1}, integer_constant(1));
  auto with_partial = mf.make_problem_instance({}, {}, {lengths}, {r1, r2}, {robot}, {}, {}, {});
  std::string text = text_of(with_partial);
  EXPECT_NE(text.find("\nr2.lengths(r1, *) := 1;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nr2.lengths(*) := 0;\n"), std::string::npos) << text;
}

// Every kind of name blocks every other. The message names the kind being added: an instance
// "Robot" is reported as an Instance, and a fluent "l" gets the generic "Name ... in this scope"
// text.
TEST_F(ProblemTest, ObjectsAndLabelsShareTheNameSpace) {
  auto f = boolean_fluent("f");
  auto go = mf.make_action("go", {}, false, {}, {}, {});
  auto c = mf.make_constant("c", mf.make_boolean_type(), {}, {}, {});
  auto problem = std::make_shared<ProblemInstanceImpl>(env);
  problem->add_fluent(f);
  problem->add_action(go);
  problem->add_constant(c);
  problem->add_user_type(robot);
  // A label with a null statement still reserves its name.
  problem->add_label("l", nullptr);
  problem->add_instance(mf.make_instance("r1", robot));
  // Each earlier name, whether fluent, action, constant, type, label or instance, blocks a new
  // instance of that name.
  for (const std::string name : {"f", "go", "c", "Robot", "l", "r1"}) {
    EXPECT_EQ(error_text([&] { problem->add_instance(mf.make_instance(name, robot)); }),
              "RedefinitionError: Instance '" + name + "' already defined");
  }
  EXPECT_EQ(error_text([&] { problem->add_label("r1", nullptr); }),
            "RedefinitionError: Label 'r1' already defined");
  EXPECT_EQ(error_text([&] { problem->add_fluent(boolean_fluent("l")); }),
            "RedefinitionError: Name 'l' already defined in this scope");
  robot->add_fluent(boolean_fluent("nested"));
  problem->add_instance(mf.make_instance("nested", robot));  // nested scopes are not searched
  // Only r1 and nested are stored; the six failed additions left nothing behind.
  EXPECT_EQ(problem->instances_by_name.size(), 2u);
}

// A contains with a non-empty label registers that label, mapped to the whole temporal expression
// that holds it. An empty label registers nothing.
TEST_F(ProblemTest, LabelsOfContainsStatements) {
  Node* all = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
  Node* goal_a = ef.make_temporal_expression(ef.make_contains(all, nullptr, "l"),
                                             ef.make_boolean_constant(true));
  Node* goal_b = ef.make_temporal_expression(ef.make_contains(all, nullptr, "l"),
                                             ef.make_boolean_constant(false));
  Node* unlabelled = ef.make_temporal_expression(ef.make_contains(all, nullptr, ""),
                                                 ef.make_boolean_constant(false));
  // goal_a supplies "l". unlabelled adds no map entry but still makes has_contains true.
  auto problem = mf.make_problem_instance({}, {}, {}, {}, {}, {goal_a, unlabelled}, {}, {});
  EXPECT_EQ(problem->labels, (std::map<std::string, Node*>{{"l", goal_a}}));
  EXPECT_TRUE(problem->has_contains());
  // Two statements carrying the same label make construction itself fail.
  EXPECT_EQ(error_text([&] {
              mf.make_problem_instance({}, {}, {}, {}, {}, {goal_a, goal_b}, {}, {});
            }),
            "RedefinitionError: Label 'l' already defined");

  // A contains qualifier inside an action body does not count.
  auto holder = mf.make_action("hold", {}, false, {}, {goal_b}, {});
  EXPECT_FALSE(mf.make_problem_instance({holder}, {}, {}, {}, {}, {}, {}, {})->has_contains());
}

// add_action_cost creates a MINIMIZE_ACTION_COST metric on first use and stores the costs in it. A
// second cost for the same action does not replace the first: go stays at 1, not 3.
TEST_F(ProblemTest, ActionCosts) {
  auto go = mf.make_action("go", {}, false, {}, {}, {});
  auto stay = mf.make_action("stay", {}, false, {}, {}, {});
  auto problem = std::make_shared<ProblemInstanceImpl>(env);
  problem->add_action_cost(go, integer_constant(1));
  problem->add_action_cost(stay, integer_constant(2));
  problem->add_action_cost(go, integer_constant(3));
  ASSERT_EQ(problem->metrics.size(), 1u);
  ASSERT_EQ(problem->metrics[0]->kind, model::MINIMIZE_ACTION_COST);
  // The kind check above is what lets this static_cast read the costs map of the metric.
  auto& costs = static_cast<model::MinimizeActionCost&>(*problem->metrics[0]).costs;
  EXPECT_EQ(costs.at(go), integer_constant(1));
  EXPECT_EQ(costs.at(stay), integer_constant(2));

  // This second action-cost metric is appended after the first. The cost for "wait" lands in the
  // map that costs refers to, which now holds go, stay and wait.
  problem->add_metric(std::make_shared<model::MinimizeActionCost>());
  problem->add_action_cost(mf.make_action("wait", {}, false, {}, {}, {}), integer_constant(4));
  EXPECT_EQ(costs.size(), 3u) << "only the first action-cost metric receives costs";

  // text_of on a metric kind prints the enumerator's name.
  EXPECT_EQ(text_of(model::MAXIMIZE_EXPRESSION_ON_FINAL_VALUE),
            "MAXIMIZE_EXPRESSION_ON_FINAL_VALUE");
  EXPECT_EQ(text_of(model::MINIMIZE_MAKESPAN), "MINIMIZE_MAKESPAN");
}

// instances(type) gathers instances of the type and of every type derived from it through
// add_base_type chains, keyed by name. It returns a reference to one map kept per type.
TEST_F(ProblemTest, InstancesByType) {
  auto vehicle = mf.make_user_type("Vehicle");
  auto truck = mf.make_user_type("Truck");
  auto big_truck = mf.make_user_type("BigTruck");
  truck->add_base_type(vehicle);
  big_truck->add_base_type(truck);
  auto problem =
      mf.make_problem_instance({}, {}, {},
                               {mf.make_instance("t2", truck), mf.make_instance("b1", big_truck),
                                mf.make_instance("v1", vehicle), mf.make_instance("r1", robot)},
                               {vehicle, truck, big_truck, robot}, {}, {}, {});
  const auto& vehicles = problem->instances(vehicle);
  std::vector<std::string> names;
  // The names come out in key order (b1, t2, v1), not in the order t2, b1, v1 in which they were
  // given.
  for (const auto& [name, instance] : vehicles) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"b1", "t2", "v1"}));
  // A second request returns the very same map object.
  EXPECT_EQ(&problem->instances(vehicle), &vehicles);
  // Truck gets t2 and b1, since BigTruck derives from Truck. v1 is only a Vehicle and is left out.
  EXPECT_EQ(problem->instances(truck).size(), 2u);

  // Objects added after a first request are included, in the same map.
  problem->add_instance(mf.make_instance("t1", truck));
  EXPECT_EQ(&problem->instances(vehicle), &vehicles);
  // t1 was added after the first request; the same map now holds b1, t1, t2 and v1.
  EXPECT_EQ(vehicles.size(), 4u);
  EXPECT_TRUE(vehicles.count("t1"));
  // Robot is outside the Vehicle chain, so it sees only r1.
  EXPECT_EQ(problem->instances(robot).size(), 1u);
}

// A and B name each other as bases. instances() must still return: it gives nothing for the
// unrelated robot, and x (of type A) for B.
TEST_F(ProblemTest, InstancesEndOnBaseCycles) {
  auto a = mf.make_user_type("A");
  auto b = mf.make_user_type("B");
  a->add_base_type(b);
  b->add_base_type(a);
  auto problem =
      mf.make_problem_instance({}, {}, {}, {mf.make_instance("x", a)}, {a, b}, {}, {}, {});
  EXPECT_EQ(problem->instances(robot).size(), 0u);
  EXPECT_EQ(problem->instances(b).size(), 1u);
  b->resolve_base_type(a, robot);  // breaks the ownership cycle
}

// has_forall and has_continuous_change search statements, top-level actions and the actions of
// user types. An increase by the time anchor in an action built with true as its third argument
// counts as continuous change and sets has_processes, even inside a nested user type.
TEST_F(ProblemTest, ForallAndContinuousChange) {
  auto x = mf.make_fluent("x", mf.make_integer_type(), {}, {});
  Node* x_ref = ef.make_fluent_reference(x, {});
  // The increase of x by the time anchor is what marks continuous change.
  Node* continuous = ef.make_increase(x_ref, ef.make_time_anchor());
  Node* quantified = ef.make_forall({parameter("p", robot)}, {ef.make_boolean_constant(true)});

  EXPECT_FALSE(empty_problem()->has_forall());
  EXPECT_TRUE(mf.make_problem_instance({}, {}, {}, {}, {}, {quantified}, {}, {})->has_forall());
  auto nested = mf.make_user_type("Nested");
  nested->add_action(mf.make_action("flow", {"Nested"}, true, {}, {continuous}, {}));
  auto problem = mf.make_problem_instance({}, {x}, {}, {}, {nested}, {}, {}, {});
  EXPECT_TRUE(problem->has_continuous_change());
  // This problem has a process but no forall anywhere.
  EXPECT_FALSE(problem->has_forall());
  EXPECT_TRUE(problem->has_processes());
  auto with_action = mf.make_problem_instance(
      {mf.make_action("q", {}, false, {}, {quantified}, {})}, {}, {}, {}, {}, {}, {}, {});
  // A forall found only in an action body is enough.
  EXPECT_TRUE(with_action->has_forall());
}

// Callers (the C interface among them) add statements to a problem after
// asking about it: every answer takes them in.
TEST_F(ProblemTest, PredicatesSeeStatementsAddedAfterAQuestion) {
  auto x = mf.make_fluent("x", mf.make_integer_type(), {}, {});
  Node* x_ref = ef.make_fluent_reference(x, {});
  // plain holds no forall, no contains and no continuous change, so all three answers start out
  // false.
  Node* plain = at_start(ef.make_assign(x_ref, integer_constant(1)));
  auto problem = mf.make_problem_instance({}, {x}, {}, {}, {robot}, {plain}, {}, {});
  EXPECT_FALSE(problem->has_forall());
  EXPECT_FALSE(problem->has_contains());
  EXPECT_FALSE(problem->has_continuous_change());

  // The new statements share the subexpressions already asked about.
  problem->add_expression(ef.make_forall({parameter("p", robot)}, {plain}));
  // Only the forall answer turns true; each kind is tracked on its own.
  EXPECT_TRUE(problem->has_forall());
  EXPECT_FALSE(problem->has_contains());
  Node* all = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
  // A contains with an empty label registers no label, yet it turns has_contains true.
  problem->add_expression(ef.make_temporal_expression(ef.make_contains(all, nullptr, ""),
                                                      ef.make_gt(x_ref, integer_constant(0))));
  EXPECT_TRUE(problem->has_contains());
  EXPECT_FALSE(problem->has_continuous_change());

  auto action = mf.make_action("flow", {}, true, {}, {}, {});
  problem->add_action(action);
  // The process action is added with an empty body, so there is still no continuous change.
  EXPECT_FALSE(problem->has_continuous_change());
  // An expression added to the action after the action joined the problem still counts.
  action->add_expression(ef.make_increase(x_ref, ef.make_time_anchor()));
  EXPECT_TRUE(problem->has_continuous_change());
}

// make_problem_instance returns the same shared object whenever it is given equal argument lists.
TEST_F(ProblemTest, InterningEqualInputs) {
  auto f = boolean_fluent("f");
  auto go = mf.make_action("go", {}, false, {}, {}, {});
  auto r1 = mf.make_instance("r1", robot);
  Node* goal = ef.make_fluent_reference(f, {});
  // The same metric pointer is passed to both calls.
  std::shared_ptr<model::PlanQualityMetric> makespan = std::make_shared<model::MinimizeMakespan>();
  auto first =
      mf.make_problem_instance({go}, {f}, {}, {r1}, {robot}, {goal}, {{goal, goal}}, {makespan});
  EXPECT_EQ(
      mf.make_problem_instance({go}, {f}, {}, {r1}, {robot}, {goal}, {{goal, goal}}, {makespan}),
      first);

  auto empty = empty_problem();
  EXPECT_EQ(empty_problem(), empty);
  // Changing an interned problem changes what it matches, so a later empty request gets a new
  // object.
  empty->add_instance(r1);
  EXPECT_NE(empty_problem(), empty) << "no longer empty";
}

// Declarations are compared by identity, not by name. An action rebuilt under the same name yields
// a different problem.
TEST_F(ProblemTest, InterningNeverReturnsOtherDeclarations) {
  auto f = boolean_fluent("f");
  Node* goal = ef.make_fluent_reference(f, {});
  Node* body = at_start(ef.make_assign(goal, ef.make_boolean_constant(false)));
  auto go = mf.make_action("go", {}, false, {}, {}, {});
  auto first = mf.make_problem_instance({go}, {f}, {}, {}, {}, {goal}, {}, {});

  // A compiler rebuilding the actions under the same names gets its own problem.
  auto rebuilt_go = mf.make_action("go", {}, false, {}, {body}, {});
  auto rebuilt = mf.make_problem_instance({rebuilt_go}, {f}, {}, {}, {}, {goal}, {}, {});
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(rebuilt->actions.at("go"), rebuilt_go);
  // Both problems hash alike, so telling them apart rests on the equality test, not on the hash.
  EXPECT_EQ(model::ProblemInstanceHash()(rebuilt.get()), model::ProblemInstanceHash()(first.get()));

  // Metrics, labels and label orderings take part too.
  auto with_metric = mf.make_problem_instance({go}, {f}, {}, {}, {}, {goal}, {},
                                              {std::make_shared<model::MinimizeMakespan>()});
  EXPECT_NE(with_metric, first);
  EXPECT_EQ(with_metric->metrics.size(), 1u);
  auto with_ordering = mf.make_problem_instance({go}, {f}, {}, {}, {}, {goal}, {{goal, goal}}, {});
  EXPECT_NE(with_ordering, first);
  EXPECT_EQ(with_ordering->labels_ordering.size(), 1u);

  // Other objects of the same names.
  auto other_robot = mf.make_user_type("Robot2");
  // problem_r and problem_r2 each hold an instance named "r", but of different user types.
  auto problem_r =
      mf.make_problem_instance({}, {}, {}, {mf.make_instance("r", robot)}, {}, {}, {}, {});
  auto problem_r2 =
      mf.make_problem_instance({}, {}, {}, {mf.make_instance("r", other_robot)}, {}, {}, {}, {});
  EXPECT_NE(problem_r, problem_r2);
}

// The registry does not keep problems alive. A problem with no owner is released, and a later call
// builds a new one.
TEST_F(ProblemTest, ProblemsLeaveTheRegistryWhenReleased) {
  auto f = boolean_fluent("f");
  // The temporary shared_ptr is the only owner, so the weak pointer expires at the end of this
  // statement.
  std::weak_ptr<ProblemInstanceImpl> weak =
      mf.make_problem_instance({}, {f}, {}, {}, {}, {}, {}, {});
  EXPECT_TRUE(weak.expired());
  auto problem = mf.make_problem_instance({}, {f}, {}, {}, {}, {}, {}, {});
  // Filled after registration: still found by identity when it dies.
  problem->add_instance(mf.make_instance("late", robot));
  problem.reset();
  auto again = mf.make_problem_instance({}, {f}, {}, {}, {}, {}, {}, {});
  // again is a fresh problem with no instances, not the released one that held "late".
  EXPECT_TRUE(again->instances_by_name.empty());
}

}  // namespace
}  // namespace dravo::testing

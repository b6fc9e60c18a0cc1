// Expanding universal quantifiers, and mapping plans through the expansion.

#include "compilers/forall_compiler.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::ForallCompiler;

// The fixture has type T with objects a and b, type U with c and d, and type E with no objects.
// Its fluents take parameters over booleans (pb), T and U (q), the integers 0 to 9 (n) and the
// rationals (r). types and objects are fields of CompilerTest set here, and Refusals appends to
// types before building its problem.
class ForallCompilerTest : public CompilerTest {
 protected:
  ForallCompilerTest() {
    types = {t, u, empty};
    objects = {b, a, d, c};  // the compiler takes them in name order
  }

  // Expands one statement with a compiler built on a problem with empty argument lists, and
  // returns the printed copies in output order.
  std::vector<std::string> expanded(Node* statement) {
    ForallCompiler compiler(problem({}, {}, {}, {}));
    std::vector<std::string> texts;
    for (Node* e : compiler.expand_forall(statement)) texts.push_back(printed(e));
    return texts;
  }

  // forall(parameters) { p(first parameter) := true }
  Node* assign_over(const std::vector<ParameterPtr>& parameters, Node* body) {
    return ef.make_forall(parameters, {body});
  }

  std::shared_ptr<model::UserTypeImpl> t = mf.make_user_type("T");
  std::shared_ptr<model::UserTypeImpl> u = mf.make_user_type("U");
  std::shared_ptr<model::UserTypeImpl> empty = mf.make_user_type("E");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", t);
  std::shared_ptr<model::InstanceImpl> b = mf.make_instance("b", t);
  std::shared_ptr<model::InstanceImpl> c = mf.make_instance("c", u);
  std::shared_ptr<model::InstanceImpl> d = mf.make_instance("d", u);
  std::shared_ptr<model::FluentImpl> pb =
      mf.make_fluent("pb", mf.make_boolean_type(), {}, {parameter("v", mf.make_boolean_type())});
  std::shared_ptr<model::FluentImpl> q =
      mf.make_fluent("q", mf.make_boolean_type(), {}, {parameter("x", t), parameter("y", u)});
  std::shared_ptr<model::FluentImpl> n =
      mf.make_fluent("n", mf.make_boolean_type(), {}, {parameter("i", mf.make_integer_type(0, 9))});
  std::shared_ptr<model::FluentImpl> r =
      mf.make_fluent("r", mf.make_boolean_type(), {}, {parameter("v", mf.make_rational_type())});
};

// Copies are produced with the first parameter varying fastest. For (x, y) over {a, b} x {c, d}
// the order is (a, c), (b, c), (a, d), (b, d), and each copy emits both body statements in turn. A
// boolean gives true and then false, and the integers 2 to 4 give three copies.
TEST_F(ForallCompilerTest, CopiesTheBodyForEveryCombinationFirstParameterFastest) {
  auto v = parameter("v", mf.make_boolean_type());
  Node* truth = ef.make_boolean_constant(true);
  EXPECT_EQ(
      expanded(assign_over({v}, ef.make_assign(ef.make_fluent_reference(pb, {ref(v)}), truth))),
      (std::vector<std::string>{"(pb(true) := true)", "(pb(false) := true)"}));

  auto x = parameter("x", t), y = parameter("y", u);
  Node* qxy = ef.make_fluent_reference(q, {ref(x), ref(y)});
  Node* two_statements = ef.make_forall({x, y}, {qxy, ef.make_not(qxy)});
  EXPECT_EQ(expanded(two_statements),
            (std::vector<std::string>{"q(a, c)", "(not q(a, c))", "q(b, c)", "(not q(b, c))",
                                      "q(a, d)", "(not q(a, d))", "q(b, d)", "(not q(b, d))"}));

  auto i = parameter("i", mf.make_integer_type(2, 4));
  EXPECT_EQ(expanded(assign_over({i}, ef.make_fluent_reference(n, {ref(i)}))),
            (std::vector<std::string>{"n(2)", "n(3)", "n(4)"}));
  // A rational parameter bounded by 1/2 and 7 yields a single copy, at its lower bound 1/2.
  auto w = parameter("w", mf.make_rational_type(rational(1, 2), rational(7)));
  EXPECT_EQ(expanded(assign_over({w}, ef.make_fluent_reference(r, {ref(w)}))),
            (std::vector<std::string>{"r(1/2)"}));
  // An empty type among the quantified parameters yields no copies at all, whatever the other
  // parameters are.
  auto nothing = parameter("e", empty);
  EXPECT_TRUE(expanded(assign_over({nothing, x}, qxy)).empty());
}

TEST_F(ForallCompilerTest, QualifiersAndNesting) {
  auto x = parameter("x", t), y = parameter("y", u);
  Node* qxy = ef.make_fluent_reference(q, {ref(x), ref(y)});

  // The forall's qualifier goes to every copy; copies keep their own when
  // the forall has none.
  Node* inner = ef.make_forall({y}, {qxy});
  // Only y is quantified, so x stays a free variable in every copy.
  EXPECT_EQ(expanded(at_start(inner)),
            (std::vector<std::string>{"[start] q(x, c)", "[start] q(x, d)"}));
  EXPECT_EQ(expanded(ef.make_forall({y}, {at_end(qxy)})),
            (std::vector<std::string>{"[end] q(x, c)", "[end] q(x, d)"}));

  // A nested forall comes out once per outer combination, substituted.
  auto copies = ForallCompiler(problem({}, {}, {}, {})).expand_forall(ef.make_forall({x}, {inner}));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0], ef.make_forall({y}, {ef.make_fluent_reference(q, {ref(a), ref(y)})}));
  EXPECT_EQ(copies[1], ef.make_forall({y}, {ef.make_fluent_reference(q, {ref(b), ref(y)})}));

  // Something that is no forall comes back alone.
  EXPECT_EQ(expanded(at_start(qxy)), (std::vector<std::string>{"[start] q(x, y)"}));

  // A qualified forall whose body carries its own qualifier is refused, and the message names both
  // anchors.
  EXPECT_EQ(error_text([&] {
              expanded(at_start(ef.make_forall({x, y}, {at_end(qxy)})));
            }),
            "InternalError: The forall expression has a double interval definition: [start] and "
            "[end]");
}

// Set types have no finite domain to expand over, whether they hold a user type or booleans, and
// whichever factory made them.
TEST_F(ForallCompilerTest, QuantifiedParametersNeedAFiniteDomain) {
  for (const auto& type : std::vector<std::shared_ptr<model::TypeBase>>{
           mf.make_set_type(t), env.model_factory->make_set_type(mf.make_boolean_type())}) {
    auto s = parameter("s", type);
    auto quantified = ef.make_forall({s}, {ef.make_equals(ref(s), ref(s))});
    EXPECT_EQ(error_text([&] { expanded(quantified); }),
              "InternalError: Found an undefined finite-domain type");
  }
}

// Compiling the problem expands the forall inside act's end effect over c and d, and expands the
// top-level forall over T x U into four statements. act is rebuilt with its original parameters,
// while q and the makespan metric come through as the same objects.
TEST_F(ForallCompilerTest, ProblemsActionsAndMetrics) {
  auto x = parameter("x", t), y = parameter("y", u);
  Node* qxy = ef.make_fluent_reference(q, {ref(x), ref(y)});
  Node* all_true = ef.make_forall({y}, {ef.make_assign(qxy, ef.make_boolean_constant(true))});
  auto act = mf.make_action("act", {}, false, {x}, {at_end(all_true)}, {});
  auto other = mf.make_action("other", {}, false, {}, {}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  costs->add_cost(act, number(2));
  costs->add_cost(other, number(3));
  auto makespan = std::make_shared<model::MinimizeMakespan>();
  auto input = problem({act, other}, {q}, {}, {ef.make_forall({x, y}, {qxy})}, {costs, makespan});

  ForallCompiler compiler(input);
  auto output = compiler.get_problem();
  auto compiled = output->actions.at("act");
  EXPECT_NE(compiled, act);
  EXPECT_EQ(compiled->parameters(), act->parameters());
  // The two expressions are q(x, c) := true and q(x, d) := true at the end. x is act's own
  // parameter, so it stays a variable.
  EXPECT_EQ(compiled->expressions.size(), 2u);
  EXPECT_TRUE(compiled->expressions.count(at_end(ef.make_assign(
      ef.make_fluent_reference(q, {ref(x), ref(c)}), ef.make_boolean_constant(true)))));
  EXPECT_EQ(output->expressions.size(), 4u);
  EXPECT_FALSE(output->has_forall());
  EXPECT_EQ(output->fluents.at("q"), q);

  ASSERT_EQ(output->metrics.size(), 2u);
  EXPECT_EQ(output->metrics[0], makespan);
  ASSERT_EQ(output->metrics[1]->kind, model::MINIMIZE_ACTION_COST);
  const auto& new_costs =
      std::static_pointer_cast<model::MinimizeActionCost>(output->metrics[1])->costs;
  // The cost map is keyed again by the rebuilt act, and its cost 2 is kept.
  EXPECT_EQ(new_costs.at(compiled), number(2));
  EXPECT_EQ(new_costs.at(output->actions.at("other")), number(3));
}

// The compiler refuses two cost metrics, a cost metric that lacks one action, and a type that
// still holds a member fluent, since that problem has not been flattened.
TEST_F(ForallCompilerTest, Refusals) {
  auto act = mf.make_action("act", {}, false, {}, {}, {});
  auto first = std::make_shared<model::MinimizeActionCost>();
  auto second = std::make_shared<model::MinimizeActionCost>();
  first->add_cost(act, number(1));
  second->add_cost(act, number(1));
  EXPECT_EQ(error_text([&] {
              ForallCompiler(problem({act}, {}, {}, {}, {first, second})).get_problem();
            }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");
  auto costless = mf.make_action("costless", {}, false, {}, {}, {});
  EXPECT_EQ(error_text([&] {
              ForallCompiler(problem({act, costless}, {}, {}, {}, {first})).get_problem();
            }),
            "InternalError: The following action does not have a cost: costless");

  auto nested = mf.make_user_type("nested");
  nested->add_fluent(mf.make_fluent("inner", mf.make_boolean_type(), {}, {}));
  types.push_back(nested);
  EXPECT_EQ(error_text([&] { ForallCompiler(problem({}, {}, {}, {})).get_problem(); }),
            "InternalError: The forall compiler can be only applied to flattened models!");
}

TEST_F(ForallCompilerTest, PlansMapThroughTheExpansion) {
  auto act = mf.make_action("act", {}, false, {parameter("x", t)}, {}, {});
  ForallCompiler compiler(problem({act}, {}, {}, {}));
  auto compiled = compiler.get_problem()->actions.at("act");
  // An empty conjunction, used as a post-condition that the test can recognize.
  Node* post = ef.make_and(std::vector<Node*>{});

  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), compiled,
                                                     std::vector<Node*>{ref(a)}, post, a));
  plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(0), compiled, std::vector<Node*>{ref(b)}, rational(2), nullptr, nullptr));
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(compiler.map_back(plan));
  ASSERT_TRUE(back);
  const auto& steps = back->steps.at(rational(0));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->action, act);
  EXPECT_EQ(steps[0]->parameters, std::vector<Node*>{ref(a)});
  // In the time-triggered back map, a step given without a duration comes back with duration 0 and
  // marked as having one.
  EXPECT_TRUE(steps[0]->has_duration);
  EXPECT_EQ(steps[0]->duration, rational(0));
  EXPECT_EQ(steps[0]->post_condition, post);
  // The post-condition survives the back map, but the instance a does not.
  EXPECT_EQ(steps[0]->instance, nullptr);
  EXPECT_EQ(steps[1]->duration, rational(2));

  // Forward: which steps have a duration is kept, post-conditions go.
  auto input_plan = std::make_shared<TimeTriggeredPlan>(env);
  input_plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(1), act, std::vector<Node*>{ref(a)}, post, nullptr));
  auto forward = compiler.map_forward(input_plan);
  const auto& step = forward->steps.at(rational(1)).at(0);
  EXPECT_EQ(step->action, compiled);
  // The forward map does not add a duration, and it drops the post-condition.
  EXPECT_FALSE(step->has_duration);
  EXPECT_EQ(step->post_condition, nullptr);

  auto pot = std::make_shared<POTPlan>(env);
  auto first = pot->add_step(rational(0), compiled, {ref(a)}, nullptr, a);
  auto second = pot->add_step(rational(1), compiled, {ref(b)}, rational(3), nullptr, nullptr);
  pot->add_precedence(first, second);
  auto pot_back = std::dynamic_pointer_cast<POTPlan>(compiler.map_back(pot));
  ASSERT_TRUE(pot_back);
  auto ordered = pot_back->steps_by_id();
  ASSERT_EQ(ordered.size(), 2u);
  // Unlike the time-triggered map, the POT back map keeps has_duration false, keeps the instance
  // a, and keeps the precedence from the first step to the second.
  EXPECT_FALSE(ordered[0]->has_duration);
  EXPECT_EQ(ordered[0]->instance, a);
  EXPECT_EQ(ordered[1]->duration, rational(3));
  EXPECT_EQ(pot_back->get_predecessors(ordered[1]), POTPlan::StepSet{ordered[0]});

  // An action without statements is the compiler's own output again; a
  // stranger is unknown both ways.
  auto stranger = mf.make_action("stranger", {}, false, {}, {}, {});
  auto unknown = std::make_shared<TimeTriggeredPlan>(env);
  unknown->add_step(std::make_shared<TimeTriggeredStep>(
      rational(0), stranger, std::vector<Node*>{ref(a)}, nullptr, nullptr));
  EXPECT_EQ(error_text([&] { compiler.map_back(unknown); }),
            "InternalError: Found an action that is unknown to the compiler!");
  EXPECT_EQ(error_text([&] { compiler.map_forward(unknown); }),
            "InternalError: Found an action that is unknown to the compiler!");
  // An empty plan pointer is reported as an unknown plan kind.
  EXPECT_EQ(error_text([&] { compiler.map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Unknown plan kind to be converted by the transformer");
  // This compiler does not provide the per-action maps in either direction.
  EXPECT_EQ(error_text([&] { compiler.map_back(nullptr, compiled, {}); }),
            "InternalError: Not implemented yet!");
  EXPECT_EQ(error_text([&] { compiler.map_forward(nullptr, act, {}); }),
            "InternalError: Not implemented yet!");
}

}  // namespace
}  // namespace dravo::testing

// Compiling contains statements into activity and achievement fluents with
// an achieving action each, and mapping plans back.

#include "compilers/contains_compiler.hpp"

#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::ContainsCompiler;

// Helpers for zero-arity boolean fluents and timed expressions. fluent_ref looks fluents up in the
// compiled output, where the compiler adds its own by name.
class ContainsTest : public CompilerTest {
 protected:
  // The interval is child 0 of the contains node, which is child 0 of the temporal expression, and
  // the body is child 1; the tests index these children to get the window ends and the body.
  Node* contains(Node* lo, Node* hi, Node* body, const std::string& label = "") {
    return ef.make_temporal_expression(
        ef.make_contains(ef.make_closed_interval(lo, hi), nullptr, label), body);
  }
  // Puts `body` on the point interval at `time`, which may be an anchor or a constant.
  Node* at(Node* time, Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(time), body);
  }
  std::shared_ptr<model::FluentImpl> fluent(const std::string& name) {
    return mf.make_fluent(name, mf.make_boolean_type(), {}, {});
  }
  Node* fluent_ref(const ProblemPtr& p, const std::string& name) {
    return ef.make_fluent_reference(p->fluents.at(name), {});
  }
  // Matches by node pointer, relying on the factory returning one node for equal expressions.
  static bool has(const model::StatementSet& statements, Node* statement) {
    return statements.count(statement) != 0;
  }

  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
  std::shared_ptr<model::FluentImpl> p_fluent = fluent("p");
  std::shared_ptr<model::FluentImpl> q_fluent = fluent("q");
  Node* p = ef.make_fluent_reference(p_fluent, {});
  Node* q = ef.make_fluent_reference(q_fluent, {});
};

// The statements are numbered 0 to 3 in order. Each gets an active fluent, a goal fluent and an
// action with no parameters and a duration of 1. The action needs the active fluent, a false goal
// and the body at start, and it sets the goal.
TEST_F(ContainsTest, EachStatementGetsTwoFluentsAndAnAction) {
  // Windows from the start anchor, integer 0, rational 0 and 3.
  std::vector<Node*> statements{
      contains(start, number(5), p),
      contains(number(0), number(5), q),
      contains(ef.make_rational_constant(rational(0)), number(5), p),
      contains(number(3), number(8), q),
  };
  ContainsCompiler compiler(problem({}, {p_fluent, q_fluent}, {}, statements));
  auto output = compiler.get_problem();
  ASSERT_EQ(output->actions.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    std::string n = std::to_string(i);
    Node* act = fluent_ref(output, "__contains_active_" + n);
    Node* goal = fluent_ref(output, "__contains_goal_" + n);
    auto action = output->actions.at("__contains_action_" + n);
    EXPECT_FALSE(action->has_parameters());
    EXPECT_EQ(action->expressions,
              (model::StatementSet{
                  at(start, ef.make_and({act, ef.make_not(goal), statements[i]->children[1]})),
                  at(start, ef.make_assign(goal, yes)),
                  ef.make_assign(ef.make_duration_anchor(), number(1))}));
    Node* window_start = statements[i]->children[0]->children[0]->children[0];
    Node* window_end = statements[i]->children[0]->children[0]->children[1];
    const auto& top = output->expressions;
    EXPECT_TRUE(has(top, at(window_start, ef.make_assign(act, yes))));
    EXPECT_TRUE(has(top, at(window_end, ef.make_assign(act, no))));
    // Only statement 3 gets an extra reset of its active fluent to false at start. Windows
    // beginning at the start anchor, at integer 0 or at rational 0 count as beginning at the
    // start.
    EXPECT_EQ(has(top, at(start, ef.make_assign(act, no))), i == 3) << i;
    EXPECT_TRUE(has(top, at(start, ef.make_assign(goal, no))));
    EXPECT_TRUE(has(top, at(end, goal)));
    EXPECT_FALSE(has(top, statements[i]));
  }
  // Each statement leaves four top-level statements (active on, active off, goal reset, goal at
  // end), plus the extra reset for statement 3: 4 × 4 + 1 = 17.
  EXPECT_EQ(output->expressions.size(), 4u * 4u + 1u);
}

TEST_F(ContainsTest, LabelsBoundIntervalsAndOrderTheActions) {
  Node* first = contains(number(1), number(5), p, "l1");
  Node* second = contains(number(2), number(9), q, "l2");
  // The timed statements refer to the labels l1 and l2 on their interval ends; plain uses no label
  // and should be kept as it is.
  Node* both = ef.make_temporal_expression(
      ef.make_open_interval(ef.make_label_reference("l1"), ef.make_label_reference("l2")), p);
  Node* lower = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_label_reference("l1"), number(7)), q);
  Node* upper = ef.make_temporal_expression(
      ef.make_right_open_interval(number(4), ef.make_label_reference("l2")), q);
  Node* plain = ef.make_temporal_expression(ef.make_open_interval(start, end), p);
  // The seventh argument orders label l1 before l2 through the pair of contains statements.
  auto input =
      mf.make_problem_instance({}, {p_fluent, q_fluent}, {}, {}, {},
                               {first, second, both, lower, upper, plain}, {{first, second}}, {});
  ContainsCompiler compiler(input);
  auto output = compiler.get_problem();
  Node* goal0 = fluent_ref(output, "__contains_goal_0");
  Node* goal1 = fluent_ref(output, "__contains_goal_1");
  const auto& top = output->expressions;
  // The interval (l1, l2) becomes the whole plan, [start, end], with the body relaxed to hold
  // unless l1's goal is still false or l2's goal is already true.
  EXPECT_TRUE(has(top, ef.make_temporal_expression(ef.make_closed_interval(start, end),
                                                   ef.make_or({ef.make_not(goal0), goal1, p}))));
  // A label used as a lower bound becomes start, guarded by not goal0; one used as an upper bound
  // becomes end, guarded by goal1.
  EXPECT_TRUE(has(top, ef.make_temporal_expression(ef.make_closed_interval(start, number(7)),
                                                   ef.make_or({ef.make_not(goal0), q}))));
  EXPECT_TRUE(has(top, ef.make_temporal_expression(ef.make_closed_interval(number(4), end),
                                                   ef.make_or({goal1, q}))));
  EXPECT_TRUE(has(top, plain));
  EXPECT_EQ(output->labels_ordering.size(), 1u);
  // The ordering pair of statements is rewritten as the pair of their goal fluents.
  EXPECT_TRUE(output->labels_ordering.count({goal0, goal1}));
  // The second action also needs the first achievement.
  Node* act1 = fluent_ref(output, "__contains_active_1");
  EXPECT_TRUE(has(output->actions.at("__contains_action_1")->expressions,
                  at(start, ef.make_and({act1, ef.make_not(goal1), q, goal0}))));
}

TEST_F(ContainsTest, RefusedInputs) {
  auto clash = fluent("__contains_active_0");
  // The compiler's own fluent name is already taken by an input fluent, so building its output
  // raises a redefinition error.
  ContainsCompiler clashing(problem({}, {clash}, {}, {contains(start, number(5), p)}));
  EXPECT_EQ(error_text([&] { clashing.get_problem(); }),
            "RedefinitionError: Name '__contains_active_0' already defined in this scope");

  Node* point = ef.make_temporal_expression(
      ef.make_contains(ef.make_point_interval(number(3)), nullptr, ""), p);
  Node* unknown = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_label_reference("nowhere"), end), p);
  Node* window = contains(start, number(5), p, "l1");
  Node* timed = at(start, q);
  // Each case gives the top-level statements, the label orderings and the exact error expected
  // from get_problem.
  struct Case {
    std::vector<Node*> statements;
    std::vector<std::pair<Node*, Node*>> orderings;
    std::string message;
  };
  std::vector<Case> cases{
      {{point},
       {},
       "InternalError: Contains statement over a point interval is not supported: " +
           printed(point)},
      {{unknown}, {}, "InternalError: Unknown label: nowhere"},
      {{window, timed},
       {{window, timed}},
       "InternalError: Label ordering over a statement that is not a contains statement: " +
           printed(timed)},
  };
  // A new compiler is built for each case, so errors do not carry over between cases.
  for (const auto& test : cases) {
    ContainsCompiler compiler(mf.make_problem_instance({}, {p_fluent, q_fluent}, {}, {}, {},
                                                       test.statements, test.orderings, {}));
    EXPECT_EQ(error_text([&] { compiler.get_problem(); }), test.message);
  }
}

// Action a needs p and b needs q. The input's one contains statement makes the added action
// __contains_action_0.
TEST_F(ContainsTest, PlansMapBackWithoutTheAddedActions) {
  auto a = mf.make_action("a", {}, false, {}, {at(start, p)}, {});
  auto b = mf.make_action("b", {}, false, {}, {at(start, q)}, {});
  ContainsCompiler compiler(
      problem({a, b}, {p_fluent, q_fluent}, {}, {contains(start, number(9), p)}));
  auto output = compiler.get_problem();
  auto added = output->actions.at("__contains_action_0");
  Node* goal0 = fluent_ref(output, "__contains_goal_0");

  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  // The post-condition conjunct on goal0, a fluent of the compiled problem, is expected to be
  // dropped on mapping back.
  Node* post = ef.make_and({ef.make_equals(p, yes), ef.make_equals(goal0, yes)});
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), a, std::vector<Node*>{},
                                                     rational(1), post, nullptr));
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(2), added, std::vector<Node*>{},
                                                     rational(1), nullptr, nullptr));
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(5), b, std::vector<Node*>{},
                                                     rational(1), nullptr, nullptr));
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(compiler.map_back(plan));
  ASSERT_TRUE(back);
  // The step of the added action at time 2 is removed, leaving the steps at times 0 and 5.
  ASSERT_EQ(back->get_steps().size(), 2u);
  auto first = back->get_steps().at(rational(0))[0];
  EXPECT_EQ(first->action, a);
  EXPECT_EQ(first->post_condition, ef.make_and(std::vector<Node*>{ef.make_equals(p, yes)}));
  EXPECT_EQ(back->get_steps().at(rational(5))[0]->action, b);

  // A before the added action before B: A and B end up unordered.
  auto pot = std::make_shared<POTPlan>(env);
  auto sa = pot->add_step(rational(0), a, {}, rational(1), nullptr, nullptr);
  auto sc = pot->add_step(rational(0), added, {}, rational(1), nullptr, nullptr);
  auto sb = pot->add_step(rational(0), b, {}, rational(1), nullptr, nullptr);
  pot->add_precedence(sa, sc);
  pot->add_precedence(sc, sb);
  auto pot_back = std::dynamic_pointer_cast<POTPlan>(compiler.map_back(pot));
  ASSERT_TRUE(pot_back);
  ASSERT_EQ(pot_back->get_steps().size(), 2u);
  for (const auto& s : pot_back->get_steps()) {
    EXPECT_TRUE(pot_back->get_predecessors(s).empty());
    EXPECT_LE(s->id, 2u);
  }

  // Mapping a plan forward and mapping a single action back are both refused.
  EXPECT_EQ(error_text([&] { compiler.map_forward(plan); }), "InternalError: Not supported!");
  EXPECT_EQ(error_text([&] { compiler.map_back(nullptr, a, {}); }),
            "InternalError: Not implemented yet!");
}

}  // namespace
}  // namespace dravo::testing

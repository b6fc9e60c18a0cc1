// Initial values read off plain statements at the start, against the general
// reading (the start put to 0, the statement simplified, then get_effect).

#include "compilers/start_assignment.hpp"

#include "compilers/effect.hpp"
#include "compilers_test_support.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

class StartAssignmentTest : public CompilerTest {
 protected:
  // The general reading: the fluent and value of an assignment at time 0, or nulls.
  std::pair<Node*, Node*> read_in_general(Node* statement) {
    model::ExpressionSubstituter::NodeMap anchors{
        {ef.make_start_anchor(), ef.make_rational_constant(0)}};
    const model::ExpressionSubstituter at_start(env, anchors, {});
    const model::ExpressionSimplifier simplify(env);
    auto effect = get_effect(ef, simplify(at_start(statement)), nullptr);
    if (!effect || !ef.is_zero(effect->time)) return {nullptr, nullptr};
    return {ef.make_fluent_reference(effect->fluent, effect->args), effect->value};
  }

  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", type);
  std::shared_ptr<model::FluentImpl> f =
      mf.make_fluent("f", mf.make_integer_type(), {}, {parameter("x", type)});
  std::shared_ptr<model::FluentImpl> g = mf.make_fluent("g", mf.make_boolean_type(), {}, {});
  Node* f_a = ef.make_fluent_reference(f, {ref(a)});
  Node* g_ref = ef.make_fluent_reference(g, {});
};

TEST_F(StartAssignmentTest, PlainStatementsReadAsInGeneral) {
  Node* numbered = ef.make_fluent_reference(f, {number(2)});
  for (Node* statement :
       {at_start(ef.make_assign(f_a, number(3))), at_start(ef.make_assign(numbered, number(-1))),
        at_start(ef.make_assign(f_a, ef.make_rational_constant(rational(1, 2)))),
        at_start(ef.make_assign(g_ref, ef.make_boolean_constant(false)))}) {
    Node* assignment = plain_start_assignment(env, statement);
    ASSERT_NE(assignment, nullptr) << printed(statement);
    EXPECT_EQ(std::make_pair(assignment->children[0], assignment->children[1]),
              read_in_general(statement))
        << printed(statement);
  }
}

// A plain assignment at a time given as a number (a timed initial literal)
// is what putting 0 for the start and simplifying make of it; one at the
// start (read by plain_start_assignment) or at an expression is not taken.
TEST_F(StartAssignmentTest, PlainTimedStatementsStayAsTheyAre) {
  model::ExpressionSubstituter::NodeMap anchors{
      {ef.make_start_anchor(), ef.make_rational_constant(0)}};
  const model::ExpressionSubstituter put_start(env, anchors, {});
  const model::ExpressionSimplifier simplify(env);
  auto at = [&](Node* time, Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(time), body);
  };
  for (Node* statement :
       {at(ef.make_rational_constant(rational(10000001, 10000000)),
           ef.make_assign(g_ref, ef.make_boolean_constant(true))),
        at(ef.make_rational_constant(0), ef.make_assign(f_a, number(3))),
        at(number(2), ef.make_assign(f_a, ef.make_rational_constant(rational(-1, 2)))),
        at(ef.make_rational_constant(5), ef.make_assign(g_ref, ef.make_boolean_constant(false)))}) {
    const auto plain = plain_timed_assignment(env, statement);
    EXPECT_EQ(plain.time, statement->children[0]->children[0]) << printed(statement);
    EXPECT_EQ(plain.assignment, statement->children[1]) << printed(statement);
    EXPECT_EQ(simplify(put_start(statement)), statement) << printed(statement);
  }
  Node* later = ef.make_plus(ef.make_start_anchor(), number(1));
  for (Node* statement :
       {at_start(ef.make_assign(f_a, number(3))), at(later, ef.make_assign(f_a, number(3))),
        at(ef.make_end_anchor(), ef.make_assign(f_a, number(3))),
        at(number(1), ef.make_assign(f_a, ef.make_plus(number(1), number(2))))}) {
    EXPECT_EQ(plain_timed_assignment(env, statement).assignment, nullptr) << printed(statement);
  }
}

// What putting 0 for the start or simplifying would change, and what is no
// assignment at the start, is left to the general reading.
TEST_F(StartAssignmentTest, OtherStatementsAreLeftAlone) {
  auto c = mf.make_constant("c", mf.make_integer_type(), {}, {},
                            {{"", std::make_shared<model::FunctionValueImpl>(number(4))}});
  Node* zero = ef.make_point_interval(ef.make_rational_constant(0));
  for (Node* statement : {
           at_start(ef.make_assign(f_a, ef.make_plus(number(1), number(2)))),
           at_start(ef.make_assign(f_a, ef.make_constant_reference(c, {}))),
           at_start(ef.make_assign(f_a, ef.make_start_anchor())),
           at_start(ef.make_assign(f_a, f_a)),
           at_start(ef.make_assign(ef.make_fluent_reference(f, {f_a}), number(1))),
           at_start(ef.make_assign(g_ref, ef.make_not(ef.make_boolean_constant(true)))),
           at_start(ef.make_increase(f_a, number(1))),
           at_start(ef.make_assign(ef.make_duration_anchor(), number(2))),
           at_end(ef.make_assign(f_a, number(3))),
           ef.make_temporal_expression(zero, ef.make_assign(f_a, number(3))),
           ef.make_assign(f_a, number(3)),
           at_start(g_ref),
       }) {
    EXPECT_EQ(plain_start_assignment(env, statement), nullptr) << printed(statement);
  }
}

// A value at the start is initial, and one at time 0, save a truth value at
// 0 in a problem read from PDDL: a timed literal there.
TEST_F(StartAssignmentTest, ValuesAtZeroAreInitialSaveAPddlLiteral) {
  struct Case {
    Node* time;
    Node* value;
    bool library;  // not read from PDDL
    bool pddl;
  };
  Node* truth = ef.make_boolean_constant(true);
  Node* falsity = ef.make_boolean_constant(false);
  const Case cases[] = {
      {ef.make_start_anchor(), truth, true, true},
      {ef.make_start_anchor(), number(3), true, true},
      {ef.make_rational_constant(0), truth, true, false},
      {number(0), falsity, true, false},
      {ef.make_rational_constant(0), number(3), true, true},
      {ef.make_rational_constant(rational(1, 100)), truth, false, false},
      {ef.make_end_anchor(), number(3), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sets_initial_value(ef, c.time, c.value, false), c.library)
        << printed(c.time) << " " << printed(c.value);
    EXPECT_EQ(sets_initial_value(ef, c.time, c.value, true), c.pddl)
        << printed(c.time) << " " << printed(c.value);
  }
}

}  // namespace
}  // namespace dravo::testing

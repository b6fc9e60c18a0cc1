/*
 * Checks the factory's interning rule. Asking for the same operator with the same operands, names
 * or model objects returns the same Node pointer. Any change of kind, operand order, value, label
 * or referenced object gives a different node. The tests also show that builders keep operands
 * exactly as given and never simplify, and that accessors and kind tests read back what was
 * stored. Reading a reference whose model object was released raises an InternalError. Every test
 * uses the fixture's factory `f`, so nodes are only compared within one test.
 */
#include <functional>
#include <string>
#include <vector>

#include "expression_test_support.hpp"

namespace dravo::testing {
namespace {

using model::ActionImpl;
using model::ConstantImpl;
using model::FluentImpl;
using model::InstanceImpl;
using model::ParameterImpl;

// A second factory on the fixture's environment starts with no nodes and numbers them in creation
// order. Its first node gets id 0. Asking for `true` again returns that node without using an id,
// so `false` gets id 1.
TEST_F(ExpressionTest, FirstNodeOfANewFactoryHasIdZero) {
  model::ExpressionFactory fresh(env);
  EXPECT_EQ(fresh.node_count(), 0u);
  Node* t = fresh.make_boolean_constant(true);
  EXPECT_EQ(t->id, 0u);
  EXPECT_EQ(fresh.make_boolean_constant(true), t);
  EXPECT_EQ(fresh.make_boolean_constant(false)->id, 1u);
}

// Numbers are keyed by kind as well as value, so integer 5 and rational 5 are different nodes. The
// rationals 10/2 and 5 are equal values, so they share one node.
TEST_F(ExpressionTest, NumbersAreInternedByValueAndKind) {
  EXPECT_EQ(integer_constant(5), integer_constant(5));
  EXPECT_NE(integer_constant(5), f.make_rational_constant(rational(5)));
  EXPECT_EQ(f.make_rational_constant(rational(integer(10), integer(2))),
            f.make_rational_constant(rational(5)));
  // The message says -3 and 3 share a hash, so this checks that the table compares full values
  // when hashes match.
  EXPECT_NE(integer_constant(-3), integer_constant(3)) << "same hash, different values";
  EXPECT_NE(f.make_rational_constant(rational(integer(1), integer(3))),
            f.make_rational_constant(rational(0)));
  EXPECT_EQ(f.get_integer_constant(integer_constant(-3)), integer(-3));
}

// The two-operand builders give the same node as the list builders given those two operands.
TEST_F(ExpressionTest, ListAndTwoOperandBuildersAgree) {
  Node* a = symbol("a");
  Node* b = symbol("b");
  EXPECT_EQ(f.make_and(a, b), f.make_and({a, b}));
  EXPECT_EQ(f.make_or(a, b), f.make_or({a, b}));
  EXPECT_EQ(f.make_plus(a, b), f.make_plus({a, b}));
  EXPECT_EQ(f.make_times(a, b), f.make_times({a, b}));
  // Operand order and operator kind are both part of the key, so reversing operands or swapping
  // and/or gives a new node.
  EXPECT_NE(f.make_and(a, b), f.make_and(b, a));
  EXPECT_NE(f.make_and(a, b), f.make_or(a, b));
  EXPECT_EQ(f.make_and({a, a, b})->n, 3u) << "duplicates are kept";

  // An empty list is accepted and gives a zero-operand node. It differs from the one-operand
  // conjunction of `a`.
  Node* empty_and = f.make_and(std::vector<Node*>{});
  Node* empty_or = f.make_or(std::vector<Node*>{});
  EXPECT_TRUE(f.is_and(empty_and));
  EXPECT_TRUE(f.is_or(empty_or));
  EXPECT_EQ(empty_and->n, 0u);
  EXPECT_NE(empty_and, f.make_and({a}));
}

TEST_F(ExpressionTest, BuildersKeepTheirOperandsInOrder) {
  Node* a = symbol("a");
  Node* b = symbol("b");
  using Builder = std::function<Node*(Node*, Node*)>;
  // Each binary builder is paired with the payload kind it must produce. The loop checks that
  // kind, that there are exactly two children in the order passed, and that building again returns
  // the same node.
  std::vector<std::pair<Builder, NodeType>> builders{
      {[&](Node* x, Node* y) { return f.make_imply(x, y); }, IMPLY},
      {[&](Node* x, Node* y) { return f.make_equals(x, y); }, EQUALS},
      {[&](Node* x, Node* y) { return f.make_iff(x, y); }, IFF},
      {[&](Node* x, Node* y) { return f.make_lt(x, y); }, LT},
      {[&](Node* x, Node* y) { return f.make_le(x, y); }, LE},
      {[&](Node* x, Node* y) { return f.make_gt(x, y); }, GT},
      {[&](Node* x, Node* y) { return f.make_ge(x, y); }, GE},
      {[&](Node* x, Node* y) { return f.make_div(x, y); }, DIV},
      {[&](Node* x, Node* y) { return f.make_minus(x, y); }, MINUS},
      {[&](Node* x, Node* y) { return f.make_sqrt(x, y); }, SQRT},
      {[&](Node* x, Node* y) { return f.make_assign(x, y); }, ASSIGN},
      {[&](Node* x, Node* y) { return f.make_increase(x, y); }, INCREASE},
      {[&](Node* x, Node* y) { return f.make_decrease(x, y); }, DECREASE},
      {[&](Node* x, Node* y) { return f.make_temporal_expression(x, y); }, TEMPORAL_EXPRESSION},
      {[&](Node* x, Node* y) { return f.make_scoping(x, y); }, SCOPING},
      {[&](Node* x, Node* y) { return f.make_in(x, y); }, IN},
      {[&](Node* x, Node* y) { return f.make_subset(x, y); }, SUBSET},
      {[&](Node* x, Node* y) { return f.make_union(x, y); }, UNION},
      {[&](Node* x, Node* y) { return f.make_intersection(x, y); }, INTERSECTION},
      {[&](Node* x, Node* y) { return f.make_difference(x, y); }, DIFFERENCE},
  };
  for (auto& [build, kind] : builders) {
    Node* e = build(a, b);
    EXPECT_EQ(e->payload->kind, kind);
    // ASSERT stops this iteration before `children[0]` and `children[1]` are read on a node with
    // fewer operands.
    ASSERT_EQ(e->n, 2u);
    EXPECT_EQ(e->children[0], a);
    EXPECT_EQ(e->children[1], b);
    EXPECT_EQ(build(a, b), e);
  }
  EXPECT_EQ(f.make_not(a)->payload->kind, NOT);
  // A double negation stays as two NOT nodes, so the result is not the operand itself.
  EXPECT_NE(f.make_not(f.make_not(a)), a) << "builders never simplify";
  // A set constant keeps repeated elements: {a, a} has two children.
  EXPECT_EQ(f.make_set_constant({a, a})->n, 2u);
}

// Unary minus is built as times(x, -1) with -1 on the right. It therefore interns to the same node
// as `make_times(x, minus_one)`, but not as times(-1, x).
TEST_F(ExpressionTest, UnaryMinusIsTimesMinusOne) {
  Node* x = symbol("x");
  Node* minus_one = integer_constant(-1);
  EXPECT_EQ(f.make_unary_minus(x), f.make_unary_minus(x));
  EXPECT_EQ(f.make_unary_minus(x), f.make_times(x, minus_one));
  EXPECT_NE(f.make_unary_minus(x), f.make_times(minus_one, x));
}

// Boolean constants and the four anchors are fixed leaves, so every request returns the same node.
TEST_F(ExpressionTest, FixedLeavesAreSingletons) {
  EXPECT_EQ(f.make_boolean_constant(true), f.make_boolean_constant(true));
  EXPECT_NE(f.make_boolean_constant(true), f.make_boolean_constant(false));
  EXPECT_TRUE(f.get_boolean_constant(f.make_boolean_constant(true)));
  EXPECT_FALSE(f.get_boolean_constant(f.make_boolean_constant(false)));
  EXPECT_TRUE(f.is_start_anchor(f.make_start_anchor()));
  EXPECT_TRUE(f.is_end_anchor(f.make_end_anchor()));
  EXPECT_TRUE(f.is_duration_anchor(f.make_duration_anchor()));
  EXPECT_TRUE(f.is_time_anchor(f.make_time_anchor()));
  EXPECT_EQ(f.make_time_anchor(), f.make_time_anchor());
}

TEST_F(ExpressionTest, IntervalsAndTheirKindTests) {
  Node* t = f.make_start_anchor();
  Node* u = f.make_end_anchor();
  // A point interval has one child and is a different node from [t, t]. Still,
  // `is_closed_interval` is true for both, while `is_point_interval` is true only for the
  // one-child form.
  Node* point = f.make_point_interval(t);
  Node* closed_tt = f.make_closed_interval(t, t);
  EXPECT_NE(point, closed_tt);
  EXPECT_EQ(point->n, 1u);
  EXPECT_TRUE(f.is_closed_interval(point));
  EXPECT_TRUE(f.is_point_interval(point));
  EXPECT_TRUE(f.is_closed_interval(closed_tt));
  EXPECT_FALSE(f.is_point_interval(closed_tt));

  struct Case {
    Node* interval;
    bool open, closed, left_open, right_open;
  };
  // Each two-bound interval kind answers true only to its own predicate, and none of them counts
  // as a point.
  for (const Case& c : std::vector<Case>{
           {f.make_open_interval(t, u), true, false, false, false},
           {f.make_closed_interval(t, u), false, true, false, false},
           {f.make_left_open_interval(t, u), false, false, true, false},
           {f.make_right_open_interval(t, u), false, false, false, true},
       }) {
    EXPECT_EQ(f.is_open_interval(c.interval), c.open);
    EXPECT_EQ(f.is_closed_interval(c.interval), c.closed);
    EXPECT_EQ(f.is_left_open_interval(c.interval), c.left_open);
    EXPECT_EQ(f.is_right_open_interval(c.interval), c.right_open);
    EXPECT_FALSE(f.is_point_interval(c.interval));
  }
  // A bare anchor is not an interval, so the closed-interval test is false.
  EXPECT_FALSE(f.is_closed_interval(t));
}

// `make_in_assign` accepts only the duration anchor on the left and a point or closed interval on
// the right.
TEST_F(ExpressionTest, InAssignNeedsTheDurationAndAClosedInterval) {
  Node* duration = f.make_duration_anchor();
  Node* one = integer_constant(1);
  Node* two = integer_constant(2);
  Node* in_assign = f.make_in_assign(duration, f.make_point_interval(one));
  EXPECT_TRUE(f.is_in_assign(in_assign));
  EXPECT_TRUE(f.is_in_assign(f.make_in_assign(duration, f.make_closed_interval(one, two))));

  // The error text prints the right operand even when the left one is the problem, as the second
  // case shows: [1, 2] with a start anchor.
  EXPECT_EQ(error_text([&] { f.make_in_assign(duration, f.make_right_open_interval(one, two)); }),
            "InternalError: Found an :in assign having non-compatible operands: [1, 2)");
  EXPECT_EQ(error_text(
                [&] { f.make_in_assign(f.make_start_anchor(), f.make_closed_interval(one, two)); }),
            "InternalError: Found an :in assign having non-compatible operands: [1, 2]");
  EXPECT_EQ(error_text([&] { f.make_in_assign(duration, one); }),
            "InternalError: Found an :in assign having non-compatible operands: 1");
}

// Unresolved symbols are keyed by name and arguments. Label references are keyed by name, and a
// label never shares a node with a symbol of the same name.
TEST_F(ExpressionTest, NamesAndLabelsAreInterned) {
  Node* a = symbol("a");
  EXPECT_EQ(f.make_unresolved_symbol("f", {a}), f.make_unresolved_symbol("f", {a}));
  EXPECT_NE(f.make_unresolved_symbol("f", {a}), f.make_unresolved_symbol("g", {a}));
  EXPECT_EQ(f.get_name_from_unresolved_symbol(f.make_unresolved_symbol("f", {a})), "f");
  EXPECT_EQ(f.make_label_reference("l"), f.make_label_reference("l"));
  EXPECT_EQ(f.get_name_from_label_reference(f.make_label_reference("l")), "l");
  EXPECT_NE(f.make_label_reference("a"), a) << "a label and a symbol of one name differ";

  Node* all = f.make_closed_interval(f.make_start_anchor(), f.make_end_anchor());
  // With a null second operand the contains node has one child. Adding an operand gives two
  // children.
  Node* bare = f.make_contains(all, nullptr, "");
  EXPECT_EQ(bare->n, 1u);
  EXPECT_EQ(f.make_contains(all, a, "")->n, 2u);
  EXPECT_EQ(f.make_contains(all, nullptr, ""), bare);
  // The label is part of the key, so "l" and the empty label give different nodes. The empty label
  // reads back as "".
  EXPECT_NE(f.make_contains(all, nullptr, "l"), bare);
  EXPECT_EQ(f.get_label_from_contains(f.make_contains(all, a, "l")), "l");
  EXPECT_EQ(f.get_label_from_contains(bare), "");
}

TEST_F(ExpressionTest, ReferencesToModelObjects) {
  auto fluent = stand_in<FluentImpl>();
  auto constant = stand_in<ConstantImpl>();
  Node* a = symbol("a");
  Node* b = symbol("b");
  // Fluent references are keyed by the fluent object and the ordered arguments. Another live
  // fluent with the same arguments gets its own node.
  Node* fab = f.make_fluent_reference(fluent, {a, b});
  EXPECT_EQ(f.make_fluent_reference(fluent, {a, b}), fab);
  EXPECT_NE(f.make_fluent_reference(fluent, {b, a}), fab);
  EXPECT_NE(f.make_fluent_reference(stand_in<FluentImpl>(), {a, b}), fab);
  EXPECT_TRUE(f.is_fluent_reference(fab));
  EXPECT_EQ(f.get_fluent_from_reference(fab), fluent);
  // `make_fluent_reference_like` takes the fluent from an existing reference and pairs it with new
  // arguments. The result is the same interned node as building it directly.
  EXPECT_EQ(f.make_fluent_reference_like(fab, {b, a}), f.make_fluent_reference(fluent, {b, a}));
  EXPECT_EQ(f.make_fluent_reference_like(f.make_fluent_reference(fluent, {}), {a, b}), fab);

  Node* c = f.make_constant_reference(constant, {});
  EXPECT_TRUE(f.is_constant_reference(c));
  EXPECT_EQ(f.get_constant_from_reference(c), constant);

  auto parameter = stand_in<ParameterImpl>();
  auto instance = stand_in<InstanceImpl>();
  EXPECT_EQ(f.make_parameter_reference(parameter), f.make_parameter_reference(parameter));
  EXPECT_EQ(f.get_parameter_from_reference(f.make_parameter_reference(parameter)), parameter);
  EXPECT_EQ(f.get_instance_from_reference(f.make_instance_reference(instance)), instance);
}

TEST_F(ExpressionTest, ActionStatusIsWithAndWithoutInstance) {
  auto action = stand_in<ActionImpl>();
  auto instance = stand_in<InstanceImpl>();
  Node* without = f.make_action_status_is(action, "running");
  // The two-argument form is the same as passing a null instance. Instance, action and status all
  // take part in the key.
  EXPECT_EQ(f.make_action_status_is(nullptr, action, "running"), without);
  EXPECT_NE(f.make_action_status_is(action, "done"), without);
  Node* with = f.make_action_status_is(instance, action, "running");
  EXPECT_NE(with, without);
  // With no instance, the accessor returns nullptr instead of throwing.
  EXPECT_EQ(f.get_instance_from_action_status_is(without), nullptr);
  EXPECT_EQ(f.get_instance_from_action_status_is(with), instance);
  EXPECT_EQ(f.get_action_from_action_status_is(with), action);
  EXPECT_EQ(f.get_status_from_action_status_is(with), "running");
}

TEST_F(ExpressionTest, ForallPayloadIsSharedByParameterList) {
  auto p = stand_in<ParameterImpl>();
  auto q = stand_in<ParameterImpl>();
  Node* a = symbol("a");
  Node* b = symbol("b");
  // The forall payload is keyed by the ordered parameter list. Bodies over the same list share one
  // payload but are different nodes, and the reversed list {q, p} gives a new node.
  Node* over_a = f.make_forall({p, q}, {a});
  Node* over_b = f.make_forall({p, q}, {b});
  EXPECT_NE(over_a, over_b);
  EXPECT_EQ(over_a->payload, over_b->payload);
  EXPECT_EQ(f.make_forall({p, q}, {a}), over_a);
  EXPECT_NE(f.make_forall({q, p}, {a}), over_a);
  EXPECT_EQ(f.get_parameters_from_forall(over_a),
            (std::vector<std::shared_ptr<ParameterImpl>>{p, q}));
}

// A forall holds its parameters strongly. After the test drops `p`, the weak pointer is still live
// and the list still has one entry.
TEST_F(ExpressionTest, ForallKeepsItsParametersAlive) {
  auto p = stand_in<ParameterImpl>();
  std::weak_ptr<ParameterImpl> weak = p;
  Node* forall = f.make_forall({p}, {});
  p.reset();
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(f.get_parameters_from_forall(forall).size(), 1u);
}

// A fluent reference holds its fluent only weakly. After release the kind test still works, but
// reading the fluent or printing the node throws InternalError.
TEST_F(ExpressionTest, DeadModelObjectsAreReportedWhenRead) {
  auto fluent = stand_in<FluentImpl>();
  Node* reference = f.make_fluent_reference(fluent, {});
  fluent.reset();
  EXPECT_TRUE(f.is_fluent_reference(reference));
  EXPECT_EQ(error_text([&] { f.get_fluent_from_reference(reference); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  EXPECT_EQ(error_text([&] { printed(reference); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  // A new fluent never gets the dead one's node, even at a reused address.
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(f.make_fluent_reference(stand_in<FluentImpl>(), {}), reference);
  }

  // A parameter reference made from null reads back as expired and reports the same error.
  Node* from_null = f.make_parameter_reference(nullptr);
  EXPECT_EQ(error_text([&] { f.get_parameter_from_reference(from_null); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  auto instance = stand_in<InstanceImpl>();
  auto action = stand_in<ActionImpl>();
  // The instance in an action-status node is held weakly and fails once released. The action is
  // still readable, so it is held on its own.
  Node* status = f.make_action_status_is(instance, action, "s");
  instance.reset();
  EXPECT_EQ(error_text([&] { f.get_instance_from_action_status_is(status); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  EXPECT_EQ(f.get_action_from_action_status_is(status), action);
}

// `is_constant` is true for literal values (sets, booleans, rationals, integers). It is false for
// references to model constants or instances.
TEST_F(ExpressionTest, KindTestsOfConstants) {
  Node* set = f.make_set_constant({integer_constant(1)});
  EXPECT_TRUE(f.is_constant(set));
  EXPECT_TRUE(f.is_constant(f.make_boolean_constant(false)));
  EXPECT_TRUE(f.is_constant(f.make_rational_constant(rational(1))));
  EXPECT_TRUE(f.is_constant(integer_constant(1)));
  EXPECT_FALSE(f.is_constant(f.make_constant_reference(stand_in<ConstantImpl>(), {})));
  EXPECT_FALSE(f.is_constant(f.make_instance_reference(stand_in<InstanceImpl>())));

  // `is_zero` is true only for a numeric zero of either kind. Boolean false, 1/2 and references
  // are not zero.
  EXPECT_TRUE(f.is_zero(integer_constant(0)));
  EXPECT_TRUE(f.is_zero(f.make_rational_constant(rational(0))));
  EXPECT_FALSE(f.is_zero(integer_constant(1)));
  EXPECT_FALSE(f.is_zero(f.make_rational_constant(rational(integer(1), integer(2)))));
  EXPECT_FALSE(f.is_zero(f.make_boolean_constant(false)));
  EXPECT_FALSE(f.is_zero(f.make_fluent_reference(stand_in<FluentImpl>(), {})));
}

// Each accessor checks the node's kind first and throws InvalidParameterError on a mismatch. The
// error text is the class name plus the message; only the rational accessor also prints the node,
// here "3".
TEST_F(ExpressionTest, AccessorsRejectOtherKinds) {
  Node* three = integer_constant(3);
  Node* half = f.make_rational_constant(rational(integer(1), integer(2)));
  std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[&] { f.get_boolean_constant(three); }, "A boolean constant was expected"},
      {[&] { f.get_integer_constant(half); }, "An integer constant was expected"},
      {[&] { f.get_rational_constant(three); }, "A rational constant was expected, got 3"},
      {[&] { f.get_fluent_from_reference(three); }, "A fluent reference was expected"},
      {[&] { f.make_fluent_reference_like(three, {}); }, "A fluent reference was expected"},
      {[&] { f.get_constant_from_reference(three); }, "A constant reference was expected"},
      {[&] { f.get_parameter_from_reference(three); }, "A parameter reference was expected"},
      {[&] { f.get_instance_from_reference(three); }, "An instance reference was expected"},
      {[&] { f.get_name_from_unresolved_symbol(three); }, "An unresolved symbol was expected"},
      {[&] { f.get_name_from_label_reference(three); }, "A label reference node was expected"},
      {[&] { f.get_label_from_contains(three); }, "A contains node was expected"},
      {[&] { f.get_instance_from_action_status_is(three); },
       "An 'action status is' node was expected"},
      {[&] { f.get_action_from_action_status_is(three); },
       "An 'action status is' node was expected"},
      {[&] { f.get_status_from_action_status_is(three); },
       "An 'action status is' node was expected"},
      {[&] { f.get_parameters_from_forall(three); }, "A 'forall' node was expected"},
  };
  for (auto& [access, message] : cases) {
    EXPECT_THROW(access(), InvalidParameterError) << message;
    EXPECT_EQ(error_text(access), "InvalidParameterError: " + message);
  }
  // Once the kind matches, the rational accessor returns the stored value.
  EXPECT_EQ(f.get_rational_constant(half), rational(integer(1), integer(2)));
}

}  // namespace
}  // namespace dravo::testing

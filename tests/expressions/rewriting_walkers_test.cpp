// The identity rebuild and the substituter.

#include <vector>

#include "expression_test_support.hpp"
#include "expressions/expression_identity.hpp"
#include "expressions/expression_substituter.hpp"

namespace dravo::testing {
namespace {

using model::ConstantImpl;
using model::ExpressionIdentity;
using model::ExpressionSubstituter;
using model::FluentImpl;
using model::InstanceImpl;
using model::ParameterImpl;
using NodeMap = ExpressionSubstituter::NodeMap;

// Fixture for every test below: a, b and c are unresolved symbols (the error text at the end
// prints them as unresolved<a>), and start and end are anchors from the factory f. The tests
// compare separately built nodes with EXPECT_EQ on pointers, which works only because f returns
// one pointer per structure.
class RewritingTest : public ExpressionTest {
 protected:
  Node* a = symbol("a");
  Node* b = symbol("b");
  Node* c = symbol("c");
  Node* start = f.make_start_anchor();
  Node* end = f.make_end_anchor();
};

// Because the factory hands back the same node for the same structure, an unchanged rebuild lands
// on the original pointer. This list covers a null contains operand, empty strings, a set with a
// duplicate element and an action-status node.
TEST_F(RewritingTest, IdentityReturnsItsInput) {
  auto fluent = stand_in<FluentImpl>();
  auto constant = stand_in<ConstantImpl>();
  auto parameter = stand_in<ParameterImpl>();
  Node* all = f.make_closed_interval(start, end);
  ExpressionIdentity identity(env);
  for (Node* e : std::vector<Node*>{
           f.make_and(a, f.make_not(b)),
           f.make_fluent_reference(fluent, {a, b}),
           f.make_constant_reference(constant, {f.make_fluent_reference(fluent, {a})}),
           all,
           f.make_right_open_interval(start, end),
           f.make_left_open_interval(start, end),
           f.make_open_interval(start, end),
           f.make_point_interval(start),
           f.make_contains(all, nullptr, "l"),
           f.make_contains(all, a, ""),
           f.make_forall({parameter}, {a, b}),
           f.make_temporal_expression(all, f.make_assign(a, b)),
           f.make_in_assign(f.make_duration_anchor(), all),
           f.make_sqrt(a, integer_constant(2)),
           f.make_set_constant({a, a}),
           f.make_scoping(a, b),
           f.make_difference(a, f.make_union(b, c)),
           f.make_plus(a, b),
           f.make_unresolved_symbol("g", {f.make_plus({a, b, c})}),
           f.make_action_status_is(stand_in<model::ActionImpl>(), "s"),
       }) {
    EXPECT_EQ(identity(e), e);
  }
}

// The identity walker reshapes n-ary sums and products. plus({a,b,c}) comes back as
// plus(plus(a,b),c), and a one-operand list collapses to that operand. The rewrite also reaches
// operands nested under other nodes such as not.
TEST_F(RewritingTest, SumsAndProductsBecomeLeftNestedChains) {
  ExpressionIdentity identity(env);
  EXPECT_EQ(identity(f.make_plus({a, b, c})), f.make_plus(f.make_plus(a, b), c));
  EXPECT_EQ(identity(f.make_times({a, b, c})), f.make_times(f.make_times(a, b), c));
  EXPECT_EQ(identity(f.make_times({a})), a);
  EXPECT_EQ(identity(f.make_plus({a})), a);
  EXPECT_EQ(identity(f.make_not(f.make_plus({a, b, c}))),
            f.make_not(f.make_plus(f.make_plus(a, b), c)));
}

// A zero-operand sum or product has no operand to collapse to or chain from, so it is returned as
// it was, also when it sits under equals.
TEST_F(RewritingTest, EmptySumsAndProductsStayAsTheyAre) {
  ExpressionIdentity identity(env);
  Node* empty_sum = f.make_plus(std::vector<Node*>{});
  Node* empty_product = f.make_times(std::vector<Node*>{});
  EXPECT_EQ(identity(empty_sum), empty_sum);
  EXPECT_EQ(identity(empty_product), empty_product);
  EXPECT_EQ(identity(f.make_equals(empty_sum, a)), f.make_equals(empty_sum, a));
}

// The count is taken between the two calls, so an unchanged node_count shows the second call made
// no node and reused the first call's result.
TEST_F(RewritingTest, IdentityBuildsNothingTheSecondTime) {
  ExpressionIdentity identity(env);
  Node* sum = f.make_plus({a, b, c});
  Node* first = identity(sum);
  std::uint64_t nodes = f.node_count();
  EXPECT_EQ(identity(sum), first);
  EXPECT_EQ(f.node_count(), nodes);
}

// The rebuild locks a weak_ptr to the fluent, so resetting the only shared_ptr makes it throw the
// InternalError below. The argument a is walked and memoized before the head fails, and that entry
// survives the throw.
TEST_F(RewritingTest, DeadReferencesFailTheRebuild) {
  auto fluent = stand_in<FluentImpl>();
  Node* reference = f.make_fluent_reference(fluent, {a});
  fluent.reset();
  ExpressionIdentity identity(env);
  EXPECT_EQ(error_text([&] { identity(reference); }),
            "InternalError: Trying to lock an expired weak_ptr!");
  EXPECT_TRUE(identity.is_memoized(a));
}

// Images are not walked again. With x→y and y→x, plus(x,y) becomes plus(y,x) rather than swapping
// back to plus(x,y).
TEST_F(RewritingTest, NodeMapImagesAreFinal) {
  Node* x = symbol("x");
  Node* y = symbol("y");
  ExpressionSubstituter swap(env, NodeMap{{x, y}, {y, x}}, NodeMap{});
  EXPECT_EQ(swap(f.make_plus(x, y)), f.make_plus(y, x));
  EXPECT_EQ(swap(x), y);
}

// Keys are looked up on the node after its children are rebuilt. In plus(x,y), x becomes 1 first,
// and the rebuilt plus(1,y) is no key, so the plus(x,y)→z entry never fires. Without a mapping for
// x, the whole plus(x,y) becomes z, even under not.
TEST_F(RewritingTest, NodeMapKeysMatchRebuiltNodes) {
  Node* x = symbol("x");
  Node* y = symbol("y");
  Node* z = symbol("z");
  Node* one = integer_constant(1);
  ExpressionSubstituter substituter(env, NodeMap{{x, one}, {f.make_plus(x, y), z}}, NodeMap{});
  EXPECT_EQ(substituter(f.make_plus(x, y)), f.make_plus(one, y));
  ExpressionSubstituter whole(env, NodeMap{{f.make_plus(x, y), z}}, NodeMap{});
  EXPECT_EQ(whole(f.make_not(f.make_plus(x, y))), f.make_not(z));
}

// A parameter reference is an ordinary node key, replaced in each argument position (twice here)
// and when it stands alone.
TEST_F(RewritingTest, ParametersAreReplacedWherever) {
  auto fluent = stand_in<FluentImpl>();
  Node* p = f.make_parameter_reference(stand_in<ParameterImpl>());
  Node* o = f.make_instance_reference(stand_in<InstanceImpl>());
  ExpressionSubstituter substituter(env, NodeMap{{p, o}}, NodeMap{});
  EXPECT_EQ(substituter(f.make_fluent_reference(fluent, {p, p})),
            f.make_fluent_reference(fluent, {o, o}));
  EXPECT_EQ(substituter(p), o);
}

// With both maps empty, the substituter still applies the chain rewrite of sums, including inside
// the arguments of an unresolved symbol application.
TEST_F(RewritingTest, EmptyMapsRewriteArgumentsOfUnresolvedSymbols) {
  ExpressionSubstituter substituter(env, NodeMap{}, NodeMap{});
  Node* sum = f.make_plus({a, b, c});
  Node* chain = f.make_plus(f.make_plus(a, b), c);
  EXPECT_EQ(substituter(f.make_unresolved_symbol("g", {sum})),
            f.make_unresolved_symbol("g", {chain}));
  EXPECT_EQ(substituter(f.make_not(sum)), f.make_not(chain));
}

// The second map is keyed by heads: a bare symbol name or an argument-free reference. A matching
// application keeps its own arguments under the image's head, so g(a,b) becomes h's fluent of a,b
// and k(a) becomes k's constant of a. An instance image drops the arguments: c(a) becomes o. A
// fluent head can map to a symbol name, and an unmatched name such as other stays.
TEST_F(RewritingTest, SymbolMapReplacesHeads) {
  auto h_fluent = stand_in<FluentImpl>();
  auto k_constant = stand_in<ConstantImpl>();
  auto instance = stand_in<InstanceImpl>();
  auto parameter = stand_in<ParameterImpl>();
  Node* h = f.make_fluent_reference(h_fluent, {});
  Node* o = f.make_instance_reference(instance);
  Node* p = f.make_parameter_reference(parameter);
  ExpressionSubstituter substituter(
      env, NodeMap{},
      NodeMap{{symbol("g"), h},
              {symbol("c"), o},
              {symbol("q"), p},
              {symbol("k"), f.make_constant_reference(k_constant, {})},
              {h, symbol("renamed")}});
  EXPECT_EQ(substituter(f.make_unresolved_symbol("g", {a, b})),
            f.make_fluent_reference(h_fluent, {a, b}));
  EXPECT_EQ(substituter(symbol("g")), h);
  EXPECT_EQ(substituter(f.make_unresolved_symbol("c", {a})), o);
  EXPECT_EQ(substituter(symbol("q")), p);
  EXPECT_EQ(substituter(f.make_unresolved_symbol("k", {a})),
            f.make_constant_reference(k_constant, {a}));
  EXPECT_EQ(substituter(f.make_fluent_reference(h_fluent, {a})),
            f.make_unresolved_symbol("renamed", {a}));
  EXPECT_EQ(substituter(f.make_unresolved_symbol("other", {a})),
            f.make_unresolved_symbol("other", {a}));
}

// The head map acts first and the node map is checked on its result. g(a) turns into the fluent h
// applied to a, which is a node-map key, so the answer is b.
TEST_F(RewritingTest, BothMapsActOnOneApplication) {
  auto h_fluent = stand_in<FluentImpl>();
  Node* h_of_a = f.make_fluent_reference(h_fluent, {a});
  ExpressionSubstituter substituter(env, NodeMap{{h_of_a, b}},
                                    NodeMap{{symbol("g"), f.make_fluent_reference(h_fluent, {})}});
  EXPECT_EQ(substituter(f.make_unresolved_symbol("g", {a})), b);
}

// Head-map keys are matched by head alone, so a key that already carries arguments, such as f(a),
// is never found. The same key in the node map does match.
TEST_F(RewritingTest, SymbolKeysWithArgumentsNeverMatch) {
  auto fluent = stand_in<FluentImpl>();
  Node* f_of_a = f.make_fluent_reference(fluent, {a});
  ExpressionSubstituter by_symbol(env, NodeMap{}, NodeMap{{f_of_a, symbol("g")}});
  EXPECT_EQ(by_symbol(f_of_a), f_of_a);
  ExpressionSubstituter by_node(env, NodeMap{{f_of_a, b}}, NodeMap{});
  EXPECT_EQ(by_node(f_of_a), b);
}

// A fluent head mapped to an instance reference, or a symbol mapped to an integer constant, is
// refused with an InternalError whose message is empty. A refused node leaves no memo entry.
TEST_F(RewritingTest, UnacceptedSymbolImagesFailWithAnEmptyMessage) {
  auto fluent = stand_in<FluentImpl>();
  Node* o = f.make_instance_reference(stand_in<InstanceImpl>());
  ExpressionSubstituter substituter(
      env, NodeMap{},
      NodeMap{{f.make_fluent_reference(fluent, {}), o}, {symbol("n"), integer_constant(1)}});
  Node* f_of_a = f.make_fluent_reference(fluent, {a});
  EXPECT_EQ(error_text([&] { substituter(f_of_a); }), "InternalError: ");
  EXPECT_FALSE(substituter.is_memoized(f_of_a));
  EXPECT_EQ(error_text([&] { substituter(symbol("n")); }), "InternalError: ");
}

// By default the n-ary sum key is compared with the rebuilt chain, so it never matches and the sum
// is only reshaped. Passing true as the fourth argument matches keys on the node as walked, before
// rebuilding, so the sum becomes a.
TEST_F(RewritingTest, KeyingByTheWalkedNode) {
  Node* sum = f.make_plus({a, b, c});
  ExpressionSubstituter by_rebuilt(env, NodeMap{{sum, a}}, NodeMap{});
  EXPECT_EQ(by_rebuilt(sum), f.make_plus(f.make_plus(a, b), c));
  ExpressionSubstituter by_walked(env, NodeMap{{sum, a}}, NodeMap{}, true);
  EXPECT_EQ(by_walked(sum), a);
}

// The maps are copied at construction, so changing the caller's map to a→c afterwards still yields
// b.
TEST_F(RewritingTest, MapsAreCopiedAtConstruction) {
  NodeMap nodes{{a, b}};
  ExpressionSubstituter substituter(env, nodes, NodeMap{});
  nodes[a] = c;
  EXPECT_EQ(substituter(a), b);
}

// Replacing the duration anchor with start changes the :in assign's left operand. The rebuilt node
// fails the operand check, and the message lists the interval's bounds a and b.
TEST_F(RewritingTest, InAssignShapeIsCheckedAgain) {
  Node* in_assign = f.make_in_assign(f.make_duration_anchor(), f.make_closed_interval(a, b));
  ExpressionSubstituter substituter(env, NodeMap{{f.make_duration_anchor(), start}}, NodeMap{});
  EXPECT_EQ(error_text([&] { substituter(in_assign); }),
            "InternalError: Found an :in assign having non-compatible operands: "
            "[unresolved<a>, unresolved<b>]");
}

}  // namespace
}  // namespace dravo::testing

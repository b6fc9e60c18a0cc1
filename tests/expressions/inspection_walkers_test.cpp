// The free-variable and containment walkers.

#include <unordered_set>
#include <vector>

#include "expression_test_support.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_free_vars.hpp"

namespace dravo::testing {
namespace {

using model::CheckContainsWalker;
using model::ConstantImpl;
using model::ExpressionFreeVars;
using model::FluentImpl;
using NodeSet = std::unordered_set<Node*>;

// Three fluent objects, with g and h as their argument-less references; f_fluent is applied to
// arguments inside the tests.
class InspectionTest : public ExpressionTest {
 protected:
  Node* fluent(const std::shared_ptr<FluentImpl>& object, const std::vector<Node*>& args = {}) {
    return f.make_fluent_reference(object, args);
  }

  std::shared_ptr<FluentImpl> f_fluent = stand_in<FluentImpl>();
  std::shared_ptr<FluentImpl> g_fluent = stand_in<FluentImpl>();
  std::shared_ptr<FluentImpl> h_fluent = stand_in<FluentImpl>();
  Node* g = fluent(g_fluent);
  Node* h = fluent(h_fluent);
};

// The free variables of assign(g, f(h)) are the target g, the value f(h) and the argument h inside
// it; in increase(g, 1) the constant adds nothing.
TEST_F(InspectionTest, FreeVariablesOfEffectsIncludeTargetsAndNestedArguments) {
  Node* f_of_h = fluent(f_fluent, {h});
  ExpressionFreeVars free_vars(env);
  EXPECT_EQ(free_vars(f.make_assign(g, f_of_h)), (NodeSet{g, f_of_h, h}));
  EXPECT_EQ(free_vars(f.make_increase(g, integer_constant(1))), (NodeSet{g}));
}

TEST_F(InspectionTest, FreeVariablesFollowTheRulesOfEachKind) {
  auto c = stand_in<ConstantImpl>();
  Node* f_node = fluent(f_fluent);
  ExpressionFreeVars free_vars(env);
  // Per kind, as these cases pin it: sqrt contributes only its first operand, and scoping only its
  // second. A constant reference contributes its arguments, but set constants and unresolved
  // symbols contribute nothing. A temporal expression contributes both the interval bound and the
  // body.
  const std::vector<std::pair<Node*, NodeSet>> cases{
      {f.make_sqrt(f_node, integer_constant(3)), {f_node}},
      {f.make_sqrt(f_node, g), {f_node}},
      {f.make_scoping(g, h), {h}},
      {f.make_constant_reference(c, {f_node}), {f_node}},
      {f.make_set_constant({g, h}), {}},
      {f.make_unresolved_symbol("s", {g}), {}},
      {f.make_not(g), {g}},
      {f.make_and({g, f.make_lt(h, integer_constant(2)), g}), {g, h}},
      {f.make_temporal_expression(f.make_closed_interval(f.make_start_anchor(), g), h), {g, h}},
      {f.make_boolean_constant(true), {}},
      {f.make_label_reference("l"), {}},
      {f.make_forall({}, {g}), {g}},
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(free_vars(expression), expected);
  }
}

TEST_F(InspectionTest, ContainsWalkerFindsKindsBelowTheRoot) {
  Node* time = f.make_time_anchor();
  Node* effect = f.make_increase(g, f.make_times(time, integer_constant(2)));
  // Time is found two levels down, under times inside increase, and also as a member of a set
  // constant.
  CheckContainsWalker has_time(env, TIME_ANCHOR);
  EXPECT_TRUE(has_time(effect));
  EXPECT_FALSE(has_time(f.make_assign(g, h)));
  EXPECT_TRUE(has_time(f.make_set_constant({time})));

  CheckContainsWalker has_increase(env, INCREASE);
  EXPECT_TRUE(has_increase(effect)) << "the root's own kind counts";
  EXPECT_FALSE(has_increase(g));

  // 45 is one past the last kind and -1 is below the first, so no node matches either.
  CheckContainsWalker has_nothing(env, 45);
  EXPECT_FALSE(has_nothing(effect));
  CheckContainsWalker has_negative(env, -1);
  EXPECT_FALSE(has_negative(effect));
}

// The environment's kinds answer every question as a fresh contains walker
// would, whatever was asked before (a shared subexpression first, the root
// later, and the other way round), for expressions small enough to be read
// node by node and for larger ones, around the bound between them.
TEST_F(InspectionTest, EnvironmentKindsAgreeWithTheContainsWalker) {
  // sum is shared: it stands alone, inside quantified and inside increase. Because the list is
  // walked in order with one environment, a shared part is asked about before the roots containing
  // it and, for quantified, after a root that holds it.
  Node* time = f.make_time_anchor();
  Node* sum = f.make_plus(g, f.make_times(time, integer_constant(2)));
  Node* quantified = f.make_forall({}, {f.make_assign(h, sum)});
  // 1 + 2 * levels nodes.
  auto sums_of_time = [&](int levels) {
    Node* e = time;
    for (int i = 0; i < levels; ++i) e = f.make_plus(integer_constant(i), e);
    return e;
  };
  // sums_of_time(7) has 15 nodes and sums_of_time(8) has 17, the two sizes the test places around
  // the bound.
  std::vector<Node*> expressions = {
      sums_of_time(7),
      sums_of_time(8),
      f.make_not(f.make_unresolved_symbol("s", {time})),
      sum,
      quantified,
      f.make_increase(g, sum),
      f.make_unresolved_symbol("s", {quantified}),
      f.make_not(f.make_unresolved_symbol("s", {quantified})),
      f.make_temporal_expression(
          f.make_point_interval(f.make_start_anchor()),
          f.make_assign(fluent(f_fluent, {h}), f.make_boolean_constant(true))),
      g,
  };
  for (Node* e : expressions) {
    // The range runs from -1 to NODE_TYPE_COUNT inclusive, so each expression is also asked about
    // one kind below and one above the valid range.
    for (std::int32_t kind = -1; kind <= static_cast<std::int32_t>(NODE_TYPE_COUNT); ++kind) {
      EXPECT_EQ(env.node_kinds.contains(e, kind), CheckContainsWalker(env, kind)(e))
          << printed(e) << " kind " << kind;
    }
  }
}

// Far deeper than the recursion goes: the walk finishes with a stack of its
// own, and a chain built on one already worked out is answered as well.
TEST_F(InspectionTest, EnvironmentKindsOfDeepExpressions) {
  Node* e = f.make_plus(g, f.make_time_anchor());
  for (int i = 0; i < 200000; ++i) e = f.make_not(e);
  // 200000 negations over plus(g, time): the kinds below are found and FORALL, which occurs
  // nowhere, is not.
  EXPECT_TRUE(env.node_kinds.contains(e, TIME_ANCHOR));
  EXPECT_TRUE(env.node_kinds.contains(e, PLUS));
  EXPECT_FALSE(env.node_kinds.contains(e, FORALL));
  Node* longer = e;
  for (int i = 0; i < 1000; ++i) longer = f.make_forall({}, {longer});
  EXPECT_TRUE(env.node_kinds.contains(longer, FORALL));
  EXPECT_TRUE(env.node_kinds.contains(longer, TIME_ANCHOR));
  // Asking about longer, which contains e, must not change the answer already given for e.
  EXPECT_FALSE(env.node_kinds.contains(e, FORALL));
}

TEST_F(InspectionTest, UnresolvedSymbolsHideTheirArguments) {
  Node* time = f.make_time_anchor();
  Node* symbol_of_time = f.make_unresolved_symbol("s", {time});
  CheckContainsWalker has_time(env, TIME_ANCHOR);
  // An unresolved symbol's arguments do not count, yet the argument time was still walked and
  // stored as containing time.
  EXPECT_FALSE(has_time(symbol_of_time));
  EXPECT_TRUE(has_time.memoized_value(time));

  CheckContainsWalker has_symbol(env, UNRESOLVED_SYMBOL);
  EXPECT_TRUE(has_symbol(symbol_of_time));
  // The symbol's own kind is found, also when a negation holds it.
  EXPECT_TRUE(has_symbol(f.make_not(symbol_of_time)));
}

TEST_F(InspectionTest, ContainsWalkerSharesItsMemoAcrossStatements) {
  Node* shared = f.make_and(g, f.make_time_anchor());
  Node* first = f.make_not(shared);
  Node* second = f.make_or(shared, h);
  CheckContainsWalker has_time(env, TIME_ANCHOR);
  EXPECT_TRUE(has_time(first));
  // Walking first stores shared, but not h, which only second holds; second then reuses shared's
  // stored value.
  EXPECT_TRUE(has_time.is_memoized(shared));
  EXPECT_FALSE(has_time.is_memoized(h));
  EXPECT_TRUE(has_time(second));
  // A call on a memoised root returns a reference to the stored value, so both addresses agree.
  EXPECT_EQ(&has_time(first), &has_time.memoized_value(first));
}

}  // namespace
}  // namespace dravo::testing

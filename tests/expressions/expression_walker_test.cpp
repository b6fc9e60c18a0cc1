/*
 * Tests the memoising expression walker through two test walkers: one logs the order in which walk
 * operations run and answers each node's position in that log, the other answers the name of the
 * operation chosen for each node kind. An X-macro lists every walk operation once, so both walkers
 * override all of them from one list. The tests cover several rules: dispatch per kind, and
 * children before parents with the last child's subtree first. They also cover one evaluation per
 * node per walker until clear_memoization, a memo shared with nested walks, no value for a node
 * whose dispatch or operation fails, stored values that keep their address, null nodes, and depths
 * too great for recursion.
 */
#include <functional>
#include <string>
#include <vector>

#include "expression_test_support.hpp"
#include "expressions/expression_walker_impl.hpp"

namespace dravo::testing {
namespace {

// Every walk operation of the walker, as X(operation).
#define FOR_EACH_WALK_OPERATION(X) \
  X(walk_and)                      \
  X(walk_or)                       \
  X(walk_not)                      \
  X(walk_imply)                    \
  X(walk_iff)                      \
  X(walk_equals)                   \
  X(walk_lt)                       \
  X(walk_le)                       \
  X(walk_gt)                       \
  X(walk_ge)                       \
  X(walk_times)                    \
  X(walk_plus)                     \
  X(walk_div)                      \
  X(walk_minus)                    \
  X(walk_sqrt)                     \
  X(walk_in)                       \
  X(walk_subset)                   \
  X(walk_union)                    \
  X(walk_intersection)             \
  X(walk_difference)               \
  X(walk_assign)                   \
  X(walk_increase)                 \
  X(walk_decrease)                 \
  X(walk_in_assign)                \
  X(walk_interval)                 \
  X(walk_temporal_expression)      \
  X(walk_start)                    \
  X(walk_end)                      \
  X(walk_duration)                 \
  X(walk_time)                     \
  X(walk_true)                     \
  X(walk_false)                    \
  X(walk_rational_constant)        \
  X(walk_set_constant)             \
  X(walk_integer_constant)         \
  X(walk_dot)                      \
  X(walk_forall)                   \
  X(walk_unresolved_symbol)        \
  X(walk_fluent_reference)         \
  X(walk_constant_reference)       \
  X(walk_parameter_reference)      \
  X(walk_instance_reference)       \
  X(walk_label_reference)          \
  X(walk_contains)                 \
  X(walk_action_status_is)

using model::FluentImpl;

// Records the order of walk operations; each value is the number of walk
// operations run before it. `hook` may intervene in any walk operation.
class RecordingWalker : public model::ExpressionWalker<int> {
 public:
  explicit RecordingWalker(Environment& env) : ExpressionWalker<int>(env) {}

  // Nodes in the order their operation ran. It is mutable because the overridden operations are
  // const. clear_memoization never resets it, so it keeps growing across walks.
  mutable std::vector<Node*> visited;
  // Called with the node before it is recorded. A hook that throws therefore leaves the node out
  // of visited, and nodes that a hook walks are recorded ahead of the node that triggered it.
  std::function<void(Node*)> hook;

// Every operation ignores its kind and returns the node's position, so a value shows when the
// walker ran that node.
#define RECORD(operation)                 \
  int operation(Node* e) const override { \
    return record(e);                     \
  }
  FOR_EACH_WALK_OPERATION(RECORD)
#undef RECORD

 private:
  // The result is the index the node just took in visited: the first node run gets 0, the fourth
  // gets 3.
  int record(Node* e) const {
    if (hook) hook(e);
    visited.push_back(e);
    return static_cast<int>(visited.size()) - 1;
  }
};

// Answers the name of the walk operation that the dispatch chose.
class DispatchWalker : public model::ExpressionWalker<std::string> {
 public:
  explicit DispatchWalker(Environment& env) : ExpressionWalker<std::string>(env) {}

// The stringising operator turns each operation's own name into its result, so the dispatch test
// can compare the chosen operation as text.
#define NAME(operation)                         \
  std::string operation(Node*) const override { \
    return #operation;                          \
  }
  FOR_EACH_WALK_OPERATION(NAME)
#undef NAME
};

// Kind k is checked against expected[k], so this list follows the numbering of node kinds, which
// differs from the macro's order (walk_equals comes before walk_iff here).
TEST_F(ExpressionTest, EachKindIsDispatchedToItsWalkOperation) {
  const std::vector<std::string> expected{"walk_and",
                                          "walk_or",
                                          "walk_not",
                                          "walk_imply",
                                          "walk_equals",
                                          "walk_iff",
                                          "walk_lt",
                                          "walk_le",
                                          "walk_gt",
                                          "walk_ge",
                                          "walk_times",
                                          "walk_plus",
                                          "walk_div",
                                          "walk_minus",
                                          "walk_sqrt",
                                          "walk_assign",
                                          "walk_increase",
                                          "walk_decrease",
                                          "walk_in_assign",
                                          "walk_interval",
                                          "walk_temporal_expression",
                                          "walk_start",
                                          "walk_end",
                                          "walk_duration",
                                          "walk_time",
                                          "walk_dot",
                                          "walk_true",
                                          "walk_false",
                                          "walk_rational_constant",
                                          "walk_integer_constant",
                                          "walk_unresolved_symbol",
                                          "walk_fluent_reference",
                                          "walk_constant_reference",
                                          "walk_parameter_reference",
                                          "walk_instance_reference",
                                          "walk_label_reference",
                                          "walk_action_status_is",
                                          "walk_contains",
                                          "walk_in",
                                          "walk_subset",
                                          "walk_union",
                                          "walk_intersection",
                                          "walk_difference",
                                          "walk_set_constant",
                                          "walk_forall"};
  // Guards the indexing below: a kind added without an entry here fails at once rather than
  // reading past the list.
  ASSERT_EQ(expected.size(), NODE_TYPE_COUNT);
  NodeManager store;
  // The store keys nodes on the payload's address, so each payload must outlive its node; the
  // vector holds them until the test ends.
  std::vector<std::unique_ptr<Payload>> payloads;
  DispatchWalker walker(env);
  for (std::int32_t kind = 0; kind < static_cast<std::int32_t>(NODE_TYPE_COUNT); ++kind) {
    // One payload per kind number, and a childless node over it, so only the root's own dispatch
    // is exercised.
    payloads.push_back(std::make_unique<Payload>(kind));
    EXPECT_EQ(walker(store.make_node(payloads.back().get())), expected[kind]) << kind;
  }
}

// Two distinct fluent-reference leaves without arguments, and a fresh recording walker in each
// test, so indices start at 0 every time.
class WalkerTest : public ExpressionTest {
 protected:
  std::shared_ptr<FluentImpl> x_fluent = stand_in<FluentImpl>();
  std::shared_ptr<FluentImpl> y_fluent = stand_in<FluentImpl>();
  Node* x = f.make_fluent_reference(x_fluent, {});
  Node* y = f.make_fluent_reference(y_fluent, {});
  RecordingWalker walker{env};
};

TEST_F(WalkerTest, LastChildsSubtreeIsWalkedFirst) {
  Node* not_x = f.make_not(x);
  Node* root = f.make_and(not_x, y);
  // and(not_x, y) runs y first (0), then x (1), not_x (2) and the root (3); the call returns the
  // root's value, 3.
  EXPECT_EQ(walker(root), 3);
  EXPECT_EQ(walker.visited, (std::vector<Node*>{y, x, not_x, root}));
  EXPECT_EQ(walker.memoized_value(y), 0);
  EXPECT_EQ(walker.memoized_value(not_x), 2);
}

TEST_F(WalkerTest, EachNodeIsEvaluatedOncePerWalker) {
  Node* twice = f.make_and(x, x);
  walker(twice);
  // x is both children but runs once, because the second occurrence finds its value stored.
  EXPECT_EQ(walker.visited, (std::vector<Node*>{x, twice}));

  // A later walk skips the whole subtree of a memoised node.
  Node* bigger = f.make_or(twice, y);
  walker(bigger);
  // Only y and bigger are new; twice and x keep their values 1 and 0 without being visited again.
  EXPECT_EQ(walker.visited, (std::vector<Node*>{x, twice, y, bigger}));
  walker(bigger);
  // A memoised root returns at once, so nothing is appended.
  EXPECT_EQ(walker.visited.size(), 4u);

  walker.clear_memoization();
  EXPECT_FALSE(walker.is_memoized(x));
  walker(bigger);
  // The values are forgotten but visited is the walker's own log, so all four nodes run again and
  // the log grows from 4 to 8.
  EXPECT_EQ(walker.visited.size(), 8u);
}

TEST_F(WalkerTest, LeafRootRunsOnlyItsOwnOperation) {
  EXPECT_EQ(walker(x), 0);
  EXPECT_EQ(walker.visited, (std::vector<Node*>{x}));
}

TEST_F(WalkerTest, UnknownKindFailsAfterItsChildrenWereStored) {
  NodeManager foreign;
  // The dispatch test's 45 names give kinds 0 to 44, so 45 reaches no walk operation. The node is
  // built directly in its own store, with x and y as children.
  Payload bogus(45);
  Node* strange = foreign.make_node(&bogus, x, y);
  EXPECT_EQ(error_text([&] { walker(strange); }),
            "InternalError: Unknown node type encountered in walking "
            "(bug in expression_walker.template)");
  // The children are walked and stored before the dispatch on the root throws, and the root is
  // left without a value.
  EXPECT_TRUE(walker.is_memoized(x));
  EXPECT_TRUE(walker.is_memoized(y));
  EXPECT_FALSE(walker.is_memoized(strange));
}

TEST_F(WalkerTest, UnwalkedNodeHasNoValue) {
  Node* sum = f.make_plus(symbol("a"), integer_constant(1));
  // Asking for the value of a node never walked throws an InternalError that prints the node,
  // instead of returning anything.
  EXPECT_EQ(error_text([&] { walker.memoized_value(sum); }),
            "InternalError: Unexplored expression queried to 'memoized_value': "
            "(unresolved<a> + 1)");
}

TEST_F(WalkerTest, FirstStoredValueStays) {
  // The second store for the same node is ignored, so 7 remains.
  walker.do_memoize_value(x, 7);
  walker.do_memoize_value(x, 8);
  EXPECT_EQ(walker.memoized_value(x), 7);
  EXPECT_EQ(walker(x), 7) << "a memoised root runs no walk operation";
  EXPECT_TRUE(walker.visited.empty());
}

TEST_F(WalkerTest, NestedWalksShareTheMemo) {
  // While walking not(c), the walker walks a node built on the spot; the
  // outer walk then skips everything the nested walk stored.
  Node* c = symbol("c");
  Node* a = symbol("a");
  Node* not_c = f.make_not(c);
  Node* built = nullptr;
  int nested_value = -1;
  // The hook runs before not_c is recorded. c already holds 0, so the nested walk records a as 1
  // and built as 2. Then not_c gets 3 and root 4, and the outer walk skips a because it is already
  // stored.
  walker.hook = [&](Node* e) {
    if (e != not_c) return;
    built = f.make_and(a, c);
    nested_value = walker(built);
  };
  Node* root = f.make_or(a, not_c);
  walker(root);
  EXPECT_EQ(walker.visited, (std::vector<Node*>{c, a, built, not_c, root}));
  EXPECT_EQ(nested_value, 2);
}

TEST_F(WalkerTest, FailingNodeGetsNoValueAndIsRetried) {
  Node* root = f.make_not(x);
  bool fail = true;
  walker.hook = [&](Node* e) {
    // Throwing here aborts before record appends root, so visited holds only x.
    if (e == root && fail) throw InvalidParameterError("boom");
  };
  EXPECT_THROW(walker(root), InvalidParameterError);
  EXPECT_TRUE(walker.is_memoized(x));
  EXPECT_FALSE(walker.is_memoized(root));
  fail = false;
  // The retry runs only root: x keeps its stored value, and root gets index 1 because visited
  // already holds one node.
  EXPECT_EQ(walker(root), 1);
  EXPECT_EQ(walker.visited, (std::vector<Node*>{x, root}));
}

TEST_F(WalkerTest, StoredValuesDoNotMove) {
  // A reference to x's stored value must keep its address while 5000 further distinct nodes are
  // stored, so growth of the memo may not relocate values.
  const int& first = walker(x);
  for (int i = 0; i < 5000; ++i) walker(integer_constant(i));
  EXPECT_EQ(&first, &walker.memoized_value(x));
  EXPECT_EQ(first, 0);
}

TEST_F(WalkerTest, NullNodesAreInternalErrors) {
  // The null child is met during the walk; its parent gets no value, and a null root fails with
  // the same message.
  Node* with_null = f.make_and(x, nullptr);
  EXPECT_EQ(error_text([&] { walker(with_null); }),
            "InternalError: Null expression encountered in walking");
  EXPECT_FALSE(walker.is_memoized(with_null));
  EXPECT_EQ(error_text([&] { walker(nullptr); }),
            "InternalError: Null expression encountered in walking");
}

TEST_F(WalkerTest, DeepExpressionsDoNotOverflowTheStack) {
  Node* e = x;
  for (int i = 0; i < 200000; ++i) e = f.make_not(e);
  // x records 0 and each of the 200000 negations one more, so the outermost node gets 200000; a
  // walk that recursed once per level would need that many frames.
  EXPECT_EQ(walker(e), 200000);
}

}  // namespace
}  // namespace dravo::testing

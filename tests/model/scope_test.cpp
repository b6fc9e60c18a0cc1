/*
 * Tests TypeScope and ExpressionScope: names that clash within one scope, one set type per element
 * type, statements kept in node creation order without repeats, kind queries that follow every
 * addition, the section layout of a printed scope, and whole-tree predicates that reach into
 * nested user types. The fixture provides a fresh TypeScope on env and an action helper.
 * ExpressionScope tests build their own scope on env.
 */
#include "model/action.hpp"
#include "model/expression_scope.hpp"
#include "model/type_scope.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

// The scope member is created anew for each test.
class ScopeTest : public ModelTest {
 protected:
  // Builds an action with false as its third argument, which tests elsewhere use for non-process
  // actions, with the given body and parameters.
  std::shared_ptr<model::ActionImpl> action(const std::string& name,
                                            const std::vector<Node*>& body = {},
                                            const model::Parameters& params = {}) {
    return mf.make_action(name, {}, false, params, body, {});
  }

  std::shared_ptr<model::TypeScope> scope = std::make_shared<model::TypeScope>(env);
};

// The fluent "go" is rejected because an action "go" already exists, and the failed addition
// leaves no fluent behind.
TEST_F(ScopeTest, NamesClashWithinOneScopeOnly) {
  scope->add_action(action("go"));
  EXPECT_EQ(error_text([&] { scope->add_fluent(boolean_fluent("go")); }),
            "RedefinitionError: Name 'go' already defined in this scope");
  EXPECT_FALSE(scope->has_fluent("go"));

  auto robot = mf.make_user_type("Robot");
  robot->add_fluent(boolean_fluent("go"));  // a nested scope does not see its parent
  // Adding Robot registers its name in scope, so a constant named "Robot" is then rejected.
  scope->add_user_type(robot);
  EXPECT_TRUE(scope->has_name("Robot"));
  EXPECT_EQ(error_text([&] {
              scope->add_constant(mf.make_constant("Robot", mf.make_boolean_type(), {}, {}, {}));
            }),
            "RedefinitionError: Name 'Robot' already defined in this scope");
}

// A second set type over the same user type is rejected even though it is a separate object. The
// message spells it set(Robot).
TEST_F(ScopeTest, SetTypesOnePerUserType) {
  auto robot = mf.make_user_type("Robot");
  scope->add_set_type(mf.make_set_type(robot));
  EXPECT_TRUE(scope->has_set_type(robot));
  EXPECT_EQ(error_text([&] { scope->add_set_type(mf.make_set_type(robot)); }),
            "RedefinitionError: Set type 'set(Robot)' already defined in this scope");
}

// b is created before a. So although a is added first, b prints first, and the second a is
// dropped, leaving two statements.
TEST_F(ScopeTest, StatementsFollowNodeCreationOrder) {
  model::ExpressionScope statements(env);
  Node* b = ef.make_unresolved_symbol("b", {});
  Node* a = ef.make_unresolved_symbol("a", {});
  statements.add_expression(a);
  statements.add_expression(b);
  statements.add_expression(a);
  EXPECT_EQ(statements.expressions.size(), 2u);
  std::ostringstream out;
  model::write_statements(out, statements);
  EXPECT_EQ(out.str(), "unresolved<b>;\nunresolved<a>;\n");
}

// Statements are kept in one sorted array: lists in order, out of order,
// with repeats, and single statements before, between and after the others
// all end in node order, each once.
TEST_F(ScopeTest, StatementsKeepNodeOrderHoweverAdded) {
  std::vector<Node*> nodes;
  for (int i = 0; i < 6; ++i)
    nodes.push_back(ef.make_unresolved_symbol(std::string("s").append(std::to_string(i)), {}));
  // Each case lists batches of indices into nodes. A batch of one goes through add_expression;
  // larger batches go through add_expressions.
  struct Case {
    const char* name;
    std::vector<std::vector<int>> batches;  // each batch added as one list
  };
  const std::vector<Case> cases{
      {"in order", {{0, 1, 2, 3, 4, 5}}},
      {"reversed", {{5, 4, 3, 2, 1, 0}}},
      {"repeats", {{0, 0, 1, 3, 3, 2, 5, 4, 5}}},
      {"a later list before the first", {{3, 4, 5}, {0, 1, 2}}},
      {"interleaved lists", {{0, 2, 4}, {1, 3, 5}, {2, 3}}},
      {"one by one, out of order", {{2}, {0}, {5}, {3}, {1}, {4}, {0}}},
  };
  // Reference scope with all six nodes added at once, used to compare contents and hash.
  model::ExpressionScope in_order(env);
  in_order.add_expressions(nodes);
  for (const auto& c : cases) {
    model::ExpressionScope scope(env);
    for (const auto& batch : c.batches) {
      std::vector<Node*> list;
      for (int i : batch) list.push_back(nodes[i]);
      if (list.size() == 1) {
        scope.add_expression(list[0]);
      } else {
        scope.add_expressions(list);
      }
      // The hash is kept between additions and must follow each of them.
      scope.expressions.hash();
    }
    EXPECT_EQ(std::vector<Node*>(scope.expressions.begin(), scope.expressions.end()), nodes)
        << c.name;
    // Whatever the batches, the final hash equals the reference hash, so no addition may leave a
    // stale hash value.
    EXPECT_EQ(scope.expressions.hash(), in_order.expressions.hash()) << c.name;
    // Repeats within a list, the extra {2, 3} batch and the second {0} are each stored once.
    for (Node* node : nodes) EXPECT_EQ(scope.expressions.count(node), 1u) << c.name;
  }
  // Nodes that were never added count zero, whether they lie before (0), between (2) or after (5)
  // the stored nodes 1 and 4.
  model::ExpressionScope partial(env);
  partial.add_expressions({nodes[4], nodes[1]});
  EXPECT_EQ(partial.expressions.count(nodes[0]), 0u);
  EXPECT_EQ(partial.expressions.count(nodes[2]), 0u);
  EXPECT_EQ(partial.expressions.count(nodes[5]), 0u);
}

// The kinds present are remembered between questions: a statement added
// after one, in order or before what is there, one by one or in a list, and
// a copy of the statements, all answer for what they hold now.
TEST_F(ScopeTest, StatementKindsFollowEveryAddition) {
  auto robot = mf.make_user_type("Robot");
  Node* x_ref = ef.make_fluent_reference(boolean_fluent("x"), {});
  Node* older_forall = ef.make_forall({parameter("r", robot)}, {x_ref});
  Node* older_increase = ef.make_increase(x_ref, integer_constant(1));
  Node* plain = ef.make_assign(x_ref, ef.make_boolean_constant(true));
  Node* newer_anchor = ef.make_gt(ef.make_time_anchor(), integer_constant(0));

  model::ExpressionScope scope(env);
  scope.add_expression(plain);
  // An assign with no forall in its tree.
  EXPECT_FALSE(scope.has_statement_with(FORALL));
  scope.add_expression(older_forall);  // before what is there
  EXPECT_TRUE(scope.has_statement_with(FORALL));
  EXPECT_FALSE(scope.has_statement_with(INCREASE));

  model::ExpressionScope copy(env);
  // copy takes the statements by assignment. Adding to copy leaves scope's answers unchanged, as
  // INCREASE stays false for scope below.
  copy.expressions = scope.expressions;
  copy.add_expressions({newer_anchor, older_increase});  // a list out of order
  EXPECT_TRUE(copy.has_statement_with(INCREASE));
  // TIME_ANCHOR sits inside the gt, so the kinds come from every node in a statement's tree, not
  // only its root.
  EXPECT_TRUE(copy.has_statement_with(TIME_ANCHOR));
  EXPECT_TRUE(copy.has_statement_with(FORALL));
  EXPECT_FALSE(scope.has_statement_with(INCREASE));

  scope.add_expression(newer_anchor);  // after what is there
  EXPECT_TRUE(scope.has_statement_with(TIME_ANCHOR));
  // Kinds outside the valid range, -1 and NODE_TYPE_COUNT, answer false.
  EXPECT_FALSE(scope.has_statement_with(-1));
  EXPECT_FALSE(scope.has_statement_with(NODE_TYPE_COUNT));
}

// Sections print as constants, fluents, types, actions, with a blank line between each. The set
// type adds no text of its own here.
TEST_F(ScopeTest, TextSections) {
  scope->add_action(action("a"));
  EXPECT_EQ(text_of(scope), "action a() {\n};\n") << "no leading empty line";

  auto robot = mf.make_user_type("Robot");
  scope->add_constant(
      mf.make_constant("c", mf.make_integer_type(), {}, {parameter("r", robot)}, {}));
  scope->add_fluent(boolean_fluent("f"));
  scope->add_user_type(robot);
  scope->add_set_type(mf.make_set_type(robot));
  EXPECT_EQ(text_of(scope),
            "constant integer c(Robot r);\n"
            "\n"
            "fluent boolean f;\n"
            "\n"
            "type Robot;\n"
            "\n"
            "action a() {\n"
            "};\n");
}

// f has a parameter: is_ground(true) holds and is_ground(false) does not. No fluent or constant
// has a set value type yet.
TEST_F(ScopeTest, WholeTreePredicates) {
  auto robot = mf.make_user_type("Robot");
  auto f = boolean_fluent("f", {parameter("r", robot)});
  scope->add_fluent(f);
  scope->add_action(action("idle"));
  EXPECT_TRUE(scope->is_ground(true));
  EXPECT_FALSE(scope->is_ground(false));
  EXPECT_FALSE(scope->has_sets());

  // Found in a nested user type's scope.
  Node* intermediate = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_start_anchor(),
                              ef.make_plus(ef.make_start_anchor(), integer_constant(3))),
      ef.make_fluent_reference(boolean_fluent("g"), {}));
  robot->add_action(action("move", {intermediate}));
  scope->add_user_type(robot);
  // The effect is found through robot's action only because robot was added to scope.
  EXPECT_TRUE(scope->has_intermediate_effects());
  EXPECT_FALSE(scope->has_processes());
  EXPECT_FALSE(scope->has_temporal_uncertainty());

  // Only fluent and constant value types count as sets, not parameters.
  auto robots = mf.make_set_type(robot);
  scope->add_set_type(robots);
  // A set-typed parameter does not count for has_sets, but it does turn is_ground(true) false.
  scope->add_action(action("take", {}, {parameter("s", robots)}));
  EXPECT_FALSE(scope->has_sets());
  EXPECT_FALSE(scope->is_ground(true));
  // A fluent whose value type is the set type is what turns has_sets true.
  scope->add_fluent(mf.make_fluent("crew", robots, {}, {}));
  EXPECT_TRUE(scope->has_sets());
  scope->add_action(mf.make_action("flow", {}, true, {}, {}, {}));
  // An action built with true as its third argument is what turns has_processes true.
  EXPECT_TRUE(scope->has_processes());
}

}  // namespace
}  // namespace dravo::testing

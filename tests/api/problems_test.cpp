/*
 * Tests building problems with dravo_problem_new and reading them back through their iterators.
 * The problem helper passes each array with its size and leaves the slot between fluents and
 * instances empty. It returns the handle unkept, so each test chooses whether to keep it or
 * destroy it. Tests check that actions and fluents come out sorted by name, that statements follow
 * their nodes and appear once each, and that cursors outlive the problem handle. They also check
 * that name clashes fail with a RedefinitionError, that error objects in any array are refused,
 * and the flatness and temporal-uncertainty queries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

class ProblemFunctions : public dravo::api::testing::CInterfaceTest {
 protected:
  dravo_problem problem(std::vector<dravo_action> actions, std::vector<dravo_fluent> fluents = {},
                        std::vector<dravo_instance> instances = {},
                        std::vector<dravo_type> types = {},
                        std::vector<dravo_expr> statements = {}) {
    return dravo_problem_new(env_, actions.data(), static_cast<int>(actions.size()), fluents.data(),
                             static_cast<int>(fluents.size()), nullptr, 0, instances.data(),
                             static_cast<int>(instances.size()), types.data(),
                             static_cast<int>(types.size()), statements.data(),
                             static_cast<int>(statements.size()));
  }

  // The names an iteration gives, then whether it keeps ending.
  template <typename Iter, typename Element>
  std::string names(Iter iter, Element (*next)(Iter), const char* (*name)(Element),
                    int (*destroy)(Element)) {
    std::string result;
    for (Element element = next(iter); element.repr != nullptr; element = next(iter)) {
      result += name(element);
      result += ' ';
      destroy(element);
    }
    if (next(iter).repr != nullptr) result += "<not ended>";
    return result;
  }

  const std::string deref = "InternalError: Error-object passed to deref function";
};

TEST_F(ProblemFunctions, EmptyProblem) {
  // Null arrays with counts of 0 or less, here -1 and -5, are accepted as empty.
  dravo_problem empty = keep(dravo_problem_new(env_, nullptr, -1, nullptr, 0, nullptr, 0, nullptr,
                                               0, nullptr, 0, nullptr, -5));
  ASSERT_EQ(dravo_problem_is_error(empty), 0);
  EXPECT_EQ(dravo_problem_is_flat(empty), 1);
  EXPECT_EQ(dravo_problem_has_temporal_uncertainty(empty), 0);
  dravo_action_iter actions = keep(dravo_problem_get_actions(empty));
  EXPECT_EQ(dravo_action_iter_next(actions).repr, nullptr);
  dravo_expr_iter statements = keep(dravo_problem_get_expressions(empty));
  EXPECT_EQ(dravo_expr_iter_next(statements).repr, nullptr);
  // A second next past the end stays null and records no error.
  EXPECT_EQ(dravo_expr_iter_next(statements).repr, nullptr);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(ProblemFunctions, DeclarationsComeInNameOrder) {
  // Passed as b, a, c and as y, x, the actions and fluents come out sorted.
  dravo_problem p = keep(problem({action("b"), action("a"), action("c")},
                                 {fluent("y", boolean()), fluent("x", boolean())}));
  EXPECT_EQ(names(keep(dravo_problem_get_actions(p)), dravo_action_iter_next, dravo_action_get_name,
                  dravo_action_destroy),
            "a b c ");
  EXPECT_EQ(names(keep(dravo_problem_get_fluents(p)), dravo_fluent_iter_next, dravo_fluent_get_name,
                  dravo_fluent_destroy),
            "x y ");
  EXPECT_EQ(message(), "<none>");
}

TEST_F(ProblemFunctions, StatementsComeInCreationOrder) {
  dravo_fluent on = fluent("on", boolean());
  dravo_expr late = dravo_expr_make_not(env_, reference(on));  // built after the reference
  dravo_expr early = reference(on);
  // The array late, early, late comes out as early, then late. The order follows the nodes rather
  // than the array, and the repeated statement appears once.
  dravo_problem p = keep(problem({}, {on}, {}, {}, {late, early, late}));
  dravo_expr_iter statements = keep(dravo_problem_get_expressions(p));
  EXPECT_EQ(dravo_expr_iter_next(statements).repr, early.repr);
  EXPECT_EQ(dravo_expr_iter_next(statements).repr, late.repr);
  EXPECT_EQ(dravo_expr_iter_next(statements).repr, nullptr);
}

TEST_F(ProblemFunctions, CursorsKeepTheirProblemAlive) {
  // Not kept, since it is destroyed by hand below.
  dravo_problem p = problem({action("b"), action("a")}, {fluent("f", boolean())});
  dravo_action_iter actions = keep(dravo_problem_get_actions(p));
  dravo_fluent_iter fluents = keep(dravo_problem_get_fluents(p));
  dravo_instance_iter instances = keep(dravo_problem_get_instances(p));
  dravo_expr_iter statements = keep(dravo_problem_get_expressions(p));
  dravo_problem_destroy(p);  // the iterations' problem is now held by the cursors only
  EXPECT_EQ(names(actions, dravo_action_iter_next, dravo_action_get_name, dravo_action_destroy),
            "a b ");
  EXPECT_EQ(names(fluents, dravo_fluent_iter_next, dravo_fluent_get_name, dravo_fluent_destroy),
            "f ");
  EXPECT_EQ(dravo_instance_iter_next(instances).repr, nullptr);
  EXPECT_EQ(dravo_expr_iter_next(statements).repr, nullptr);
}

TEST_F(ProblemFunctions, EqualProblemsAreOneObject) {
  dravo_action a = action("a");
  // The first problem is destroyed by hand while the second is kept, and both are built from the
  // same single action.
  dravo_problem first = problem({a});
  dravo_problem second = keep(problem({a}));
  dravo_action_iter from_first = keep(dravo_problem_get_actions(first));
  dravo_problem_destroy(first);
  // The second handle is the same problem and outlives the first.
  dravo_action only = keep(dravo_action_iter_next(from_first));
  EXPECT_EQ(dravo_action_equality(only, a), 1);
  EXPECT_EQ(names(keep(dravo_problem_get_actions(second)), dravo_action_iter_next,
                  dravo_action_get_name, dravo_action_destroy),
            "a ");
}

TEST_F(ProblemFunctions, ProblemsWhoseDeclarationsOnlyShareNamesDiffer) {
  dravo_fluent on = fluent("on", boolean());
  // Both actions are named move but have opposite conditions.
  dravo_action first_move = action("move", {dravo_expr_make_not(env_, reference(on))});
  dravo_action second_move = action("move", {reference(on)});
  dravo_problem first = keep(problem({first_move}, {on}));
  dravo_problem second = keep(problem({second_move}, {on}));
  dravo_action_iter actions = keep(dravo_problem_get_actions(second));
  dravo_action found = keep(dravo_action_iter_next(actions));
  EXPECT_EQ(dravo_action_equality(found, second_move), 1);
  // The action found in the second problem matches only the action that problem was built with.
  EXPECT_EQ(dravo_action_equality(found, first_move), 0);
  (void)first;
}

TEST_F(ProblemFunctions, NamesAreUsedOnce) {
  dravo_action a = action("a");
  // The same action passed twice is a clash, not a repeat to drop.
  EXPECT_EQ(problem({a, a}).repr, nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Name 'a' already defined in this scope");
  // Actions and fluents share one name space.
  EXPECT_EQ(problem({action("x")}, {fluent("x", boolean())}).repr, nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Name 'x' already defined in this scope");
  dravo_type robot = user_type("Robot");
  // A fluent clashing with an instance of the declared type gives a different message, one that
  // names the instance.
  EXPECT_EQ(problem({}, {fluent("r1", boolean())}, {instance("r1", robot)}, {robot}).repr, nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Instance 'r1' already defined");

  dravo_expr interval = dravo_expr_make_closed_interval(env_, integer(0), integer(5));
  // A single contains node carries the label "l", so both temporal expressions below define it and
  // the problem rejects the second.
  dravo_expr contains = dravo_expr_make_contains_with_label(env_, interval, "l");
  dravo_fluent on = fluent("on", boolean());
  dravo_expr first = dravo_expr_make_temporal_expression(env_, contains, reference(on));
  dravo_expr second =
      dravo_expr_make_temporal_expression(env_, contains, dravo_expr_make_not(env_, reference(on)));
  // Stops here if the second expression could not be built, since the check below would then never
  // reach the label.
  ASSERT_NE(second.repr, nullptr) << message();
  EXPECT_EQ(problem({}, {on}, {}, {}, {first, second}).repr, nullptr);
  EXPECT_EQ(message(), "RedefinitionError: Label 'l' already defined");
}

TEST_F(ProblemFunctions, ArraysAreChecked) {
  // A default handle anywhere in the array makes the whole creation fail with the deref message.
  dravo_action actions[] = {action("a"), dravo_action{}};
  EXPECT_EQ(dravo_problem_new(env_, actions, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                              nullptr, 0)
                .repr,
            nullptr);
  EXPECT_EQ(message(), deref);
  dravo_type numbers[] = {integer_type()};
  // Only user types may be passed as types, so integer is refused.
  EXPECT_EQ(dravo_problem_new(env_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, numbers, 1,
                              nullptr, 0)
                .repr,
            nullptr);
  EXPECT_EQ(message(), "InvalidParameterError: The given type is not a user type: integer");
  dravo_expr statements[] = {dravo_expr{}};
  EXPECT_EQ(dravo_problem_new(env_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                              statements, 1)
                .repr,
            nullptr);
  EXPECT_EQ(message(), deref);
  // A default environment handle fails too, though its message is not checked.
  EXPECT_EQ(dravo_problem_new(dravo_env{}, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                              0, nullptr, 0)
                .repr,
            nullptr);
  EXPECT_EQ(dravo_action_iter_next(dravo_action_iter{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  // Queries on an error object return -1, which is distinct from their 0 and 1 answers.
  EXPECT_EQ(dravo_problem_is_flat(dravo_problem{}), -1);
}

TEST_F(ProblemFunctions, FlatnessAndTemporalUncertainty) {
  dravo_type holder = user_type("Holder");
  dravo_constant constant = keep(dravo_constant_new(env_, "c", boolean(), nullptr, 0, nullptr, 0,
                                                    keep(dravo_function_value_new())));
  // A constant inside a user type still leaves the problem flat.
  ASSERT_EQ(dravo_user_type_add_constant(holder, constant), 0);
  dravo_problem with_constant = keep(problem({}, {}, {}, {holder}));
  EXPECT_EQ(dravo_problem_is_flat(with_constant), 1);

  dravo_expr duration = dravo_expr_make_duration_anchor(env_);
  dravo_expr bounds = dravo_expr_make_closed_interval(env_, integer(2), integer(2));
  dravo_expr uncertain = dravo_expr_make_in_assign(env_, duration, bounds);
  ASSERT_NE(uncertain.repr, nullptr) << message();
  dravo_action wait = action("wait", {uncertain});
  // An exact bound of [2,2] on the duration still counts as uncertain.
  EXPECT_EQ(dravo_action_is_temporally_uncertain(wait), 1);  // equal bounds count too

  // Two levels of nesting down.
  dravo_type outer = user_type("Outer");
  dravo_type inner = user_type("Inner");
  // The action sits in a type nested inside another type, two levels below the problem.
  ASSERT_EQ(dravo_user_type_add_user_type(outer, inner), 0);
  ASSERT_EQ(dravo_user_type_add_action(inner, wait), 0);
  dravo_problem nested = keep(problem({}, {}, {}, {outer}));
  // A user type holding an action makes the problem not flat, and the nested action's uncertainty
  // is still found.
  EXPECT_EQ(dravo_problem_is_flat(nested), 0);
  EXPECT_EQ(dravo_problem_has_temporal_uncertainty(nested), 1);
  EXPECT_EQ(dravo_problem_has_temporal_uncertainty(with_constant), 0);
}

}  // namespace

// The closed world's statements keep their node kinds from when they are
// made: whatever a compiler chain asks of them must be what a walk finds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expressions/check_contains_walker.hpp"
#include "expressions/node_kinds.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"
#include "pddl_test_support.hpp"

namespace dravo::testing {
namespace {

class PddlClosedWorldTest : public PddlTest {
 protected:
  // Every statement answers each kind as a walk of it does.
  void expect_kinds_as_walked(const Problem& problem) {
    for (Node* statement : problem->expressions) {
      for (std::int32_t kind = 0; kind < static_cast<std::int32_t>(NODE_TYPE_COUNT); ++kind) {
        EXPECT_EQ(env.node_kinds.contains(statement, kind),
                  model::CheckContainsWalker(env, kind)(statement))
            << printed(statement) << " kind " << kind;
      }
    }
  }
};

TEST_F(PddlClosedWorldTest, KindsOfReadStatementsAreThoseAWalkFinds) {
  // Atoms without arguments and with arguments of two types, one set by the
  // initial state, one timed (kept as it is), the rest closed.
  auto problem = parse(pddl_text("(:types t u) (:predicates (p) (q ?x - t) (r ?x - t ?y - u))",
                                 "(:objects a b - t c - u) (:init (q a) (at 2 (r a c)))"));
  EXPECT_EQ(sorted(statements(problem)),
            sorted({"[start] (p := false)", "[start] (q(a) := true)", "[start] (q(b) := false)",
                    "[start] (r(a, c) := false)", "[start] (r(b, c) := false)",
                    "[2.0] (r(a, c) := true)"}));
  expect_kinds_as_walked(problem);
  EXPECT_FALSE(problem->has_forall());
}

TEST_F(PddlClosedWorldTest, KindsWhereArgumentsDifferInKind) {
  // A Boolean parameter's values are two kinds of node, an integer range's
  // one kind: the atoms of the first fluent differ in kind, of the second not.
  auto& mf = *env.model_factory;
  auto place = mf.make_user_type("place");
  auto home = mf.make_instance("home", place);
  auto parameter = [](const std::string& name, const std::shared_ptr<model::TypeBase>& type) {
    return std::make_shared<model::ParameterImpl>(name, type);
  };
  auto lit = mf.make_fluent("lit", mf.make_boolean_type(), {},
                            {parameter("at", place), parameter("on", mf.make_boolean_type())});
  auto level = mf.make_fluent("level", mf.make_boolean_type(), {},
                              {parameter("i", mf.make_integer_type(1, 3))});
  auto open = mf.make_problem_instance({}, {lit, level}, {}, {home}, {place}, {}, {}, {});
  auto closed = close_initial_state(env, open, {});
  EXPECT_EQ(closed->expressions.size(), 2u + 3u);
  expect_kinds_as_walked(closed);
}

}  // namespace
}  // namespace dravo::testing

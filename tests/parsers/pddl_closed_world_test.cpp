// The closed world's statements keep their node kinds from when they are
// made: whatever a compiler chain asks of them must be what a walk finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "expressions/check_contains_walker.hpp"
#include "expressions/node_kinds.hpp"
#include "model/false_atom_statements.hpp"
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

// The closed world's statements are left unmade when read, their ids set
// aside: whenever and by whatever path they are made, every node gets the
// id it had when the reader made them all, so sets ordered by id and hashes
// keyed by id are as they were.
class UnmadeClosedWorldTest : public PddlClosedWorldTest {
 protected:
  // q(a) is set false at 2, so its assignment exists before the closed
  // world; q(b) and p are not set at all.
  const std::string text = pddl_text("(:types t) (:predicates (p) (q ?x - t) (s ?x - t))",
                                     "(:objects a b - t) (:init (s a) (at 2 (not (q a))))");

  struct Listing {
    std::vector<std::string> texts;
    std::vector<std::uint64_t> ids;
  };
  Listing listing(const Problem& problem) {
    Listing out;
    for (Node* statement : problem->expressions) {
      out.texts.push_back(printed(statement));
      out.ids.push_back(statement->id);
    }
    return out;
  }
};

TEST_F(UnmadeClosedWorldTest, ListedStatementsAndIdsDoNotDependOnWhenTheyAreMade) {
  auto problem = parse(text);
  ASSERT_NE(problem->expressions.unmade(), nullptr);
  const std::size_t size = problem->expressions.size();
  const std::uint64_t hash = problem->expressions.hash();
  const Listing at_once = listing(problem);
  EXPECT_EQ(at_once.texts,
            (std::vector<std::string>{"[start] (s(a) := true)", "[2.0] (q(a) := false)",
                                      "[start] (p := false)", "[start] (q(a) := false)",
                                      "[start] (q(b) := false)", "[start] (s(b) := false)"}));
  EXPECT_TRUE(std::is_sorted(at_once.ids.begin(), at_once.ids.end()));
  EXPECT_EQ(problem->expressions.size(), size);
  EXPECT_EQ(problem->expressions.unmade(), nullptr);

  // Another reading, with nodes made in between and an assignment of the
  // closed world made before its statements are listed.
  Environment other;
  PddlParser other_reader(other);
  std::istringstream in(text);
  auto again = other_reader.parse(in);
  EXPECT_EQ(again->expressions.hash(), hash);
  auto& of = other.expression_factory;
  Node* between = of.make_integer_constant(12345);
  Node* q_b = of.make_fluent_reference(
      again->fluents.at("q"), {of.make_instance_reference(again->instances_by_name.at("b"))});
  Node* assign_q_b = of.make_assign(q_b, of.make_boolean_constant(false));
  const Listing after = listing(again);
  EXPECT_EQ(after.texts, at_once.texts);
  EXPECT_EQ(after.ids, at_once.ids);
  EXPECT_GT(between->id, after.ids.back());
  EXPECT_EQ(assign_q_b->id, at_once.ids[4] - 1);
}

TEST_F(UnmadeClosedWorldTest, UnmadeStatementsWalkCountCompareAndHashAsMadeOnes) {
  auto problem = parse(text);
  const model::StatementSet& unmade = problem->expressions;
  const model::FalseAtomStatements* atoms = unmade.unmade();
  ASSERT_NE(atoms, nullptr);
  // A walk that knows them takes the unmade statements as atoms, in order.
  std::vector<std::string> walked;
  unmade.for_each_in_order(
      [&](Node* statement) { walked.push_back(printed(statement)); },
      [&](std::size_t k) { walked.push_back("unmade " + printed(atoms->atom(k))); });
  EXPECT_EQ(walked,
            (std::vector<std::string>{"[start] (s(a) := true)", "[2.0] (q(a) := false)", "unmade p",
                                      "unmade q(a)", "unmade q(b)", "unmade s(b)"}));
  // A copy made by listing it leaves the original unmade.
  const model::StatementSet copy = unmade;
  model::StatementSet made;
  made.insert(std::vector<Node*>(copy.begin(), copy.end()));
  ASSERT_EQ(unmade.unmade(), atoms);
  EXPECT_EQ(made.size(), unmade.size());
  EXPECT_EQ(made.hash(), unmade.hash());
  for (Node* statement : made) EXPECT_EQ(unmade.count(statement), 1u) << printed(statement);
  EXPECT_EQ(unmade.count(ef.make_boolean_constant(true)), 0u);
  EXPECT_TRUE(made == unmade);
  made.insert(ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()),
                                          ef.make_boolean_constant(true)));
  EXPECT_FALSE(made == unmade);
}

TEST_F(UnmadeClosedWorldTest, ReadingTwiceInOneEnvironmentGivesTheIdsOfStatementsMadeAtOnce) {
  // Here the second reading comes before the first's statements are made;
  // in `other` each reading's statements are listed at once. The atom p has
  // no arguments: both readings share its node and its statement.
  auto first = parse(text);
  auto second = parse(text);
  const Listing of_second = listing(second);
  const Listing of_first = listing(first);

  Environment other;
  PddlParser other_reader(other);
  std::istringstream in_first(text);
  auto first_at_once = other_reader.parse(in_first);
  const Listing of_first_at_once = listing(first_at_once);
  std::istringstream in_second(text);
  auto second_at_once = other_reader.parse(in_second);
  const Listing of_second_at_once = listing(second_at_once);

  EXPECT_EQ(of_first.ids, of_first_at_once.ids);
  EXPECT_EQ(of_second.ids, of_second_at_once.ids);
  EXPECT_EQ(of_second.texts, of_second_at_once.texts);
  EXPECT_EQ(of_second.texts.front(), "[start] (p := false)");
  EXPECT_EQ(of_second.ids.front(), of_first.ids[2]);
}

}  // namespace
}  // namespace dravo::testing

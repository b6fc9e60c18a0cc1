// PDDL 2.1's rule of which happenings interfere, and the happenings read off
// statements.

#include "compilers/happenings.hpp"

#include "compilers_test_support.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

TEST(AccessesInterfere, TheRuleInBothOrdersAndBothModes) {
  struct Case {
    Access first, second;
    bool interfere;          // as PDDL 2.1 judges
    bool changes_interfere;  // with every two changes interfering
  };
  const Case cases[] = {
      {Access::add, Access::read, true, true},      {Access::remove, Access::read, true, true},
      {Access::assign, Access::read, true, true},   {Access::add, Access::remove, true, true},
      {Access::add, Access::add, false, true},      {Access::remove, Access::remove, false, true},
      {Access::assign, Access::assign, true, true}, {Access::assign, Access::add, true, true},
      {Access::read, Access::read, false, false},
  };
  for (const Case& c : cases) {
    for (auto [x, y] : {std::pair(c.first, c.second), std::pair(c.second, c.first)}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
      EXPECT_EQ(accesses_interfere(x, y), c.interfere);
      EXPECT_EQ(accesses_interfere(x, y, TwoChanges::always_interfere), c.changes_interfere);
    }
  }
}

class HappeningsTest : public CompilerTest {
 protected:
  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", type);
  std::shared_ptr<model::FluentImpl> p =
      mf.make_fluent("p", mf.make_boolean_type(), {}, {parameter("x", type)});
  std::shared_ptr<model::FluentImpl> n = mf.make_fluent("n", mf.make_integer_type(), {}, {});
  Node* p_a = ef.make_fluent_reference(p, {ref(a)});
  Node* n_ref = ef.make_fluent_reference(n, {});

  // The one happening of an action whose statements are `statements`.
  Happening happening_of(const std::string& name, const std::vector<Node*>& statements) {
    auto action = mf.make_action(name, {}, false, {}, {}, {});
    HappeningCollector collector(env);
    collector.add_action(action, statements);
    EXPECT_EQ(collector.happenings().size(), 1u) << name;
    return collector.happenings().at(0);
  }

  std::size_t contacts(const Happening& x, const Happening& y) {
    return contacts_between(ef, x, y).size();
  }
};

// Effects and conditions at one point make one happening; the contacts of
// two say through which fluents they may interfere.
TEST_F(HappeningsTest, ContactsFollowTheRule) {
  const Happening adds =
      happening_of("adds", {at_end(ef.make_assign(p_a, ef.make_boolean_constant(true)))});
  const Happening adds_too =
      happening_of("adds_too", {at_end(ef.make_assign(p_a, ef.make_boolean_constant(true)))});
  const Happening deletes =
      happening_of("deletes", {at_end(ef.make_assign(p_a, ef.make_boolean_constant(false)))});
  const Happening reads = happening_of("reads", {at_end(p_a)});
  const Happening reads_too = happening_of("reads_too", {at_end(p_a)});
  const Happening sets_n = happening_of("sets_n", {at_end(ef.make_assign(n_ref, number(1)))});
  const Happening reads_n_to_set_p =
      happening_of("reads_n", {at_end(ef.make_assign(p_a, ef.make_gt(n_ref, number(0))))});

  EXPECT_EQ(contacts(adds, reads), 1u);
  EXPECT_EQ(contacts(reads, adds), 1u);
  EXPECT_EQ(contacts(adds, deletes), 1u);
  EXPECT_EQ(contacts(adds, adds_too), 0u);
  EXPECT_EQ(contacts(reads, reads_too), 0u);
  // The value an effect gives is read where it is given.
  EXPECT_EQ(contacts(sets_n, reads_n_to_set_p), 1u);
  const auto on = contacts_between(ef, adds, reads);
  EXPECT_EQ(on.at(0).fluent, p);
  EXPECT_EQ(on.at(0).first_arguments, std::vector<Node*>{ref(a)});
  EXPECT_EQ(on.at(0).second_arguments, std::vector<Node*>{ref(a)});
}

// What a statement touches: an assignment changes its target (an atom set
// true or false is added or removed) and reads its value, an increase also
// reads its target, a conjunction lists its parts, and a condition or a
// duration constraint reads its fluents.
TEST_F(HappeningsTest, AccessesOfStatements) {
  model::ExpressionFreeVars free_vars(env);
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
  Node* n_plus_one = ef.make_plus(n_ref, number(1));
  struct Case {
    Node* statement;
    std::vector<FluentAccess> accesses;
  };
  const std::vector<Case> cases = {
      {ef.make_assign(p_a, yes), {{p_a, Access::add}}},
      {ef.make_assign(p_a, no), {{p_a, Access::remove}}},
      {ef.make_assign(n_ref, n_plus_one), {{n_ref, Access::assign}, {n_ref, Access::read}}},
      {ef.make_increase(n_ref, number(1)), {{n_ref, Access::read}, {n_ref, Access::assign}}},
      {ef.make_and(std::vector<Node*>{ef.make_assign(p_a, yes), ef.make_gt(n_ref, number(0))}),
       {{p_a, Access::add}, {n_ref, Access::read}}},
      {ef.make_equals(ef.make_duration_anchor(), n_ref), {{n_ref, Access::read}}},
  };
  for (const Case& c : cases) {
    std::vector<FluentAccess> listed;
    list_accesses(ef, free_vars, c.statement, listed);
    EXPECT_EQ(listed, c.accesses) << print_expression(c.statement);
  }
}

// Over-all conditions are no happening; a timed effect of the problem at its
// start is its initial state.
TEST_F(HappeningsTest, OverAllConditionsAndInitialValuesAreNoHappenings) {
  auto action = mf.make_action("runs", {}, false, {}, {}, {});
  HappeningCollector collector(env);
  Node* whole = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
  collector.add_action(action, {ef.make_temporal_expression(whole, p_a)});
  collector.add_timed_effects({at_start(ef.make_assign(p_a, ef.make_boolean_constant(true))),
                               ef.make_temporal_expression(ef.make_point_interval(number(0)),
                                                           ef.make_assign(n_ref, number(2))),
                               ef.make_temporal_expression(ef.make_point_interval(number(3)),
                                                           ef.make_assign(n_ref, number(4)))});
  ASSERT_EQ(collector.happenings().size(), 1u);
  EXPECT_EQ(collector.happenings()[0].action, nullptr);
  EXPECT_EQ(collector.happenings()[0].accesses.size(), 1u);
}

// Statements at one time of one owner make one happening, however far apart
// they come, each access listed once; happenings keep the order in which
// their times were first seen, and two actions at one time stay apart.
TEST_F(HappeningsTest, OneHappeningPerOwnerAndTimeInTheOrderFirstSeen) {
  auto at = [&](int time, Node* fluent, bool value) {
    return ef.make_temporal_expression(ef.make_point_interval(number(time)),
                                       ef.make_assign(fluent, ef.make_boolean_constant(value)));
  };
  std::shared_ptr<model::InstanceImpl> b = mf.make_instance("b", type);
  Node* p_b = ef.make_fluent_reference(p, {ref(b)});
  HappeningCollector collector(env);
  collector.add_timed_effects(
      {at(5, p_a, true), at(2, p_b, true), at(5, p_b, false), at(5, p_a, true), at(2, p_b, true)});
  auto first = mf.make_action("first", {}, false, {}, {}, {});
  auto second = mf.make_action("second", {}, false, {}, {}, {});
  collector.add_action(first, {at_end(p_a), at_end(p_b)});
  collector.add_action(second, {at_end(p_a)});
  collector.add_action(first, {at_end(p_a)});

  const std::vector<Happening>& found = collector.happenings();
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].time, number(5));
  EXPECT_EQ(found[0].accesses,
            (std::vector<FluentAccess>{{p_a, Access::add}, {p_b, Access::remove}}));
  EXPECT_EQ(found[1].time, number(2));
  EXPECT_EQ(found[1].accesses, (std::vector<FluentAccess>{{p_b, Access::add}}));
  EXPECT_EQ(found[2].action, first);
  EXPECT_EQ(found[2].accesses,
            (std::vector<FluentAccess>{{p_a, Access::read}, {p_b, Access::read}}));
  EXPECT_EQ(found[3].action, second);
  EXPECT_EQ(found[3].accesses, (std::vector<FluentAccess>{{p_a, Access::read}}));
}

}  // namespace
}  // namespace dravo::testing

// PDDL 2.1's separation on the ground happenings of a plan: pairwise, by
// ground fluent, with a step's own start and end compared only at one instant.

#include "compilers/happening_interference.hpp"

#include <optional>
#include <string>
#include <vector>

#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

// Fixture that builds single happenings from short names, each the happening of one action whose
// only statement sits at its end, so the tests can place them on a timeline.
class HappeningInterferenceTest : public CompilerTest {
 protected:
  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", type);
  std::shared_ptr<model::InstanceImpl> b = mf.make_instance("b", type);
  std::shared_ptr<model::FluentImpl> p =
      mf.make_fluent("p", mf.make_boolean_type(), {}, {parameter("x", type)});
  std::shared_ptr<model::FluentImpl> n = mf.make_fluent("n", mf.make_integer_type(), {}, {});
  // p(a) and p(b) share the fluent p and differ only in argument, so comparing by ground fluent
  // tells them apart.
  Node* p_a = ef.make_fluent_reference(p, {ref(a)});
  Node* p_b = ef.make_fluent_reference(p, {ref(b)});
  Node* n_ref = ef.make_fluent_reference(n, {});

  // The one happening of an action whose statements are `statements`.
  Happening happening_of(const std::vector<Node*>& statements) {
    auto action = mf.make_action("act", {}, false, {}, {}, {});
    HappeningCollector collector(env);
    collector.add_action(action, statements);
    // An action with one end statement yields one happening; at throws if none was collected.
    return collector.happenings().at(0);
  }
  // Assigning true is an add of the boolean fluent, and assigning false is a delete.
  Node* assign(Node* fluent, bool value) {
    return at_end(ef.make_assign(fluent, ef.make_boolean_constant(value)));
  }

  // What a happening does, by a short name.
  Happening named(const std::string& name) {
    if (name == "adds p(a)") return happening_of({assign(p_a, true)});
    if (name == "deletes p(a)") return happening_of({assign(p_a, false)});
    if (name == "reads p(a)") return happening_of({at_end(p_a)});
    if (name == "adds p(b)") return happening_of({assign(p_b, true)});
    if (name == "sets n") return happening_of({at_end(ef.make_assign(n_ref, number(1)))});
    if (name == "reads n") return happening_of({at_end(ef.make_gt(n_ref, number(0)))});
    // An unknown name fails the test and returns an empty happening instead of stopping the test.
    ADD_FAILURE() << "no happening " << name;
    return {};
  }
};

struct Placed {
  // Divided by 1000 below, so 9 means 0.009.
  long thousandths;  // the time
  // Index of the plan step; 0 marks a timed literal, and two entries with one step number are that
  // step's start and end.
  std::size_t step;
  const char* does;
};

struct Case {
  const char* what;
  std::vector<Placed> plan;
  std::optional<std::pair<std::size_t, std::size_t>> interference;  // earlier, later
};

TEST_F(HappeningInterferenceTest, PairsCloserThanTheSeparationMustNotInterfere) {
  // Times are in thousandths against a separation of 10 thousandths: entries 9 apart interfere and
  // entries 10 apart do not. In the chain at 1000, 1005 and 1010, the add and the read of p(a) are
  // 10 apart, and the middle entry touches only p(b), so nothing links them.
  const std::vector<Case> cases = {
      {"an add and a read at one instant", {{0, 1, "adds p(a)"}, {0, 2, "reads p(a)"}}, {{0, 1}}},
      {"closer than the separation", {{0, 1, "adds p(a)"}, {9, 2, "reads p(a)"}}, {{0, 1}}},
      {"the separation apart", {{0, 1, "adds p(a)"}, {10, 2, "reads p(a)"}}, std::nullopt},
      {"a chain of close happenings joins nothing",
       {{1000, 1, "adds p(a)"}, {1005, 2, "adds p(b)"}, {1010, 3, "reads p(a)"}},
       std::nullopt},
      {"an add and a delete", {{0, 1, "adds p(a)"}, {0, 2, "deletes p(a)"}}, {{0, 1}}},
      {"two adds agree", {{0, 1, "adds p(a)"}, {0, 2, "adds p(a)"}}, std::nullopt},
      {"two deletes agree", {{0, 1, "deletes p(a)"}, {0, 2, "deletes p(a)"}}, std::nullopt},
      {"two assignments of a number", {{0, 1, "sets n"}, {5, 2, "sets n"}}, {{0, 1}}},
      {"a number set and read", {{0, 1, "reads n"}, {5, 2, "sets n"}}, {{0, 1}}},
      {"other arguments", {{0, 1, "adds p(b)"}, {0, 2, "reads p(a)"}}, std::nullopt},
      {"a timed literal and a step", {{0, 0, "adds p(a)"}, {0, 1, "reads p(a)"}}, {{0, 1}}},
      {"two timed literals", {{0, 0, "adds p(a)"}, {0, 0, "deletes p(a)"}}, std::nullopt},
      {"a step's start and end of duration 0",
       {{0, 1, "deletes p(a)"}, {0, 1, "reads p(a)"}},
       {{0, 1}}},
      {"a step's start and end apart",
       {{0, 1, "deletes p(a)"}, {5, 1, "reads p(a)"}},
       std::nullopt},
      {"the earliest partner of the first to interfere",
       {{0, 1, "adds p(a)"},
        {2, 2, "adds p(a)"},
        {4, 3, "sets n"},
        {6, 4, "reads p(a)"},
        {8, 5, "sets n"}},
       {{0, 3}}},
      {"a step's own start is passed over for another step",
       {{0, 1, "deletes p(a)"}, {2, 2, "deletes p(a)"}, {5, 1, "reads p(a)"}},
       {{1, 2}}},
  };
  const rational separation(integer(1), integer(100));
  for (const Case& c : cases) {
    std::vector<PlacedHappening> placed;
    for (const Placed& at : c.plan)
      placed.push_back({rational(integer(at.thousandths), integer(1000)), at.step, named(at.does)});
    // With several interfering pairs, the lowest earlier index wins, then its earliest partner. In
    // the five-entry case, entries 2 and 4 both set n only 4 apart, yet 0 and 3 are reported,
    // because 0 adds p(a) and 3 reads it 6 apart.
    const auto found = first_interference(placed, separation);
    // In the last case, entries 0 and 2 are one step's start and end at different times, so that
    // pair is skipped, and step 2's delete at 2 pairs with the read at 5.
    ASSERT_EQ(found.has_value(), c.interference.has_value()) << c.what;
    if (!found) continue;
    EXPECT_EQ(found->earlier, c.interference->first) << c.what;
    EXPECT_EQ(found->later, c.interference->second) << c.what;
  }
}

// The fluent named is the ground reference the two touch.
TEST_F(HappeningInterferenceTest, NamesTheGroundFluent) {
  std::vector<PlacedHappening> placed = {{rational(0), 1, named("adds p(b)")},
                                         {rational(0), 2, named("reads n")},
                                         {rational(0), 3, named("adds p(a)")},
                                         {rational(0), 4, named("reads p(a)")}};
  // Separation 1 puts all four at one instant. Entries 0 and 1 touch p(b) and n, which no other
  // entry touches, so the first pair is 2 and 3, and the fluent reported is the ground reference
  // p(a).
  const auto found = first_interference(placed, rational(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->earlier, 2u);
  EXPECT_EQ(found->fluent, p_a);
}

}  // namespace
}  // namespace dravo::testing

// The classical view of a ground action: its precondition forms, effects by
// reference, refusals and relaxed add list.

#include "classical_test_support.hpp"

#include "compilers/finite_domains.hpp"
#include "expressions/to_dnf.hpp"
#include "expressions/to_nnf.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::testing {
namespace {

// Fixture that turns a statement list into one action named act with no parameters and views it
// against the fixture's task. The ClassicalAction constructor is where every refusal checked below
// is raised.
class ClassicalActionTest : public ClassicalTest {
 protected:
  ClassicalAction view(const std::vector<Node*>& statements) {
    return ClassicalAction(task(), mf.make_action("act", {}, false, {}, statements, {}));
  }
  // Builds the view only for its error, because construction alone throws the refusals.
  std::string refusal(const std::vector<Node*>& statements) {
    return error_text([&] { view(statements); });
  }
  // Places e at a single time point, for effects at times other than the start or end anchors.
  Node* at(Node* time, Node* e) {
    return ef.make_temporal_expression(ef.make_point_interval(time), e);
  }
};

TEST_F(ClassicalActionTest, PreconditionFormsFollowTheConditionList) {
  Node* p = boolean_fluent("p");
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* c = boolean_fluent("c");

  // With only an effect, the condition is yes() and all three condition lists are empty.
  auto none = view({set_true(p)});
  EXPECT_EQ(none.condition(), yes());
  EXPECT_TRUE(none.conditions().empty());
  EXPECT_TRUE(none.predicates_conditions().empty());
  EXPECT_TRUE(none.dnf_condition().empty());

  // A single condition is returned as it stands, not wrapped in an and.
  auto one = view({at_start(a)});
  EXPECT_EQ(one.condition(), a);

  // The same condition at two times counts twice but gives one conjunction.
  auto twice = view({at_start(p), at_end(p)});
  EXPECT_EQ(twice.conditions(), (std::vector<Node*>{p, p}));
  EXPECT_EQ(twice.predicates_conditions(), (std::vector<Node*>{p, p}));
  EXPECT_EQ(twice.condition(), ef.make_and(std::vector<Node*>{p, p}));
  ASSERT_EQ(twice.dnf_condition().size(), 1u);
  // Each DNF conjunct is a set, so the two copies of p become one literal.
  EXPECT_EQ(twice.dnf_condition()[0], (std::unordered_set<Node*>{p}));

  // Atoms breadth first; a negation is not opened.
  Node* not_c = ef.make_not(c);
  auto nested = view({ef.make_or(a, ef.make_and(b, not_c))});
  // First a, then the and's children b and ¬c. The not node stays whole as one literal.
  EXPECT_EQ(nested.predicates_conditions(), (std::vector<Node*>{a, b, not_c}));
  // a ∨ (b ∧ ¬c) yields two conjuncts: {a} and {b, ¬c}.
  EXPECT_EQ(nested.dnf_condition().size(), 2u);
}

// The DNF is the one the normal-form walkers give, and its conjuncts list
// their literals in the same order (the order atoms are numbered in):
// conjunctions long enough to grow their sets, nested ones, repeated and
// negated literals, and shapes that are not plain conjunctions.
TEST_F(ClassicalActionTest, DnfListsLiteralsAsTheNormalFormWalkersDo) {
  // Every third literal is negated (p0, p3, …, p39), so conjunctions mix plain and negated atoms.
  std::vector<Node*> literals;
  for (int i = 0; i < 40; ++i) {
    Node* reference = boolean_fluent(std::string("p").append(std::to_string(i)));
    literals.push_back(i % 3 == 0 ? ef.make_not(reference) : reference);
  }
  auto slice = [&](std::size_t from, std::size_t to) {
    return std::vector<Node*>(literals.begin() + from, literals.begin() + to);
  };
  Node* long_and = ef.make_and(slice(0, 40));
  Node* short_and = ef.make_and(slice(5, 9));
  // literals[3] appears twice, with other literals in between, so a duplicate must be merged
  // without changing the order of the rest.
  Node* repeated = ef.make_and({literals[3], literals[7], literals[3], literals[12]});
  // The cases include overlapping slices 10–30 and 20–40, an or whose DNF splits, and a negated
  // and that the NNF step must push inward.
  const std::vector<std::vector<Node*>> cases = {
      {at_start(literals[0])},
      {at_start(literals[0]), at_end(literals[1])},
      {at_start(long_and)},
      {at_start(short_and), at_end(long_and), at_start(literals[39])},
      {at_start(repeated), at_end(short_and), at_end(repeated)},
      {at_start(ef.make_and(slice(10, 30))), at_end(ef.make_and(slice(20, 40)))},
      {at_start(ef.make_or(literals[0], short_and)), at_end(long_and)},
      {at_start(ef.make_not(ef.make_and(literals[1], literals[2]))), at_end(short_and)},
  };
  // Copies each conjunct in its own iteration order, so the comparison checks order and not just
  // membership.
  auto in_order = [](const DnfCondition& dnf) {
    std::vector<std::vector<Node*>> listed;
    for (const auto& conjunct : dnf) listed.emplace_back(conjunct.begin(), conjunct.end());
    return listed;
  };
  for (const auto& statements : cases) {
    auto action = view(statements);
    // The reference DNF applies NNF first and then DNF to the action's combined condition.
    const auto walked = model::ToDNF(env)(model::ToNNF(env)(action.condition()));
    EXPECT_EQ(in_order(action.dnf_condition()), in_order(walked));
  }
}

TEST_F(ClassicalActionTest, TheEndEffectWinsOverTheStartEffect) {
  auto bounded = mf.make_integer_type(integer(0), integer(5));
  Node* f = fluent("f", bounded);
  Node* g = fluent("g", bounded);
  // f's start effect is created first, g's end effect first: both statement orders.
  Node* f_start = at_start(assign(f, number(1)));
  Node* g_end = at_end(assign(g, number(2)));
  Node* f_end = at_end(assign(f, number(2)));
  Node* g_start = at_start(assign(g, number(1)));
  // Each fluent has both a start and an end effect, in opposite statement orders. Only the end
  // effect is kept, with value 2 at the end anchor.
  auto act = view({f_start, g_end, f_end, g_start});
  ASSERT_EQ(act.effects().size(), 2u);
  EXPECT_EQ(act.effects().at(f)->value, number(2));
  EXPECT_EQ(act.effects().at(g)->value, number(2));
  EXPECT_EQ(act.effects().at(f)->time, ef.make_end_anchor());

  // One effect at an inner point is kept with its time.
  Node* inner = ef.make_plus(ef.make_start_anchor(), number(1));
  auto shifted = view({at(inner, assign(f, number(1)))});
  // The time stored is the inner expression node itself, start plus 1.
  EXPECT_EQ(shifted.effects().at(f)->time, inner);
}

// A condition checked after the start effects is also a precondition on
// the values those effects give; one they make false keeps the action from
// ever applying, one they make true adds nothing.
TEST_F(ClassicalActionTest, LaterConditionsReadTheStartEffects) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* y = boolean_fluent("y");
  auto bounded = mf.make_integer_type(integer(0), integer(9));
  Node* n = fluent("n", bounded);
  Node* over_all = ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor());
  Node* not_p = ef.make_not(p);
  Node* n_ge_5 = ef.make_ge(n, number(5));
  struct Case {
    const char* what;
    std::vector<Node*> statements;
    std::vector<Node*> conditions;
  };
  // When a start effect writes a fluent that a later condition reads, a second condition is added
  // with the effect's value put in. ¬p after p := true adds no(). p after p := y adds y. n ≥ 5
  // after n := n+1 adds n+1 ≥ 5. A condition the effect makes true adds nothing. Start conditions,
  // conditions after only end effects, and conditions on other fluents are left unchanged.
  const std::vector<Case> cases = {
      {"end condition broken by the start",
       {at_start(assign(p, yes())), at_end(not_p), at_end(assign(p, yes()))},
       {not_p, no()}},
      {"invariant broken by the start",
       {at_start(assign(p, no())), ef.make_temporal_expression(over_all, p)},
       {p, no()}},
      {"end condition the start makes true", {at_start(assign(p, yes())), at_end(p)}, {p}},
      {"end condition on the value read at the start", {at_start(assign(p, y)), at_end(p)}, {p, y}},
      {"numeric end condition",
       {at_start(assign(n, ef.make_plus(n, number(1)))), at_end(n_ge_5)},
       {n_ge_5, ef.make_ge(ef.make_plus(n, number(1)), number(5))}},
      {"start condition before the start effects",
       {at_start(not_p), at_start(assign(p, yes()))},
       {not_p}},
      {"end condition after an end effect only",
       {at_end(not_p), at_end(assign(p, yes()))},
       {not_p}},
      {"end condition on another fluent", {at_start(assign(p, yes())), at_end(q)}, {q}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view(c.statements).conditions(), c.conditions) << c.what;
  }
}

TEST_F(ClassicalActionTest, RefusesWhatItCannotView) {
  auto bounded = mf.make_integer_type(integer(0), integer(5));
  Node* f = fluent("f", bounded);
  Node* inner = ef.make_plus(ef.make_start_anchor(), number(1));
  Node* late = at_end(assign(f, number(2)));

  // An untimed effect and an at-start effect on f are refused as two effects at the same time,
  // even though their values are equal.
  EXPECT_EQ(refusal({assign(f, number(1)), at_start(assign(f, number(1)))}),
            "InternalError: Found two contradicting effects of the same action at the same "
            "time: in action act");
  Node* early = at(inner, assign(f, number(1)));
  // The message names whichever of the two effect nodes has the larger id, so the expected text is
  // chosen at run time rather than by statement order.
  Node* second = early->id > late->id ? early : late;
  EXPECT_EQ(refusal({early, late}),
            "InternalError: Actions with complex self-interfering effects are not supported: "
            "in action act effect " +
                printed(second));

  // The duration anchor is refused as a value inside a timed effect.
  Node* timed_duration = at_start(assign(f, ef.make_duration_anchor()));
  EXPECT_EQ(refusal({timed_duration}),
            "InternalError: Duration anchor cannot be used in temporal expression: " +
                printed(timed_duration));
  // A constraint on the duration alone is no condition.
  EXPECT_TRUE(view({assign(ef.make_duration_anchor(), number(5))}).conditions().empty());

  // An action with a parameter is refused, because the view needs ground actions.
  auto x = parameter("x", mf.make_boolean_type());
  auto parametric = mf.make_action("param", {}, false, {x}, {ref(x)}, {});
  EXPECT_EQ(error_text([&] { ClassicalAction(task(), parametric); }),
            "InternalError: The ftp-based planner assumes a grounded model");

  // A simulated effect at the end that touches f, together with the normal end effect on f, is
  // refused.
  auto simulated = std::make_shared<model::SimulatedEffectImpl>();
  simulated->timing = ef.make_end_anchor();
  simulated->fluents = {f};
  auto both = mf.make_action("both", {}, false, {}, {late}, {simulated});
  EXPECT_EQ(error_text([&] { ClassicalAction(task(), both); }),
            "InternalError: Actions with multiple normal and simulated effects on the same "
            "fluent are not supported in the didoror algorithm: in action both");
}

TEST_F(ClassicalActionTest, AddedAtomsOfBooleanAndNumericEffects) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  Node* r = boolean_fluent("r");
  Node* g = fluent("g", mf.make_integer_type(integer(0), integer(5)));
  Node* h = fluent("h", mf.make_integer_type(integer(0), integer(3)));

  // set_true(p) adds p. q := r may make q either value, so both q and ¬q are added. r := false
  // adds only ¬r.
  auto booleans = view({set_true(p), at_end(assign(q, r)), at_end(assign(r, no()))});
  EXPECT_EQ(booleans.predicates_added(false),
            (std::unordered_set<Node*>{p, q, ef.make_not(q), ef.make_not(r)}));

  // A numeric effect adds no atoms when the flag is false. With the flag true, each value h may
  // take in 0..3 gives one equality g = v, which is four atoms, not six from g's own range 0..5.
  auto numeric = view({at_end(assign(g, h))});
  EXPECT_TRUE(numeric.predicates_added(false).empty());
  std::unordered_set<Node*> values;
  for (int v = 0; v <= 3; ++v) values.insert(ef.make_equals(g, number(v)));
  EXPECT_EQ(numeric.predicates_added(true), values);
  // Once filled, the cache answers whatever the flag.
  EXPECT_EQ(numeric.predicates_added(false), values);
}

TEST_F(ClassicalActionTest, AddedAtomsCoverEveryObjectAnArgumentMayName) {
  auto t = mf.make_user_type("t");
  auto other = mf.make_user_type("other");
  types = {t, other};
  auto o1 = mf.make_instance("o1", t), o2 = mf.make_instance("o2", t);
  objects = {o1, o2, mf.make_instance("o3", other)};
  auto flag = mf.make_fluent("flag", mf.make_boolean_type(), {}, {parameter("x", t)});
  fluents.push_back(flag);
  Node* h = fluent("h", t);

  // h has type t, so flag(h) may name o1 or o2. o3, of type other, is left out.
  auto act = view({set_true(ef.make_fluent_reference(flag, {h}))});
  EXPECT_EQ(act.predicates_added(false),
            (std::unordered_set<Node*>{ef.make_fluent_reference(flag, {ref(o1)}),
                                       ef.make_fluent_reference(flag, {ref(o2)})}));
}

TEST_F(ClassicalActionTest, DomainSizesByType) {
  auto t = mf.make_user_type("t");
  auto u = mf.make_user_type("u");
  model::InstancesByName instances{{"o", mf.make_instance("o", u)}};
  // Boolean gives 2. Integer [3,7] gives 7-3+1 = 5. Rational [1,1] gives 1. Type t, with no
  // instance in the map, gives 0. A set type is refused.
  EXPECT_EQ(model::domain_size(instances, mf.make_boolean_type()), 2u);
  EXPECT_EQ(model::domain_size(instances, mf.make_integer_type(integer(3), integer(7))), 5u);
  EXPECT_EQ(model::domain_size(instances, mf.make_rational_type(rational(1), rational(1))), 1u);
  EXPECT_EQ(model::domain_size(instances, t), 0u);
  EXPECT_EQ(error_text([&] { model::domain_size(instances, mf.make_set_type(t)); }),
            "InternalError: Found an undefined finite-domain type");
}

}  // namespace
}  // namespace dravo::testing

// Splitting actions into duration variants so that no durative condition lies
// over an empty interval, and mapping plans between the two problems.

#include "compilers/empty_conditions_compiler.hpp"

#include <algorithm>

#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::EmptyConditionsCompiler;

// Checks EmptyConditionsCompiler, which splits an action whose durative conditions are empty for
// some durations into variants over duration ranges. In each range, every condition a variant
// carries is non-empty. Thresholds come from the conditions' constant offsets: [start + 2, end -
// 3] is non-empty from d = 5 on. A closed interval holds at the threshold itself, and a half-open
// or open one only above it. Each variant swaps the original duration constraints for its own
// range, and variants_of pairs it with the selection test that picks it for a duration. Plans map
// forward by duration and back to the original action.
class EmptyConditionsTest : public CompilerTest {
 protected:
  // The compiler builds its range bounds as rational constants even where the input constraints
  // use integer number constants, so expectations use rat.
  Node* rat(long value) { return ef.make_rational_constant(rational(value)); }
  Node* start_plus(long c) { return ef.make_plus(start, number(c)); }
  Node* end_minus(long c) { return ef.make_minus(end, number(c)); }
  Node* closed(Node* lo, Node* hi, Node* body) {
    return ef.make_temporal_expression(ef.make_closed_interval(lo, hi), body);
  }
  Node* left_open(Node* lo, Node* hi, Node* body) {
    return ef.make_temporal_expression(ef.make_left_open_interval(lo, hi), body);
  }
  Node* open(Node* lo, Node* hi, Node* body) {
    return ef.make_temporal_expression(ef.make_open_interval(lo, hi), body);
  }
  ActionPtr action(const std::string& name, const std::vector<Node*>& body) {
    return mf.make_action(name, {}, false, {}, body, {});
  }
  // The output problem's actions in creation order and their selections.
  std::vector<std::pair<ActionPtr, Node*>> variants(EmptyConditionsCompiler& compiler,
                                                    const ActionPtr& origin) {
    // variants_of is called only after get_problem, an order every test here keeps.
    compiler.get_problem();
    return compiler.variants_of(origin);
  }
  static bool has(const ActionPtr& a, Node* statement) {
    // Statements are looked up by Node pointer, so this relies on ef returning the same node for
    // an expression built again from equal parts.
    return a->expressions.count(statement) != 0;
  }

  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* d = ef.make_duration_anchor();
  std::shared_ptr<model::FluentImpl> c_fluent = mf.make_fluent("c", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> x_fluent = mf.make_fluent("x", mf.make_boolean_type(), {}, {});
  Node* c = ef.make_fluent_reference(c_fluent, {});
  Node* x = ef.make_fluent_reference(x_fluent, {});
  Node* set_x = at_start(ef.make_assign(x, ef.make_boolean_constant(true)));
  // Durations from 2 to 10 inclusive. After a split no variant keeps this node; each holds only
  // its own range.
  Node* two_to_ten = ef.make_and(ef.make_ge(d, number(2)), ef.make_le(d, number(10)));
};

// The ranges between thresholds and the conditions each variant carries.
TEST_F(EmptyConditionsTest, ThresholdsSplitTheDurationRange) {
  struct Case {
    const char* what;
    std::vector<Node*> body;
    // Per variant: its duration constraint and whether it carries the condition.
    std::vector<std::pair<Node*, bool>> expected;
  };
  // Each condition runs from 5 after start to end, so it is non-empty only once d reaches 5. The
  // interval kind decides whether d = 5 itself counts: closed puts 5 in the upper variant, the
  // others in the lower.
  Node* cond_closed = closed(start_plus(5), end, c);
  Node* cond_half = left_open(start_plus(5), end, c);
  Node* cond_open = open(start_plus(5), end, c);
  std::vector<Case> cases{
      {"closed at 5",
       {cond_closed, two_to_ten},
       {{ef.make_and({ef.make_ge(d, rat(2)), ef.make_lt(d, rat(5))}), false},
        {ef.make_and({ef.make_ge(d, rat(5)), ef.make_le(d, rat(10))}), true}}},
      {"half-open at 5",
       {cond_half, two_to_ten},
       {{ef.make_and({ef.make_ge(d, rat(2)), ef.make_le(d, rat(5))}), false},
        {ef.make_and({ef.make_gt(d, rat(5)), ef.make_le(d, rat(10))}), true}}},
      // Both ends open: empty when they meet, as for a half-open interval.
      {"open at 5",
       {cond_open, two_to_ten},
       {{ef.make_and({ef.make_ge(d, rat(2)), ef.make_le(d, rat(5))}), false},
        {ef.make_and({ef.make_gt(d, rat(5)), ef.make_le(d, rat(10))}), true}}},
  };
  for (const auto& test : cases) {
    auto a = action("a", test.body);
    EmptyConditionsCompiler compiler(problem({a}, {c_fluent}, {}, {}));
    auto made = variants(compiler, a);
    ASSERT_EQ(made.size(), test.expected.size()) << test.what;
    for (std::size_t i = 0; i < made.size(); ++i) {
      const auto& variant = made[i].first;
      // Variants are named after the action with their index appended, a0 and a1 here.
      EXPECT_EQ(variant->name(), std::string("a").append(std::to_string(i))) << test.what;
      EXPECT_TRUE(has(variant, test.expected[i].first)) << test.what << " " << i;
      EXPECT_EQ(has(variant, test.body[0]), test.expected[i].second) << test.what << " " << i;
      EXPECT_FALSE(has(variant, two_to_ten)) << test.what;
    }
  }
}

TEST_F(EmptyConditionsTest, SelectionConditionsAndNamesOfTheNextAction) {
  auto a = action("a", {closed(start_plus(5), end, c), two_to_ten});
  auto b = action("b", {set_x});
  EmptyConditionsCompiler compiler(problem({a, b}, {c_fluent, x_fluent}, {}, {}));
  auto made = variants(compiler, a);
  ASSERT_EQ(made.size(), 2u);
  // D joins the original duration constraints by and. Each selection adds its threshold test to D:
  // d < 5 for the short variant, d >= 5 for the long one.
  Node* D = ef.make_and(std::vector<Node*>{two_to_ten});
  EXPECT_EQ(made[0].second, ef.make_and(D, ef.make_lt(d, rat(5))));
  EXPECT_EQ(made[1].second, ef.make_and(D, ef.make_ge(d, rat(5))));
  auto b_variants = compiler.variants_of(b);
  ASSERT_EQ(b_variants.size(), 1u);
  // b needs no split, yet in this changed problem its single variant carries a new name and the
  // selection true.
  EXPECT_EQ(b_variants[0].first->name(), "b1");
  EXPECT_EQ(b_variants[0].second, ef.make_boolean_constant(true));
  // Two variants of a plus the one of b.
  EXPECT_EQ(compiler.get_problem()->actions.size(), 3u);
}

TEST_F(EmptyConditionsTest, OneClosedAndOneHalfOpenConditionAtOneThreshold) {
  // first, closed [start + 2, end - 3], is non-empty when d >= 5. second, (start + 1, end - 4],
  // needs d > 5. Both give threshold 5, which splits the durations into [0, 5), exactly 5, and
  // above 5.
  Node* first = closed(start_plus(2), end_minus(3), c);
  Node* second = left_open(start_plus(1), end_minus(4), x);
  auto a = action("a", {first, second});
  EmptyConditionsCompiler compiler(problem({a}, {c_fluent, x_fluent}, {}, {}));
  auto made = variants(compiler, a);
  ASSERT_EQ(made.size(), 3u);
  // With no input duration constraint, the lowest range starts at 0.
  EXPECT_TRUE(has(made[0].first, ef.make_and({ef.make_ge(d, rat(0)), ef.make_lt(d, rat(5))})));
  EXPECT_TRUE(has(made[1].first, ef.make_equals(d, rat(5))));
  // The top range has no upper bound, so only its lower test remains.
  EXPECT_TRUE(has(made[2].first, ef.make_and(std::vector<Node*>{ef.make_gt(d, rat(5))})));
  std::vector<std::pair<bool, bool>> carried;
  for (const auto& [variant, selection] : made) {
    carried.emplace_back(has(variant, first), has(variant, second));
  }
  EXPECT_EQ(carried,
            (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {true, true}}));
}

// Only range variants change a problem: the input actions stay themselves.
TEST_F(EmptyConditionsTest, AnActionThatNeedsNoSplitStaysItself) {
  Node* ten = ef.make_assign(d, number(10));
  // A range that equal strict bounds close is no variant: d > 3 and d < 3.
  for (const auto& body : std::vector<std::vector<Node*>>{
           {closed(start, end, c), ten},
           {closed(ef.make_plus(start, number(0)), end, c), ten},  // start + 0 is the start
           {closed(start_plus(3), end, c), ef.make_gt(d, number(3)), ef.make_le(d, number(10))},
           {set_x}}) {
    // No body here has a range below its threshold. Closed [start, end] holds for any d >= 0,
    // start + 0 adds nothing, d > 3 already rules out durations under 3, and set_x has no durative
    // condition.
    auto a = action("a", body);
    auto input = problem({a}, {c_fluent, x_fluent}, {}, {});
    EmptyConditionsCompiler compiler(input);
    auto output = compiler.get_problem();
    ASSERT_EQ(output->actions.size(), 1u);
    // Nothing changed, so the very input action object comes out, not a copy.
    EXPECT_EQ(output->actions.begin()->second, a);
    auto made = compiler.variants_of(a);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, a);
    EXPECT_EQ(made[0].second, ef.make_boolean_constant(true));
  }
}

// In a changed problem an action without thresholds keeps its duration, and
// constraints that are no constant bounds pass when only [start, end] matters.
TEST_F(EmptyConditionsTest, DurationConstraintsThatCannotBeSplitAreKept) {
  auto drive_time = mf.make_fluent("time_to_drive", mf.make_integer_type(), {}, {});
  Node* drive = ef.make_fluent_reference(drive_time, {});
  Node* ten = ef.make_assign(d, number(10));
  Node* driving = ef.make_equals(d, drive);
  // (start, end] is empty only at d = 0, so its threshold is 0. There the non-constant constraint
  // on the driving time is kept as it is.
  Node* over_all = left_open(start, end, c);
  auto a = action("a", {closed(start_plus(5), end, c), two_to_ten});
  auto fixed = action("fixed", {set_x, ten});
  auto go = action("go", {over_all, driving});
  EmptyConditionsCompiler compiler(
      problem({a, fixed, go}, {c_fluent, x_fluent, drive_time}, {}, {}));
  compiler.get_problem();
  for (const auto& [origin, statement] : {std::pair{fixed, ten}, std::pair{go, driving}}) {
    auto made = compiler.variants_of(origin);
    ASSERT_EQ(made.size(), 1u) << origin->name();
    // a was split, so the problem changed and even unsplit actions come out as new objects
    // carrying their own statements.
    EXPECT_NE(made[0].first, origin);
    EXPECT_TRUE(has(made[0].first, statement)) << origin->name();
    EXPECT_EQ(made[0].second, ef.make_boolean_constant(true));
  }
  EXPECT_TRUE(has(compiler.variants_of(go)[0].first, over_all));

  // Above threshold 0 the range tests need constant bounds.
  auto late = action("late", {closed(start_plus(1), end, c), driving});
  // Threshold 1 needs range tests on the duration, and d == time_to_drive gives no constant bound,
  // so the error quotes that constraint.
  EmptyConditionsCompiler failing(problem({late}, {c_fluent, drive_time}, {}, {}));
  EXPECT_EQ(error_text([&] { failing.get_problem(); }),
            "InternalError: (duration == time_to_drive)");
}

TEST_F(EmptyConditionsTest, ConditionsEmptyWhateverTheDurationAreDropped) {
  // Both ends sit on the same anchor, so the length is fixed whatever d is. Backwards intervals
  // and half-open points never hold, while closed points do.
  Node* backwards = closed(start_plus(5), start_plus(3), c);
  Node* point_open = left_open(start_plus(3), start_plus(3), c);
  Node* point = closed(start_plus(3), start_plus(3), x);
  Node* end_point = closed(end_minus(2), end_minus(2), x);
  Node* end_backwards = closed(end_minus(2), end_minus(5), c);
  auto a = action("a", {backwards, point_open, point, end_point, end_backwards});
  EmptyConditionsCompiler compiler(problem({a}, {c_fluent, x_fluent}, {}, {}));
  auto made = variants(compiler, a);
  ASSERT_EQ(made.size(), 1u);
  // Dropping conditions counts as a change, so the one variant is a new action named a0 rather
  // than a itself.
  EXPECT_EQ(made[0].first->name(), "a0");  // the problem changed
  EXPECT_EQ(made[0].first->expressions, (model::StatementSet{point, end_point}));
}

TEST_F(EmptyConditionsTest, RefusedInputs) {
  std::string form =
      "InternalError: Durative conditions must have the form: [start + c1, start + c2], "
      "[start + c1, end - c2] or [end - c1, end - c2] with c1>=0 and c2>=0";
  // Refused in turn: end plus an offset, an interval from end back to start, start minus an
  // offset, a negative offset, and a disjunction over the duration.
  std::vector<std::pair<std::vector<Node*>, std::string>> cases{
      {{closed(start, ef.make_plus(end, number(1)), c)}, form},
      {{closed(end, start, c)}, form},
      {{closed(ef.make_minus(start, number(1)), end, c)}, form},
      {{closed(start_plus(-1), end, c)}, form},
      {{ef.make_or(ef.make_equals(d, number(3)), ef.make_equals(d, number(5)))},
       "InternalError: Duration disjunctions not supported!"},
  };
  for (const auto& [body, message] : cases) {
    EmptyConditionsCompiler compiler(problem({action("a", body)}, {c_fluent}, {}, {}));
    EXPECT_EQ(error_text([&] { compiler.get_problem(); }), message);
  }
  auto costs = [] { return std::make_shared<model::MinimizeActionCost>(); };
  // Two action-cost metrics are refused even when the problem has no actions.
  EmptyConditionsCompiler two_costs(problem({}, {c_fluent}, {}, {}, {costs(), costs()}));
  EXPECT_EQ(error_text([&] { two_costs.get_problem(); }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metric");
}

TEST_F(EmptyConditionsTest, VariantsTakeTheirActionsCostOverTheirOwnParameters) {
  auto n = parameter("n", mf.make_integer_type(integer(0), integer(5)));
  auto a = mf.make_action("a", {}, false, {n}, {closed(start_plus(5), end, c), two_to_ten}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  // The cost of a is its own parameter n.
  costs->add_cost(a, ref(n));
  EmptyConditionsCompiler compiler(problem({a}, {c_fluent}, {}, {}, {costs}));
  auto output = compiler.get_problem();
  ASSERT_EQ(output->metrics.size(), 1u);
  auto new_costs = std::static_pointer_cast<model::MinimizeActionCost>(output->metrics[0]);
  for (const auto& [variant, selection] : compiler.variants_of(a)) {
    ASSERT_EQ(variant->parameters().size(), 1u);
    // Each variant gets its own copy of the parameter, and its cost is rewritten to refer to that
    // copy instead of n.
    EXPECT_NE(variant->parameters()[0], n);
    EXPECT_EQ(new_costs->costs.at(variant), ref(variant->parameters()[0]));
  }
}

TEST_F(EmptyConditionsTest, NormalisedDurationConstraints) {
  using B = Bound<rational>;
  struct Case {
    B lower, upper;
    Node* expected;
  };
  // A Bound pairs a value with strictness (true means strict). Equal non-strict bounds give an
  // equality, and strict ones give > or <. An upper value of -1 gives only the lower test. Equal
  // strict bounds stay as the empty conjunction d > 4 and d < 4.
  std::vector<Case> cases{
      {{rational(3), false}, {rational(3), false}, ef.make_equals(d, rat(3))},
      {{rational(2), true},
       {rational(5), false},
       ef.make_and({ef.make_gt(d, rat(2)), ef.make_le(d, rat(5))})},
      {{rational(2), false},
       {rational(-1), false},
       ef.make_and(std::vector<Node*>{ef.make_ge(d, rat(2))})},
      {{rational(0), false}, {rational(0), false}, ef.make_equals(d, rat(0))},
      {{rational(4), true},
       {rational(4), true},
       ef.make_and({ef.make_gt(d, rat(4)), ef.make_lt(d, rat(4))})},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(model::update_duration_expression(ef, test.lower, test.upper), test.expected)
        << printed(test.expected);
  }
}

class EmptyConditionsMappingTest : public EmptyConditionsTest {
 protected:
  EmptyConditionsMappingTest() {
    // a splits at threshold 5 into made[0] for 2 <= d < 5 and made[1] for 5 <= d <= 10.
    a = action("a", {closed(start_plus(5), end, c), two_to_ten});
    compiler = std::make_unique<EmptyConditionsCompiler>(problem({a}, {c_fluent}, {}, {}));
    made = variants(*compiler, a);
  }
  std::shared_ptr<TimeTriggeredStep> step(long start_time, const ActionPtr& action, long duration) {
    return std::make_shared<TimeTriggeredStep>(rational(start_time), action, std::vector<Node*>{},
                                               rational(duration), nullptr, nullptr);
  }
  static std::vector<std::pair<rational, ActionPtr>> schedule(const TimeTriggeredPlan& plan) {
    std::vector<std::pair<rational, ActionPtr>> out;
    for (const auto& [start_time, steps] : plan.get_steps()) {
      for (const auto& s : steps) out.emplace_back(start_time, s->action);
    }
    return out;
  }

  ActionPtr a;
  std::unique_ptr<EmptyConditionsCompiler> compiler;
  std::vector<std::pair<ActionPtr, Node*>> made;
};

TEST_F(EmptyConditionsMappingTest, ForwardChoosesTheVariantOfEachDuration) {
  ASSERT_EQ(made.size(), 2u);
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(step(0, a, 3));
  plan->add_step(step(1, a, 5));
  plan->add_step(step(2, a, 7));
  plan->add_step(step(3, a, 12));  // no variant admits 12
  // Each step goes to the variant whose range holds its duration: 3 to made[0], and 5 and 7 to
  // made[1]. The step of 12 is dropped.
  auto forward = compiler->map_forward(plan);
  using Entry = std::pair<rational, ActionPtr>;
  EXPECT_EQ(schedule(*forward), (std::vector<Entry>{{rational(0), made[0].first},
                                                    {rational(1), made[1].first},
                                                    {rational(2), made[1].first}}));
  // Mapping the action alone yields one instance per variant, with element 3 holding that
  // variant's selection condition.
  auto instances = compiler->map_forward(nullptr, a, {});
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(std::get<3>(instances[1]), made[1].second);
}

TEST_F(EmptyConditionsMappingTest, BackReplacesVariantsAndHandlesUnknownActions) {
  auto stranger = action("stranger", {set_x});
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(step(0, made[0].first, 3));
  plan->add_step(step(2, stranger, 1));  // left out of a time-triggered plan
  plan->add_step(step(4, made[1].first, 6));
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(compiler->map_back(plan));
  ASSERT_TRUE(back);
  using Entry = std::pair<rational, ActionPtr>;
  EXPECT_EQ(schedule(*back), (std::vector<Entry>{{rational(0), a}, {rational(4), a}}));
  // A step's duration survives the mapping back.
  EXPECT_EQ(back->get_steps().at(rational(4))[0]->duration, rational(6));

  auto pot = std::make_shared<POTPlan>(env);
  auto first = pot->add_step(rational(0), made[0].first, {}, rational(3), nullptr, nullptr);
  auto second = pot->add_step(rational(0), made[1].first, {}, rational(6), nullptr, nullptr);
  // This precedence must reappear between the steps that replace the two variants.
  pot->add_precedence(first, second);
  auto pot_back = std::dynamic_pointer_cast<POTPlan>(compiler->map_back(pot));
  ASSERT_TRUE(pot_back);
  ASSERT_EQ(pot_back->get_steps().size(), 2u);
  for (const auto& s : pot_back->get_steps()) {
    EXPECT_EQ(s->action, a);
    // Only the step of duration 6, the former second, keeps a predecessor.
    EXPECT_EQ(pot_back->get_predecessors(s).size(), s->duration == rational(6) ? 1u : 0u);
  }
  // Unlike a time-triggered plan, a partial-order plan with an unknown action is refused.
  pot->add_step(rational(0), stranger, {}, rational(1), nullptr, nullptr);
  EXPECT_EQ(error_text([&] { compiler->map_back(pot); }),
            "InternalError: Found an action that is unknown to the transformer!");
  EXPECT_EQ(error_text([&] { compiler->map_back(nullptr, stranger, {}); }),
            "InternalError: Found an action that is unknown to the transformer!");
  // A single variant maps back to its origin, element 1 of the result.
  EXPECT_EQ(std::get<1>(compiler->map_back(nullptr, made[1].first, {})), a);
}

}  // namespace
}  // namespace dravo::testing

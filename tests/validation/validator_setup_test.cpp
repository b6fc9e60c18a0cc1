// The validator's compilation of the problem, its refusals, the tolerant
// simplifier, the order of events and simulated effects.

#include <string>
#include <vector>

#include "compilers/dur_simplifier.hpp"
#include "compilers/event.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/simulated_effect.hpp"
#include "parsers/problem_files.hpp"
#include "plans/search_state.hpp"
#include "validation/validation_test_support.hpp"

namespace dravo::testing {
namespace {

// Adds nothing to ValidationTest: each test gets its own env and the anml, plan and validate
// helpers built on it.
class ValidatorSetup : public ValidationTest {};

// The plan names the caller's object action; the validator carries it onto
// the flattened problem. r1.at(l2) has no initial value until move sets it.
TEST_F(ValidatorSetup, StructuredProblemIsFlattenedAndPlansCarriedOver) {
  const Problem problem =
      parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/compilers/robots.anml");
  const TTValidator validator(env, problem);
  // Exactly one transformer runs here, and the validator works on its own rewritten problem, so
  // its problem pointer differs from the caller's.
  ASSERT_EQ(validator.transformers.size(), 1u);
  EXPECT_NE(validator.problem, problem);
  // Both plans are parsed against the caller's problem, not validator.problem; report starts at
  // 3.01, just after move ends at 0 + 3.
  EXPECT_TRUE(
      validator.check_validity(plan(problem, "0: r1.move(l1, l2) [3]\n3.01: report(r1, l2) [1]")));
  const ValidationResult wrong_place =
      validator.validate(plan(problem, "0: r1.move(l1, l2) [3]\n3.01: report(r1, l1) [1]"));
  EXPECT_FALSE(wrong_place.valid);
  // rfind from position 0 tests only that the violation starts with "Condition ", leaving the rest
  // of its wording free.
  EXPECT_EQ(wrong_place.violation.rfind("Condition ", 0), 0u) << wrong_place.violation;
}

// Quantifiers are expanded over the objects; the plan is carried onto the
// expanded actions.
TEST_F(ValidatorSetup, QuantifiersAreExpanded) {
  const Problem problem = anml(R"(
type item;
instance item i1, i2;
fluent boolean done(item x);
[start] forall(item x) { done(x) := false; };
action finish() { duration := 1; [end] forall(item x) { done(x) := true; }; };
action check(item y) { duration := 1; [start] forall(item x) { done(x); }; };
[end] forall(item x) { done(x); };
)");
  const TTValidator validator(env, problem);
  ASSERT_FALSE(validator.transformers.empty());
  // finish makes every done true at 1, so check(i1) at 2 sees them all.
  EXPECT_TRUE(validator.check_validity(plan(problem, "0: finish() [1]\n2: check(i1) [1]")));
  // At 1, check's start condition sees the state before finish's assignments of that same time, so
  // done is still false.
  EXPECT_FALSE(validator.check_validity(plan(problem, "0: finish() [1]\n1: check(i2) [1]")));
  // The empty plan never sets done, so the goal fails.
  EXPECT_FALSE(validator.check_validity(plan(problem, "")));
}

// An uncontrollable duration is compiled away: a plan must work however long
// the action lasts within its bounds.
TEST_F(ValidatorSetup, UncertainDurationsAreCompiled) {
  const Problem problem = anml(R"(
fluent boolean g;
fluent boolean h;
[start] g := false;
[start] h := false;
action a() { duration :in [2, 5]; [end] g := true; };
action b() { duration := 1; [start] g; [end] h := true; };
[end] h;
)");
  const TTValidator validator(env, problem);
  ASSERT_FALSE(validator.transformers.empty());
  // b starts at 5.5, after the latest end a may have (0 + 5), so g is true however long a lasts.
  EXPECT_TRUE(validator.check_validity(plan(problem, "0: a() [5]\n5.5: b() [1]")));
  // At 3, a may still be running up to 5, so g is not certain and the plan fails.
  EXPECT_FALSE(validator.check_validity(plan(problem, "0: a() [5]\n3: b() [1]")));
  EXPECT_FALSE(validator.check_validity(plan(problem, "0: a() [5]")));
}

TEST_F(ValidatorSetup, TypesWithOnlyConstantsKeepTheProblemAsItIs) {
  const Problem problem = anml(R"(
type site with { constant integer height; };
instance site s1;
s1.height := 3;
fluent boolean g;
[start] g := true;
)");
  const TTValidator validator(env, problem);
  EXPECT_TRUE(validator.transformers.empty());
  // The problem has no goal, so the empty plan is valid.
  EXPECT_TRUE(validator.check_validity(plan(problem, "")));
}

TEST_F(ValidatorSetup, InputThatCannotBeEvaluatedIsAnError) {
  struct Case {
    const char* problem;
    const char* plan;
    const char* error;
  };
  // Each case throws instead of giving a verdict: h has no value when read, the problem assigns at
  // [end] or with no timing, contains has a duration, or n is increased. The last message is
  // matched only up to its trailing space.
  const std::vector<Case> cases = {
      {"fluent boolean h; action a() { duration := 1; [start] h; };", "0: a() [1]",
       "InvalidParameterError: Unable to simplify to a constant! h -> h"},
      {"fluent boolean g; [start] g := false; [end] g := true;", "",
       "InvalidParameterError: Unsupported timing for expression: [end] (g := true)"},
      {"fluent boolean g; g := false;", "",
       "InvalidParameterError: Unsupported timing for expression: (g := false)"},
      {"fluent boolean q; [start] q := false; [all] contains [5] q;", "",
       "InternalError: Unsupported contains with duration"},
      {"fluent integer n; [start] n := 0; action a() { duration := 1; [start] n :+= 1; };",
       "0: a() [1]", "InvalidParameterError: Unable to simplify to a constant! "},
  };
  for (const Case& c : cases) {
    const Problem problem = anml(c.problem);
    const std::string error =
        error_text([&] { TTValidator(env, problem).check_validity(plan(problem, c.plan)); });
    // The error text is compared as a prefix, so any expression printed after it is not checked.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.problem << "\ngot: " << error;
  }
}

// A step built by hand with fewer values than parameters is refused instead
// of being read past its values.
TEST_F(ValidatorSetup, StepWithTooFewValuesIsRefused) {
  const Problem problem = anml(
      "type thing; instance thing t1; fluent boolean has(thing x); [start] has(t1) := true;"
      "action use(thing x) { duration := 1; [start] has(x); };");
  auto short_plan = std::make_shared<TimeTriggeredPlan>(env);
  // The empty value vector gives use none of its one parameter's values; the error names 0 values
  // for 1 parameter.
  short_plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), problem->actions.at("use"),
                                                           std::vector<Node*>{}, rational(1),
                                                           nullptr, nullptr));
  EXPECT_EQ(error_text([&] { TTValidator(env, problem).check_validity(short_plan); }),
            "InvalidParameterError: The step of use at time 0 has 0 parameter values for 1 "
            "parameters");
}

TEST_F(ValidatorSetup, ComparisonsWithTheDurationAllowTheTolerance) {
  model::ExpressionFactory& f = env.expression_factory;
  Node* duration = f.make_duration_anchor();
  Node* ten = f.make_integer_constant(10);
  struct Case {
    Node* expression;
    rational value;
    bool expected;
  };
  // 1/100000 lies inside the tolerance and 1/10000 outside it: 10 ± 1/100000 matches 10, while 10
  // + 1/10000 does not.
  const rational a_little(1, 100000);
  const std::vector<Case> cases = {
      {f.make_equals(duration, ten), rational(10) + a_little, true},
      {f.make_equals(duration, ten), rational(10) - a_little, true},
      {f.make_equals(duration, ten), rational(10) + rational(1, 10000), false},
      {f.make_assign(duration, ten), rational(10) + a_little, true},
      {f.make_le(duration, ten), rational(10) + a_little, true},
      {f.make_ge(ten, duration), rational(10) + a_little, true},
      {f.make_ge(duration, ten), rational(10) - a_little, true},
      {f.make_le(ten, duration), rational(10) - rational(1, 10000), false},
      {f.make_lt(duration, ten), rational(10), false},  // strict: as written
      {f.make_le(f.make_integer_constant(3), ten), rational(0), true},
  };
  for (const Case& c : cases) {
    // Values maps the duration anchor to the case's value, and the simplifier folds the whole
    // expression to a boolean constant.
    const DurSimplifier::Values values{{duration, f.make_rational_constant(c.value)}};
    const DurSimplifier simplify(env, values);
    // The check compares Node pointers, so it passes only if the factory returns one node for each
    // boolean constant.
    EXPECT_EQ(simplify(c.expression), f.make_boolean_constant(c.expected))
        << text_of(print_expression(c.expression)) << " at " << c.value;
  }
}

TEST(EventOrder, ExcludedStartsThenConditionsThenEffectsAtOneTime) {
  const Event open_interval(2, 5, nullptr, nullptr, nullptr, false, true, false);
  const Event point(2, 2, nullptr, nullptr, nullptr, true, true, false);
  const Event assignment(2, 2, nullptr, nullptr, nullptr, true, true, true);
  const Event earlier_effect(1, 1, nullptr, nullptr, nullptr, true, true, true);
  // At one time the event built like open_interval sorts before the point condition, which sorts
  // before the assignment.
  EXPECT_TRUE(event_cmp(open_interval, point));
  EXPECT_FALSE(event_cmp(point, open_interval));
  EXPECT_TRUE(event_cmp(point, assignment));
  EXPECT_FALSE(event_cmp(assignment, point));
  EXPECT_TRUE(event_cmp(open_interval, assignment));
  // Time is compared first: the effect at 1 sorts before any event at 2.
  EXPECT_TRUE(event_cmp(earlier_effect, open_interval));
  // An event does not sort before itself, so event_cmp is a strict ordering.
  EXPECT_FALSE(event_cmp(point, point));
}

// A simulated effect runs at its step's end with the state of that time and
// the step's own parameter values; a fluent that got its first value from an
// earlier step is in the state it sees.
TEST_F(ValidatorSetup, SimulatedEffectsSeeTheStateAndTheStepsValues) {
  // Only the simulated effect added below writes count, so the goal count == 7 holds only if it
  // runs and returns 7.
  const Problem problem = anml(R"(
type thing;
instance thing t1, t2;
fluent boolean lit;
fluent integer count;
[start] count := 0;
action light() { duration := 1; [end] lit := true; };
action tally(thing x) { duration := 2; };
[end] count == 7;
)");
  model::ExpressionFactory& f = env.expression_factory;
  Node* lit = f.make_fluent_reference(problem->fluents.at("lit"), {});
  Node* count = f.make_fluent_reference(problem->fluents.at("count"), {});
  std::vector<std::vector<Node*>> calls;
  auto tally = problem->actions.at("tally");
  // The effect fires at the point interval of tally's end and writes the one fluent count.
  tally->add_simulated_effect(
      std::make_shared<model::SimulatedEffectImpl>(model::SimulatedEffectImpl{
          f.make_point_interval(f.make_end_anchor()),
          {count},
          [&](const SearchState* state, const std::unordered_map<Node*, std::size_t>& index,
              const std::vector<Node*>& args) {
            // Records each call's arguments so the test can check how often it ran and with which
            // values.
            calls.push_back(args);
            // light ends at 1, before tally ends at 5, so lit must already read true in the state
            // passed in.
            EXPECT_EQ(state->value(index.at(lit)), f.make_boolean_constant(true));
            return std::vector<Node*>{f.make_integer_constant(7)};
          }}));

  // tally runs from 3 to 5, so the effect runs once, at 5.
  EXPECT_TRUE(validate(problem, "0: light() [1]\n3: tally(t2) [2]").valid);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].size(), 1u);
  // The argument is the factory's instance reference for t2, the step's own value, compared by
  // pointer.
  EXPECT_EQ(calls[0][0], f.make_instance_reference(problem->instances_by_name.at("t2")));
}

}  // namespace
}  // namespace dravo::testing

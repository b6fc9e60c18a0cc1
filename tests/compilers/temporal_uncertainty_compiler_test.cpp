// Compiling uncontrollable durations into fixed ones with shadow fluents,
// and mapping plans through the compilation.

#include <algorithm>

#include "compilers/temporal_uncertainty_compiler.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "model/user_type.hpp"
#include "parsers/problem_files.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

using model::TemporalUncertaintyCompiler;
using Texts = std::vector<std::string>;

// Fixture built on CompilerTest with three zero-parameter boolean fluents and helpers that print
// compiled statements in sorted order, so expectations do not depend on the order in which the
// compiler stores expressions.
class TemporalUncertaintyTest : public CompilerTest {
 protected:
  Node* fluent(const std::shared_ptr<model::FluentImpl>& declaration) {
    return ef.make_fluent_reference(declaration, {});
  }
  // Builds the constraint that the duration lies in [lower, upper]. Unequal bounds make the
  // duration uncontrollable. Equal bounds, as in the [3, 3] case further down, make it fixed.
  Node* interval_duration(long lower, long upper) {
    return ef.make_in_assign(ef.make_duration_anchor(),
                             ef.make_closed_interval(number(lower), number(upper)));
  }
  Node* truth() { return ef.make_boolean_constant(true); }

  // An action lasting [2, 5] that makes f true at its end.
  ActionPtr uncertain(const std::string& name = "go") {
    // The third argument is false, so this is not a process; the refusal test below shows that
    // true is refused as "Processes are not supported!". Each call makes a new action, which the
    // mapping fixture keeps as input_go.
    return mf.make_action(name, {}, false, {},
                          {interval_duration(2, 5), at_end(ef.make_assign(fluent(f), truth()))},
                          {});
  }

  // Sorting by printed text is why every expected list below is written in lexicographic order,
  // for example "((start + 2)..." before "(duration...".
  Texts texts(const std::vector<Node*>& statements) {
    Texts result;
    for (Node* e : statements) result.push_back(printed(e));
    std::sort(result.begin(), result.end());
    return result;
  }
  Texts texts(const ActionPtr& action) {
    return texts(std::vector<Node*>(action->expressions.begin(), action->expressions.end()));
  }
  // Covers the problem-level expressions, which here are the initial assignments and the goals.
  Texts statements(const ProblemPtr& output) {
    return texts(std::vector<Node*>(output->expressions.begin(), output->expressions.end()));
  }
  // Unlike texts, this does not sort, so expected name lists follow the iteration order of
  // output->fluents.
  Texts fluent_names(const ProblemPtr& output) {
    Texts names;
    for (const auto& [name, declaration] : output->fluents) names.push_back(name);
    return names;
  }

  std::shared_ptr<model::FluentImpl> f = mf.make_fluent("f", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> g = mf.make_fluent("g", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> h = mf.make_fluent("h", mf.make_boolean_type(), {}, {});
};

// go and both each have an uncertain duration and an end effect, so f and g each get a shadow. The
// shadow is set at the earliest possible end, the original at the latest, and every read of a
// shadowed fluent is doubled onto its shadow.
TEST_F(TemporalUncertaintyTest, UncertainEndEffectsGetAShadow) {
  // look has no duration constraint and only reads f, so it gains a second condition on f_sigma
  // and nothing else.
  auto other = mf.make_action("look", {}, false, {}, {at_start(fluent(f))}, {});
  auto goals = at_end(ef.make_and(fluent(f), fluent(g)));
  // The [1, 4] duration makes g shadowed as well, which is why the goal expands over both fluents.
  auto both_end =
      mf.make_action("both", {}, false, {},
                     {interval_duration(1, 4), at_end(ef.make_assign(fluent(g), truth()))}, {});
  auto input =
      problem({uncertain(), other, both_end}, {f, g}, {},
              {at_start(ef.make_assign(fluent(f), ef.make_boolean_constant(false))), goals});
  TemporalUncertaintyCompiler compiler(input);
  auto output = compiler.get_problem();

  EXPECT_EQ(fluent_names(output), (Texts{"f", "f_sigma", "g", "g_sigma"}));
  // A fluent that gets a shadow is still carried over as the same declaration object.
  EXPECT_EQ(output->fluents.at("f"), f);
  // Worked case for [2, 5]: the duration is fixed at the upper bound 5, f_sigma becomes true at
  // start + 2 (the lower bound), and f_sigma must stay true over (start + 2, end], so nothing may
  // undo it before the real f becomes true.
  EXPECT_EQ(texts(output->actions.at("go")),
            (Texts{"((start + 2), end] (f_sigma == true)", "(duration := 5)",
                   "[(start + 2)] (f_sigma := true)", "[end] (f := true)"}));
  EXPECT_EQ(texts(output->actions.at("look")), (Texts{"[start] f", "[start] f_sigma"}));
  // The goal (f and g) has two shadowed fluents, so it becomes 2 × 2 = 4 conjunctions, one for
  // each choice of original or shadow. The initial assignment to f is copied onto f_sigma.
  EXPECT_EQ(statements(output), (Texts{"[end] (f and g)", "[end] (f and g_sigma)",
                                       "[end] (f_sigma and g)", "[end] (f_sigma and g_sigma)",
                                       "[start] (f := false)", "[start] (f_sigma := false)"}));
}

// Neither action yields a shadow. fixed has equal bounds (here wrapped in at_start), and count is
// uncertain but its only end effect is an increase, not an assignment.
TEST_F(TemporalUncertaintyTest, CertainDurationsAndIncreasesMakeNoShadow) {
  auto counter = mf.make_fluent("n", mf.make_integer_type(0, 9), {}, {});
  auto fixed = mf.make_action(
      "fixed", {}, false, {},
      {at_start(interval_duration(3, 3)), at_end(ef.make_assign(fluent(f), truth()))}, {});
  auto counting =
      mf.make_action("count", {}, false, {},
                     {interval_duration(1, 2),
                      at_end(ef.make_increase(ef.make_fluent_reference(counter, {}), number(1)))},
                     {});
  auto output =
      TemporalUncertaintyCompiler(problem({fixed, counting}, {f, counter}, {}, {})).get_problem();
  EXPECT_EQ(fluent_names(output), (Texts{"f", "n"}));
  EXPECT_EQ(texts(output->actions.at("fixed")), (Texts{"(duration := 3)", "[end] (f := true)"}));
  // The duration is still fixed at the upper bound 2, even though no shadow fluent is created.
  EXPECT_EQ(texts(output->actions.at("count")), (Texts{"(duration := 2)", "[end] (n :+= 1)"}));
}

TEST_F(TemporalUncertaintyTest, EffectsAreShadowedOnlyWhenTheyWriteAShadowedFluent) {
  // f and g are shadowed by `go` and `set_g`; h is not.
  auto set_g =
      mf.make_action("set_g", {}, false, {},
                     {interval_duration(1, 3), at_end(ef.make_assign(fluent(g), truth()))}, {});
  // copy has no duration of its own. Its end effect writes f, which is shadowed, so it gets a copy
  // writing f_sigma whose value reads g_sigma. Its start effect writes the unshadowed h, so it
  // stays single and keeps reading g.
  auto copy = mf.make_action("copy", {}, false, {},
                             {at_start(ef.make_assign(fluent(h), fluent(g))),
                              at_end(ef.make_assign(fluent(f), fluent(g)))},
                             {});
  auto output = TemporalUncertaintyCompiler(problem({uncertain(), set_g, copy}, {f, g, h}, {}, {}))
                    .get_problem();
  EXPECT_EQ(texts(output->actions.at("copy")),
            (Texts{"[end] (f := g)", "[end] (f_sigma := g_sigma)", "[start] (h := g)"}));
}

// When the name f_sigma is already taken by a fluent, constant, action, user type or object, the
// shadow of f gets the suffix 1. The declared f_sigma and g_sigma are not written by an uncertain
// action, so they get no shadows themselves.
TEST_F(TemporalUncertaintyTest, SigmaNamesAvoidEveryDeclaredName) {
  auto f_sigma = mf.make_fluent("f_sigma", mf.make_boolean_type(), {}, {});
  auto g_sigma = mf.make_fluent("g_sigma", mf.make_boolean_type(), {}, {});
  auto both = mf.make_action("both", {}, false, {},
                             {interval_duration(2, 5), at_end(ef.make_assign(fluent(f), truth())),
                              at_end(ef.make_assign(fluent(g), truth()))},
                             {});
  auto output =
      TemporalUncertaintyCompiler(problem({both}, {f, f_sigma, g, g_sigma}, {}, {})).get_problem();
  EXPECT_EQ(fluent_names(output), (Texts{"f", "f_sigma", "f_sigma1", "g", "g_sigma", "g_sigma1"}));

  // Constants are the third argument of problem().
  auto constant = mf.make_constant("f_sigma", mf.make_boolean_type(), {}, {}, {});
  EXPECT_EQ(
      fluent_names(
          TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {constant}, {})).get_problem()),
      (Texts{"f", "f_sigma1"}));
  auto action = mf.make_action("f_sigma", {}, false, {}, {}, {});
  EXPECT_EQ(
      fluent_names(
          TemporalUncertaintyCompiler(problem({uncertain(), action}, {f}, {}, {})).get_problem()),
      (Texts{"f", "f_sigma1"}));
  // problem() is given no types here, so this clash comes from the fixture's types member, which
  // problem() reads.
  types = {mf.make_user_type("f_sigma")};
  EXPECT_EQ(
      fluent_names(TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {}, {})).get_problem()),
      (Texts{"f", "f_sigma1"}));
  // Replacing types with K declares the object's type and also removes the f_sigma user type from
  // the previous case, so only the object's name clashes.
  auto kind = mf.make_user_type("K");
  types = {kind};
  objects = {mf.make_instance("f_sigma", kind)};
  EXPECT_EQ(
      fluent_names(TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {}, {})).get_problem()),
      (Texts{"f", "f_sigma1"}));
}

// The compiled action gets a new parameter object that keeps the name x. The shadow of a
// parameterised fluent keeps its parameter count. Metrics keep their order, and the action-cost
// metric is rekeyed to the compiled action.
TEST_F(TemporalUncertaintyTest, ParametersAreRenewedAndCostsCarried) {
  auto type = mf.make_user_type("T");
  types = {type};
  auto p = mf.make_fluent("p", mf.make_boolean_type(), {}, {parameter("y", type)});
  auto x = parameter("x", type);
  auto act =
      mf.make_action("act", {}, false, {x},
                     {interval_duration(1, 2),
                      at_end(ef.make_assign(ef.make_fluent_reference(p, {ref(x)}), truth()))},
                     {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  // The cost is keyed by the input action, not the compiled one.
  costs->add_cost(act, number(4));
  auto makespan = std::make_shared<model::MinimizeMakespan>();
  auto output =
      TemporalUncertaintyCompiler(problem({act}, {p}, {}, {}, {costs, makespan})).get_problem();
  auto compiled = output->actions.at("act");
  ASSERT_EQ(compiled->parameters().size(), 1u);
  // The pointer differs from x even though the name is the same, so expressions built on x would
  // not match the compiled action.
  EXPECT_NE(compiled->parameters()[0], x);
  EXPECT_EQ(compiled->parameters()[0]->name(), "x");
  Node* renewed = ref(compiled->parameters()[0]);
  auto p_sigma = output->fluents.at("p_sigma");
  EXPECT_EQ(p_sigma->parameters().size(), 1u);
  // The shadow effect sits at start + 1, which is the lower bound of [1, 2], and it writes p_sigma
  // of the renewed parameter.
  EXPECT_TRUE(compiled->expressions.count(ef.make_temporal_expression(
      ef.make_point_interval(ef.make_plus(ef.make_start_anchor(), number(1))),
      ef.make_assign(ef.make_fluent_reference(p_sigma, {renewed}), truth()))));
  ASSERT_EQ(output->metrics.size(), 2u);
  // The makespan metric is passed on as the same object.
  EXPECT_EQ(output->metrics[0], makespan);
  // The same cost, 4, is now looked up by the compiled action.
  EXPECT_EQ(
      std::static_pointer_cast<model::MinimizeActionCost>(output->metrics[1])->costs.at(compiled),
      number(4));
}

TEST_F(TemporalUncertaintyTest, Refusals) {
  auto missing_cost = std::make_shared<model::MinimizeActionCost>();
  EXPECT_EQ(error_text([&] {
              TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {}, {}, {missing_cost}))
                  .get_problem();
            }),
            "InternalError: The following action does not have a cost: go");
  // missing_cost also lacks a cost for go, yet the duplicate-metric message is reported, so the
  // count of action-cost metrics is checked before the costs are.
  EXPECT_EQ(error_text([&] {
              TemporalUncertaintyCompiler(
                  problem({uncertain()}, {f}, {}, {}, {missing_cost, missing_cost}))
                  .get_problem();
            }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");

  // An end-timed simulated effect is refused even though the action has no duration constraint.
  auto effect = std::make_shared<model::SimulatedEffectImpl>();
  effect->timing = ef.make_end_anchor();
  effect->fluents = {fluent(f)};
  auto simulated = mf.make_action("sim", {}, false, {}, {}, {effect});
  EXPECT_EQ(
      error_text(
          [&] { TemporalUncertaintyCompiler(problem({simulated}, {f}, {}, {})).get_problem(); }),
      "InternalError: Temporal uncertainty compiler cannot be applied to problem with simulated "
      "effects");

  // The assignment sits inside an and, so the end-timed expression has no fluent on its left-hand
  // side.
  auto nested = mf.make_action(
      "nested", {}, false, {},
      {interval_duration(1, 2), at_end(ef.make_and(ef.make_assign(fluent(f), truth()), fluent(g)))},
      {});
  // A user type that holds its own fluent makes the model non-flat.
  auto not_flat = mf.make_user_type("nested_type");
  not_flat->add_fluent(mf.make_fluent("inner", mf.make_boolean_type(), {}, {}));
  types = {not_flat};
  // The non-flat type is already present, yet the left-hand-side error is the one reported, ahead
  // of the flatness refusal.
  EXPECT_EQ(error_text([&] {
              TemporalUncertaintyCompiler(problem({nested}, {f, g}, {}, {})).get_problem();
            }),
            "InternalError: Found an an assignemnt with no fluent on the LHS");
  // types still holds not_flat, so a well-formed action now meets the flatness refusal.
  EXPECT_EQ(
      error_text(
          [&] { TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {}, {})).get_problem(); }),
      "InternalError: The compile away uncertainty phase can be only applied to flattened models!");
}

// The compiler's progress messages appear at log level 4 in the listed order. At level 3 nothing
// at all is logged.
TEST_F(TemporalUncertaintyTest, DebugLinesAtLevelFourOnly) {
  const Texts expected{"Temporal uncertainty compiler started!",
                       "--> Create the sigma fluents",
                       "--> Re-introduce the top-level instances, fluents and constants",
                       "--> Re-introduce the user types",
                       "--> Re-introduce the actions compiling away the temporal uncertainty",
                       "--> Re-introduce all the expressions",
                       "Temporal uncertainty compiling completed!"};
  Texts seen;
  {
    LogCapture capture(4);
    TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {}, {})).get_problem();
    std::istringstream lines(capture.text());
    // Matching is by suffix, so any prefix the logger adds to a line is ignored. A line ending in
    // two listed messages would be counted twice, which would make seen differ from expected.
    for (std::string line; std::getline(lines, line);) {
      for (const std::string& message : expected) {
        if (line.size() >= message.size() &&
            line.compare(line.size() - message.size(), message.size(), message) == 0) {
          seen.push_back(message);
        }
      }
    }
  }
  EXPECT_EQ(seen, expected);
  LogCapture quiet(3);
  TemporalUncertaintyCompiler(problem({uncertain()}, {f}, {}, {})).get_problem();
  EXPECT_EQ(quiet.text(), "");
}

// Compiles go and look over f and g once, in the constructor. It keeps both the input and the
// compiled actions, so mapped plans can be compared by pointer. Only go is uncertain, so only f is
// shadowed and g stays plain.
class TemporalUncertaintyMappingTest : public TemporalUncertaintyTest {
 protected:
  TemporalUncertaintyMappingTest() {
    input_go = uncertain();
    input_look = mf.make_action("look", {}, false, {}, {at_start(fluent(f))}, {});
    compiler = std::make_shared<TemporalUncertaintyCompiler>(
        problem({input_go, input_look}, {f, g}, {}, {}));
    output = compiler->get_problem();
    go = output->actions.at("go");
    look = output->actions.at("look");
    f_sigma = output->fluents.at("f_sigma");
  }
  Node* holds(Node* reference, bool value) {
    return ef.make_equals(reference, ef.make_boolean_constant(value));
  }

  ActionPtr input_go, input_look, go, look;
  std::shared_ptr<model::FluentImpl> f_sigma;
  std::shared_ptr<TemporalUncertaintyCompiler> compiler;
  ProblemPtr output;
};

// Mapping a partial-order plan back replaces each compiled action with its input action, drops the
// duration of uncertain actions, and removes the f_sigma conjuncts from post-conditions.
// Precedences are kept.
TEST_F(TemporalUncertaintyMappingTest, PartialOrderPlansLoseShadowsAndUncertainDurations) {
  Node* k = number(1);
  Node* post = ef.make_and(std::vector<Node*>{holds(fluent(f), true),
                                              holds(ef.make_fluent_reference(f_sigma, {}), true),
                                              holds(fluent(g), false), ef.make_equals(k, k)});
  Node* only_sigma =
      ef.make_and(std::vector<Node*>{holds(ef.make_fluent_reference(f_sigma, {}), true)});
  auto plan = std::make_shared<POTPlan>(env);
  // This overload takes a duration, 5, before the post-condition. The two steps below are added
  // without one.
  auto first = plan->add_step(rational(1), go, {}, rational(5), post, nullptr);
  auto second = plan->add_step(rational(0), look, {}, only_sigma, nullptr);
  auto third = plan->add_step(rational(0), look, {}, nullptr, nullptr);
  plan->add_precedence(first, second);
  plan->add_precedence(second, third);

  auto back = std::dynamic_pointer_cast<POTPlan>(compiler->map_back(plan));
  ASSERT_TRUE(back);
  auto steps = back->steps_by_id();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0]->action, input_go);
  // go's duration is uncontrollable, so the mapped step carries none, but its delay of 1 is kept.
  EXPECT_FALSE(steps[0]->has_duration);
  EXPECT_EQ(steps[0]->delay, rational(1));
  EXPECT_EQ(printed(steps[0]->post_condition), "((f == true) and (g == false) and (1 == 1))");
  EXPECT_EQ(steps[1]->action, input_look);
  EXPECT_TRUE(steps[1]->has_duration);
  EXPECT_EQ(steps[1]->duration, rational(0));
  // A conjunction whose only conjunct was on f_sigma becomes an empty and, not a null pointer.
  EXPECT_EQ(steps[1]->post_condition, ef.make_and(std::vector<Node*>{}));
  // A missing post-condition stays missing.
  EXPECT_EQ(steps[2]->post_condition, nullptr);
  EXPECT_EQ(back->get_predecessors(steps[1]), POTPlan::StepSet{steps[0]});
  EXPECT_EQ(back->get_predecessors(steps[2]), POTPlan::StepSet{steps[1]});
}

// In both directions the steps keep their time and order. Back-mapping drops the context instance
// and go's duration. Forward-mapping keeps a given duration and drops the post-condition.
TEST_F(TemporalUncertaintyMappingTest, TimeTriggeredPlansInBothDirections) {
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  auto context = mf.make_instance("ctx", mf.make_user_type("C"));
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), look, std::vector<Node*>{},
                                                     nullptr, context));
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), go, std::vector<Node*>{},
                                                     rational(5), nullptr, nullptr));
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(compiler->map_back(plan));
  ASSERT_TRUE(back);
  const auto& steps = back->steps.at(rational(0));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->action, input_look);
  EXPECT_TRUE(steps[0]->has_duration);
  EXPECT_EQ(steps[0]->instance, nullptr);
  EXPECT_EQ(steps[1]->action, input_go);
  EXPECT_FALSE(steps[1]->has_duration);

  auto input_plan = std::make_shared<TimeTriggeredPlan>(env);
  input_plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(2), input_go, std::vector<Node*>{}, rational(3), holds(fluent(f), true), nullptr));
  input_plan->add_step(std::make_shared<TimeTriggeredStep>(rational(2), input_look,
                                                           std::vector<Node*>{}, nullptr, nullptr));
  auto forward = compiler->map_forward(input_plan);
  const auto& forward_steps = forward->steps.at(rational(2));
  ASSERT_EQ(forward_steps.size(), 2u);
  EXPECT_EQ(forward_steps[0]->action, go);
  EXPECT_EQ(forward_steps[0]->duration, rational(3));
  // The post-condition is dropped even though it reads only f, which is not a shadow.
  EXPECT_EQ(forward_steps[0]->post_condition, nullptr);
  EXPECT_FALSE(forward_steps[1]->has_duration);

  // Mapping a single compiled action back returns the input action, a null instance, and the
  // parameter values unchanged.
  auto [instance, action, values] = compiler->map_back(context, go, {number(1)});
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(action, input_go);
  EXPECT_EQ(values, std::vector<Node*>{number(1)});
  auto instances = compiler->map_forward(context, input_look, {number(2)});
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(std::get<1>(instances[0]), look);
  EXPECT_EQ(std::get<0>(instances[0]), nullptr);
  EXPECT_EQ(std::get<3>(instances[0]), nullptr);
  // The compiled look is not an input action, so forward-mapping it yields a null action rather
  // than an error.
  EXPECT_EQ(std::get<1>(compiler->map_forward(nullptr, look, {})[0]), nullptr);
}

// Planners return steps of uncertain actions without a duration; read as
// planned, such a step lasts the compiled action's fixed duration, the upper
// bound with the step's parameter values. Given durations and steps of other
// actions stay as they are.
TEST_F(TemporalUncertaintyMappingTest, PlannedForwardMappingGivesTheLongestDuration) {
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  const std::vector<Node*> none;
  // A step of the uncertain action with no duration gets go's upper bound, 5.
  plan->add_step(
      std::make_shared<TimeTriggeredStep>(rational(0), input_go, none, nullptr, nullptr));
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(1), input_go, none, rational(3),
                                                     nullptr, nullptr));
  plan->add_step(
      std::make_shared<TimeTriggeredStep>(rational(2), input_look, none, nullptr, nullptr));
  auto forward = compiler->map_forward_as_planned(plan);
  ASSERT_EQ(forward->size(), 3u);
  const auto& unset = *forward->steps.at(rational(0)).at(0);
  EXPECT_EQ(unset.action, go);
  EXPECT_TRUE(unset.has_duration);
  EXPECT_EQ(unset.duration, rational(5));
  EXPECT_EQ(forward->steps.at(rational(1)).at(0)->duration, rational(3));
  EXPECT_FALSE(forward->steps.at(rational(2)).at(0)->has_duration);

  // Here the upper bound is the parameter n. With n = 4 in the step, the planned duration
  // evaluates to 4.
  auto n = std::make_shared<model::ParameterImpl>("n", mf.make_integer_type());
  auto up_to_n = mf.make_action(
      "wait", {}, false, {n},
      {ef.make_in_assign(ef.make_duration_anchor(),
                         ef.make_closed_interval(number(1), ef.make_parameter_reference(n)))},
      {});
  // This compiler has no fluents. get_problem is run before mapping, as the mapping fixture also
  // does, and its result is not needed.
  TemporalUncertaintyCompiler by_parameter(problem({up_to_n}, {}, {}, {}));
  by_parameter.get_problem();
  auto waits = std::make_shared<TimeTriggeredPlan>(env);
  waits->add_step(std::make_shared<TimeTriggeredStep>(
      rational(0), up_to_n, std::vector<Node*>{number(4)}, nullptr, nullptr));
  EXPECT_EQ(by_parameter.map_forward_as_planned(waits)->steps.at(rational(0)).at(0)->duration,
            rational(4));
}

// Back-mapping expects compiled actions and forward-mapping expects input actions. Each direction
// reports the other kind with its own message, and a null plan is an unknown plan kind.
TEST_F(TemporalUncertaintyMappingTest, MappingFailures) {
  auto unknown = std::make_shared<TimeTriggeredPlan>(env);
  unknown->add_step(std::make_shared<TimeTriggeredStep>(rational(0), input_go, std::vector<Node*>{},
                                                        nullptr, nullptr));
  EXPECT_EQ(error_text([&] { compiler->map_back(unknown); }),
            "InternalError: Found an action that is unknown to the temporal uncertainty compiler!");
  EXPECT_EQ(error_text([&] { compiler->map_back(nullptr, input_go, {}); }),
            "InternalError: Found an action that is unknown to the temporal uncertainty compiler!");
  EXPECT_EQ(
      error_text([&] { compiler->map_back(std::shared_ptr<Plan>()); }),
      "InternalError: Unknown plan kind to be converted by the temporal uncertainty compiler");
  auto backwards = std::make_shared<TimeTriggeredPlan>(env);
  backwards->add_step(
      std::make_shared<TimeTriggeredStep>(rational(0), go, std::vector<Node*>{}, nullptr, nullptr));
  EXPECT_EQ(error_text([&] { compiler->map_forward(backwards); }),
            "InternalError: Found an action that is unknown to the compiler!");
}

}  // namespace
}  // namespace dravo::testing

namespace dravo::testing {
namespace {

// The validator carries a caller's plan forward through the compilation:
// the uncertain move must be planned with its longest duration.
TEST(TemporalUncertaintyValidation, PlansOfTheCallerAreCheckedOnTheCompiledProblem) {
  Environment env;
  const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/api/";
  auto problem = parse_pddl_files(env, dir + "uncertain_robots_domain.pddl",
                                  dir + "uncertain_robots_problem.pddl");
  const TTValidator validator(env, problem);
  // Each plan text is parsed against the same problem the validator was built on.
  auto plan = [&](const std::string& text) {
    std::istringstream in(text);
    return TTPParser(env, problem).parse(in);
  };
  const ValidationResult longest = validator.validate(plan("0: action_move(l1, l2) [5]\n"));
  EXPECT_TRUE(longest.valid) << longest.violation;
  // With a shorter duration the same move is rejected.
  EXPECT_FALSE(validator.validate(plan("0: action_move(l1, l2) [3]\n")).valid);
}

}  // namespace
}  // namespace dravo::testing

// Lifting nested fluent applications into fresh action parameters, and
// mapping plans back without them (forward mapping: free_var_params_forward_test.cpp).

#include <algorithm>

#include "compilers/expression_fun_apply.hpp"
#include "compilers/free_var_params_compiler.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using model::FreeVarParamsCompiler;

// Objects a, b of T; f(T) Boolean, g(T) and h(T) of type T, bit(T) Boolean,
// k(T) integer without bounds.
class FreeVarParamsTest : public CompilerTest {
 protected:
  // Every problem the fixture builds takes its types and objects from these lists, and the
  // Refusals test appends a type before building another.
  FreeVarParamsTest() {
    types = {t};
    objects = {a, b};
  }

  // The compiled form of one action with parameter x and these statements.
  ActionPtr compiled(const std::vector<Node*>& statements) {
    // Each call builds one action "act" with the single parameter x, over the fluents f, g, h, bit
    // and k, and no other actions.
    auto action = mf.make_action("act", {}, false, {x}, statements, {});
    auto input = problem({action}, {f, g, h, bf, k}, {}, {});
    // Kept so a test can call map_back and input_problem on the compiler that produced the
    // returned action; each call to compiled replaces it.
    compiler = std::make_shared<FreeVarParamsCompiler>(input);
    return compiler->get_problem()->actions.at("act");
  }

  // Sorted so that comparisons do not depend on the order in which the action stores its
  // expressions.
  std::vector<std::string> texts(const ActionPtr& action) {
    std::vector<std::string> result;
    for (Node* e : action->expressions) result.push_back(printed(e));
    std::sort(result.begin(), result.end());
    return result;
  }

  // Unlike texts, this keeps the declared order: x comes first, then the fresh parameters in the
  // order _p0, _p1 and so on.
  std::vector<std::string> parameter_names(const ActionPtr& action) {
    std::vector<std::string> names;
    for (const auto& p : action->parameters()) names.push_back(p->name());
    return names;
  }

  Node* apply(const std::shared_ptr<model::FluentImpl>& fluent, Node* argument) {
    return ef.make_fluent_reference(fluent, {argument});
  }

  // Members are initialized in declaration order, so t has to be declared before a, b and the
  // fluents that use it as an argument or value type.
  std::shared_ptr<model::UserTypeImpl> t = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", t);
  std::shared_ptr<model::InstanceImpl> b = mf.make_instance("b", t);
  std::shared_ptr<model::FluentImpl> f =
      mf.make_fluent("f", mf.make_boolean_type(), {}, {parameter("y", t)});
  std::shared_ptr<model::FluentImpl> g = mf.make_fluent("g", t, {}, {parameter("y", t)});
  std::shared_ptr<model::FluentImpl> h = mf.make_fluent("h", t, {}, {parameter("y", t)});
  std::shared_ptr<model::FluentImpl> bf =
      mf.make_fluent("bit", mf.make_boolean_type(), {}, {parameter("y", t)});
  std::shared_ptr<model::FluentImpl> k =
      mf.make_fluent("k", mf.make_integer_type(), {}, {parameter("y", t)});
  ParameterPtr x = parameter("x", t);
  std::shared_ptr<FreeVarParamsCompiler> compiler;
};

// The walker collects every fluent and constant application that has arguments, nested ones
// included: g(c(g(x))), c(g(x)) and g(x). The equality is not collected, and neither is the
// argument-free c0.
TEST_F(FreeVarParamsTest, WalkerFindsEveryApplication) {
  model::ExpressionFunApply applications(env);
  auto c = mf.make_constant("c", t, {}, {parameter("y", t)}, {});
  auto c0 = mf.make_constant("c0", t, {}, {}, {});
  Node* gx = apply(g, ref(x));
  Node* nested = ef.make_constant_reference(c, {gx});
  Node* expression = ef.make_equals(apply(g, nested), ef.make_constant_reference(c0, {}));
  EXPECT_EQ(applications(expression),
            (model::ExpressionFreeVars::NodeSet{apply(g, nested), nested, gx}));
}

TEST_F(FreeVarParamsTest, NestedApplicationsBecomeParameters) {
  // g(x) is an argument of f, so it becomes _p0 of type T, which is g's value type. The equality
  // g(x) == _p0 is added at the same interval, and f is applied to _p0.
  auto one = compiled({at_start(apply(f, apply(g, ref(x))))});
  EXPECT_EQ(parameter_names(one), (std::vector<std::string>{"x", "_p0"}));
  EXPECT_EQ(one->parameters()[1]->type(), t);
  EXPECT_EQ(texts(one), (std::vector<std::string>{"[start] (g(x) == _p0)", "[start] f(_p0)"}));

  // Lifting starts at the outermost argument: g(h(x)) gets _p0 and h(x) inside it gets _p1, so the
  // equality for _p0 reads g(_p1).
  auto chain = compiled({at_start(apply(f, apply(g, apply(h, ref(x)))))});
  EXPECT_EQ(parameter_names(chain), (std::vector<std::string>{"x", "_p0", "_p1"}));
  EXPECT_EQ(texts(chain), (std::vector<std::string>{"[start] (g(_p1) == _p0)",
                                                    "[start] (h(x) == _p1)", "[start] f(_p0)"}));

  // The same application at one interval is lifted once, at two intervals twice.
  auto shared = compiled(
      {at_start(apply(f, apply(g, ref(x)))), at_start(ef.make_not(apply(f, apply(g, ref(x)))))});
  // Both statements hold g(x) at start, so one fresh parameter is added: x and _p0 make 2.
  EXPECT_EQ(parameter_names(shared).size(), 2u);
  // One start and one end occurrence give _p0 and _p1, each with its own equality at its own
  // interval.
  auto twice = compiled({at_start(apply(f, apply(g, ref(x)))), at_end(apply(f, apply(g, ref(x))))});
  EXPECT_EQ(texts(twice), (std::vector<std::string>{"[end] (g(x) == _p1)", "[end] f(_p1)",
                                                    "[start] (g(x) == _p0)", "[start] f(_p0)"}));
}

TEST_F(FreeVarParamsTest, BooleanAssignmentsLiftTheirValue) {
  // The untimed assignment is printed at start. The read bit(x) inside the value becomes _p0,
  // while the target bit(x) keeps its fluent.
  auto negation = compiled({ef.make_assign(apply(bf, ref(x)), ef.make_not(apply(bf, ref(x))))});
  EXPECT_EQ(texts(negation),
            (std::vector<std::string>{"[start] (bit(x) := (not _p0))", "[start] (bit(x) == _p0)"}));

  // A target lifted for another statement at its interval stays as it is.
  auto target = compiled(
      {at_start(ef.make_assign(apply(g, ref(x)), ref(a))), at_start(apply(f, apply(g, ref(x))))});
  // g(x) is lifted to _p0 for f(g(x)) at start, but the assignment target g(x) at that interval is
  // still written as g(x).
  EXPECT_EQ(texts(target), (std::vector<std::string>{"[start] (g(x) := a)", "[start] (g(x) == _p0)",
                                                     "[start] f(_p0)"}));
}

TEST_F(FreeVarParamsTest, WhatIsNotLifted) {
  // Only direct arguments count, and a non-finite value type stops the statement.
  Node* plus_one = ef.make_fluent_reference(k, {ref(x)});
  // k(x) only sits inside an arithmetic term, not as a fluent argument, so x is the only
  // parameter.
  auto arithmetic = compiled({at_start(ef.make_gt(ef.make_plus(plus_one, number(1)), number(0)))});
  EXPECT_EQ(parameter_names(arithmetic), std::vector<std::string>{"x"});
  // The value type of k is an unbounded integer, so nothing in this statement is lifted, not even
  // the f(g(x)) beside it.
  auto infinite = compiled({at_start(
      ef.make_and(apply(f, apply(g, ref(x))), ef.make_gt(apply(k, apply(g, ref(x))), number(0))))});
  EXPECT_EQ(parameter_names(infinite), std::vector<std::string>{"x"});

  // Nothing to lift anywhere: the very same actions.
  auto plain = mf.make_action("plain", {}, false, {x}, {at_start(apply(f, ref(x)))}, {});
  auto input = problem({plain}, {f}, {}, {});
  FreeVarParamsCompiler unchanged(input);
  auto output = unchanged.get_problem();
  // With nothing to lift, the output holds the very same action and fluent objects, and map_back
  // hands back the input action.
  EXPECT_EQ(output->actions.at("plain"), plain);
  EXPECT_EQ(output->fluents.at("f"), f);
  auto [instance, action, values] = unchanged.map_back(nullptr, plain, {ref(a)});
  EXPECT_EQ(action, plain);
}

TEST_F(FreeVarParamsTest, Refusals) {
  auto metric = std::make_shared<model::MinimizeMakespan>();
  EXPECT_EQ(
      error_text([&] { FreeVarParamsCompiler(problem({}, {f}, {}, {}, {metric})).get_problem(); }),
      "InternalError: The free var params compiler does not support metrics");
  auto nested = mf.make_user_type("nested");
  nested->add_fluent(mf.make_fluent("inner", mf.make_boolean_type(), {}, {}));
  types.push_back(nested);
  // Both problems carry the metric, but the second one fails on flattening, so that check comes
  // before the metric check.
  EXPECT_EQ(
      error_text([&] { FreeVarParamsCompiler(problem({}, {f}, {}, {}, {metric})).get_problem(); }),
      "InternalError: This phase can be only applied to flattened models!");
}

TEST_F(FreeVarParamsTest, PlansMapBackWithoutTheFreshParameters) {
  // act has the parameters x and _p0. Mapping back keeps only the first value of each step, which
  // is the input action's x.
  auto act = compiled({at_start(apply(f, apply(g, ref(x))))});
  auto input_action = compiler->input_problem()->actions.at("act");
  Node* post = ef.make_and(
      std::vector<Node*>{ef.make_equals(apply(f, ref(a)), ef.make_boolean_constant(true))});

  auto pot = std::make_shared<POTPlan>(env);
  auto first = pot->add_step(rational(0), act, {ref(a), ref(b)}, rational(2), post, nullptr);
  auto second = pot->add_step(rational(1), act, {ref(b), ref(a)}, nullptr, nullptr);
  pot->add_precedence(first, second);
  auto back = std::dynamic_pointer_cast<POTPlan>(compiler->map_back(pot));
  ASSERT_TRUE(back);
  auto steps = back->steps_by_id();
  ASSERT_EQ(steps.size(), 2u);
  // In the mapped plan the first step has id 1.
  EXPECT_EQ(steps[0]->id, 1u);
  EXPECT_EQ(steps[0]->action, input_action);
  EXPECT_EQ(steps[0]->parameters, std::vector<Node*>{ref(a)});
  // Duration, post condition and precedence survive the mapping.
  EXPECT_EQ(steps[0]->duration, rational(2));
  EXPECT_EQ(steps[0]->post_condition, post);
  EXPECT_EQ(steps[1]->parameters, std::vector<Node*>{ref(b)});
  // The second step was added with a null duration, so after mapping it has none.
  EXPECT_FALSE(steps[1]->has_duration);
  EXPECT_EQ(back->get_predecessors(steps[1]), POTPlan::StepSet{steps[0]});
  EXPECT_TRUE(back->get_predecessors(steps[0]).empty());

  auto ttp = std::make_shared<TimeTriggeredPlan>(env);
  ttp->add_step(std::make_shared<TimeTriggeredStep>(
      rational(3), act, std::vector<Node*>{ref(a), ref(b)}, nullptr, nullptr));
  auto ttp_back = std::dynamic_pointer_cast<TimeTriggeredPlan>(compiler->map_back(ttp));
  ASSERT_TRUE(ttp_back);
  // The time-triggered plan keeps the start time 3 as its key and drops the lifted value b.
  EXPECT_EQ(ttp_back->steps.at(rational(3)).at(0)->parameters, std::vector<Node*>{ref(a)});
  // An empty plan maps back to an empty plan of the same kind.
  EXPECT_EQ(std::dynamic_pointer_cast<POTPlan>(compiler->map_back(std::make_shared<POTPlan>(env)))
                ->size(),
            0u);

  // One action instance keeps every value.
  auto [instance, action, values] = compiler->map_back(a, act, {ref(a), ref(b)});
  EXPECT_EQ(instance, a);
  EXPECT_EQ(action, input_action);
  EXPECT_EQ(values, (std::vector<Node*>{ref(a), ref(b)}));

  auto unknown = std::make_shared<POTPlan>(env);
  // A step that already uses the input action is not one the compiler produced, so it fails.
  unknown->add_step(rational(0), input_action, {ref(a)}, nullptr, nullptr);
  EXPECT_EQ(error_text([&] { compiler->map_back(unknown); }),
            "InternalError: Found an action that is unknown to the transformer!");
  EXPECT_EQ(error_text([&] { compiler->map_back(nullptr, input_action, {}); }),
            "InternalError: Found an action that is unknown to the transformer!");
  EXPECT_EQ(error_text([&] { compiler->map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Unknown plan kind to be converted by the transformer");
  // map_forward expects input actions, so ttp, whose steps use the compiled act, is refused.
  EXPECT_EQ(error_text([&] { compiler->map_forward(ttp); }),
            "InternalError: Found an action that is unknown to the transformer!");
  EXPECT_EQ(error_text([&] { compiler->map_forward(std::shared_ptr<TimeTriggeredPlan>()); }),
            "InternalError: Unknown plan kind to be converted by the transformer");
  EXPECT_EQ(error_text([&] { compiler->map_forward(nullptr, input_action, {}); }),
            "InternalError: Not supported!");
}

}  // namespace
}  // namespace dravo::testing

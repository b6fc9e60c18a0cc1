// Compiling finite sets into Boolean fluents and constants with an element
// parameter, element by element, and mapping plans back to set values.

#include <algorithm>
#include <sstream>

#include "compilers/consumer_chains.hpp"
#include "compilers/grounder.hpp"
#include "compilers/set_compiler.hpp"
#include "compilers/set_expression_compiler.hpp"
#include "compilers_test_support.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"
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

using model::SetCompiler;
using Texts = std::vector<std::string>;

// The set fluent f over the objects o1, o2, o3 of T, and its replacement f'.
class SetTest : public CompilerTest {
 protected:
  // The Boolean replacement f takes one parameter _st of type T, and walked looks up f in
  // fluents_map to rewrite set expressions over it.
  SetTest() {
    types = {t};
    objects = {o1, o2, o3};
    replacement = mf.make_fluent("f", mf.make_boolean_type(), {}, {parameter("_st", t)});
    fluents_map[f] = replacement;
  }

  // The walker's scalar result, its conjunction's operands sorted.
  Texts walked(Node* e) {
    model::ExpressionSetCompiler sets(env, fluents_map, constants_map, instances());
    Node* result = sets(e).expr;
    Texts texts;
    if (ef.is_and(result)) {
      for (std::uint64_t i = 0; i < result->n; ++i) texts.push_back(printed(result->children[i]));
      std::sort(texts.begin(), texts.end());
      texts.insert(texts.begin(), "and");
    } else {
      texts.push_back(printed(result));
    }
    return texts;
  }
  // by_name is refilled from objects on each call, and that map supplies the elements that set
  // expressions expand over.
  const model::InstancesByName& instances() {
    for (const auto& o : objects) by_name[o->name()] = o;
    return by_name;
  }
  Node* set_of(const std::vector<Node*>& elements) { return ef.make_set_constant(elements); }
  Texts statements(const ActionPtr& action) {
    Texts texts;
    for (Node* e : action->expressions) texts.push_back(printed(e));
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  std::shared_ptr<model::UserTypeImpl> t = mf.make_user_type("T");
  std::shared_ptr<model::SetTypeBase> set_of_t = mf.make_set_type(t);
  std::shared_ptr<model::InstanceImpl> o1 = mf.make_instance("o1", t);
  std::shared_ptr<model::InstanceImpl> o2 = mf.make_instance("o2", t);
  std::shared_ptr<model::InstanceImpl> o3 = mf.make_instance("o3", t);
  std::shared_ptr<model::FluentImpl> f = mf.make_fluent("f", set_of_t, {}, {});
  std::shared_ptr<model::FluentImpl> replacement;
  model::FluentReplacements fluents_map;
  model::ConstantReplacements constants_map;
  model::InstancesByName by_name;
  Node* fr = ef.make_fluent_reference(f, {});
};

TEST_F(SetTest, SetExpressionsElementByElement) {
  // Assigning {o1} writes every element of T: true for o1, false for o2 and o3.
  EXPECT_EQ(walked(ef.make_assign(fr, set_of({ref(o1)}))),
            (Texts{"and", "(f(o1) := true)", "(f(o2) := false)", "(f(o3) := false)"}));
  // f := f changes no element, so the conjunction is empty.
  EXPECT_EQ(walked(ef.make_assign(fr, fr)), (Texts{"and"}));
  // A union only sets the added elements, and a difference only clears the removed ones.
  EXPECT_EQ(walked(ef.make_assign(fr, ef.make_union(fr, set_of({ref(o1)})))),
            (Texts{"and", "(f(o1) := true)"}));
  EXPECT_EQ(walked(ef.make_assign(fr, ef.make_difference(fr, set_of({ref(o1)})))),
            (Texts{"and", "(f(o1) := false)"}));
  // Equality with the empty set requires every element to be absent, whereas the empty set is a
  // subset of any set, so the subset test leaves nothing.
  EXPECT_EQ(walked(ef.make_equals(fr, set_of({}))),
            (Texts{"and", "(not f(o1))", "(not f(o2))", "(not f(o3))"}));
  EXPECT_EQ(walked(ef.make_subset(set_of({}), fr)), (Texts{"and"}));
  EXPECT_EQ(walked(ef.make_in(ref(o2), fr)), (Texts{"f(o2)"}));
  // o2 is not in {o1}, so membership in the intersection is the constant false without consulting
  // f.
  EXPECT_EQ(walked(ef.make_in(ref(o2), ef.make_intersection(fr, set_of({ref(o1)})))),
            (Texts{"false"}));

  auto numbers = mf.make_set_type(mf.make_integer_type(0, 5));
  auto s = mf.make_fluent("s", numbers, {}, {});
  fluents_map[s] = mf.make_fluent("s", mf.make_boolean_type(), {},
                                  {parameter("_st", mf.make_integer_type(0, 5))});
  // 7 lies outside 0..5, so it can be no member of s.
  EXPECT_EQ(walked(ef.make_in(number(7), ef.make_fluent_reference(s, {}))), (Texts{"false"}));

  auto flags = mf.make_fluent("flags", mf.make_set_type(mf.make_boolean_type()), {}, {});
  fluents_map[flags] = mf.make_fluent("flags", mf.make_boolean_type(), {},
                                      {parameter("_st", mf.make_boolean_type())});
  // For a set of Booleans the elements are false and true.
  EXPECT_EQ(walked(ef.make_equals(ef.make_fluent_reference(flags, {}), set_of({}))),
            (Texts{"and", "(not flags(false))", "(not flags(true))"}));

  auto n = mf.make_fluent("n", mf.make_integer_type(0, 9), {}, {});
  Node* nr = ef.make_fluent_reference(n, {});
  // Expressions without sets pass through unchanged.
  EXPECT_EQ(walked(ef.make_ge(ef.make_plus({nr, number(1), number(2)}), number(3))),
            (Texts{"(((n + 1) + 2) >= 3)"}));
  EXPECT_EQ(walked(ef.make_equals(nr, number(3))), (Texts{"(n == 3)"}));
}

TEST_F(SetTest, WalkerRefusals) {
  auto x = parameter("x", t);
  // The element is a parameter rather than a known object, so the membership cannot be expanded.
  Node* membership = ef.make_in(ref(x), fr);
  EXPECT_EQ(
      error_text([&] { walked(membership); }),
      "InternalError: Set compiler is not able to handle this expression: " + printed(membership));
  EXPECT_EQ(error_text([&] { walked(ef.make_increase(fr, set_of({ref(o1)}))); }),
            "InternalError: ");
  EXPECT_EQ(error_text([&] { walked(ef.make_forall({x}, {ef.make_in(ref(o1), fr)})); }),
            "InternalError: ");
}

TEST_F(SetTest, DeclarationsStatementsAndMetrics) {
  // c ranges over 1..3 and holds {1, 3}; it becomes a Boolean constant true at 1 and 3 and false
  // by default.
  auto c = mf.make_constant(
      "c", mf.make_set_type(mf.make_integer_type(1, 3)), {}, {},
      {{"", std::make_shared<model::FunctionValueImpl>(set_of({number(1), number(3)}))}});
  auto plain = mf.make_fluent("plain", mf.make_boolean_type(), {}, {});
  auto change_two = mf.make_action(
      "two", {}, false, {},
      {at_start(ef.make_assign(fr, ef.make_union(fr, set_of({ref(o1), ref(o2)}))))}, {});
  auto change_one = mf.make_action("one", {}, false, {},
                                   {ef.make_assign(fr, ef.make_union(fr, set_of({ref(o3)})))}, {});
  auto change_none = mf.make_action("none", {}, false, {}, {ef.make_assign(fr, fr)}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  // Each action is given a cost; the refusals below show that a missing cost is an error.
  for (const auto& a : {change_two, change_one, change_none}) costs->add_cost(a, number(1));
  auto makespan = std::make_shared<model::MinimizeMakespan>();
  Node* goal = at_end(ef.make_equals(fr, set_of({ref(o1)})));
  auto input = problem({change_two, change_one, change_none}, {f, plain}, {c},
                       {goal, at_start(ef.make_assign(fr, set_of({})))}, {costs, makespan});
  auto output = SetCompiler(input).get_problem();

  auto compiled_f = output->fluents.at("f");
  EXPECT_TRUE(compiled_f->type()->is_boolean());
  ASSERT_EQ(compiled_f->parameters().size(), 1u);
  EXPECT_EQ(compiled_f->parameters()[0]->name(), "_st");
  EXPECT_EQ(compiled_f->parameters()[0]->type(), t);
  EXPECT_EQ(output->fluents.at("plain"), plain);

  auto compiled_c = output->constants.at("c");
  EXPECT_TRUE(compiled_c->type()->is_boolean());
  // The constant's parameter is named st, unlike the _st of compiled fluents.
  EXPECT_EQ(compiled_c->parameters()[0]->name(), "st");
  auto value = compiled_c->value();
  EXPECT_EQ(value->default_value(), ef.make_boolean_constant(false));
  EXPECT_EQ(value->assignment({number(1)}), ef.make_boolean_constant(true));
  EXPECT_EQ(value->assignment({number(2)}), ef.make_boolean_constant(false));
  EXPECT_EQ(value->assignment({number(3)}), ef.make_boolean_constant(true));

  // A timed assignment splits into one timed assignment per added element.
  EXPECT_EQ(statements(output->actions.at("two")),
            (Texts{"[start] (f(o1) := true)", "[start] (f(o2) := true)"}));
  EXPECT_EQ(statements(output->actions.at("one")), (Texts{"(f(o3) := true)"}));
  // An assignment that changes nothing becomes true.
  EXPECT_EQ(statements(output->actions.at("none")), (Texts{"true"}));
  // The goal stays one statement; the initial assignment splits into three.
  EXPECT_EQ(output->expressions.size(), 4u);

  ASSERT_EQ(output->metrics.size(), 2u);
  EXPECT_EQ(output->metrics[0]->kind, model::MINIMIZE_ACTION_COST);
  // The cost metric is rebuilt for the compiled actions, while the makespan metric is passed
  // through as is.
  EXPECT_NE(output->metrics[0], costs);
  EXPECT_EQ(output->metrics[1], makespan);
}

TEST_F(SetTest, ActionsReferToTheirOwnParameters) {
  auto x = parameter("x", t);
  auto add = mf.make_action("add", {}, false, {x},
                            {at_end(ef.make_assign(fr, ef.make_union(fr, set_of({ref(o1)})))),
                             at_start(ef.make_not(ef.make_in(ref(o2), fr))),
                             at_start(ef.make_not(ef.make_equals(ref(x), ref(o3))))},
                            {});
  auto output = SetCompiler(problem({add}, {f}, {}, {})).get_problem();
  auto compiled = output->actions.at("add");
  ASSERT_EQ(compiled->parameters().size(), 1u);
  // The compiled action gets its own parameter object, and its statements refer to it instead of
  // x.
  EXPECT_NE(compiled->parameters()[0], x);
  EXPECT_TRUE(compiled->expressions.count(
      at_start(ef.make_not(ef.make_equals(ref(compiled->parameters()[0]), ref(o3))))));
  EXPECT_FALSE(compiled->expressions.count(at_start(ef.make_not(ef.make_equals(ref(x), ref(o3))))));

  // Grounding the output leaves no parameter reference in any statement.
  auto ground = model::Grounder(output, false, true).get_problem();
  model::CheckContainsWalker parameters(env, PARAMETER_REFERENCE);
  for (const auto& [name, action] : ground->actions) {
    for (Node* statement : action->expressions)
      EXPECT_FALSE(parameters(statement)) << printed(statement);
  }
}

TEST_F(SetTest, Refusals) {
  auto infinite = mf.make_fluent("big", mf.make_set_type(mf.make_integer_type()), {}, {});
  // A set over unbounded integers has no finite list of elements to expand.
  EXPECT_EQ(error_text([&] { SetCompiler(problem({}, {infinite}, {}, {})).get_problem(); }),
            "InternalError: Infinite sets are not supported: set(integer)");
  auto effect = std::make_shared<model::SimulatedEffectImpl>();
  effect->timing = ef.make_end_anchor();
  auto simulated = mf.make_action("sim", {}, false, {}, {}, {effect});
  EXPECT_EQ(error_text([&] { SetCompiler(problem({simulated}, {f}, {}, {})).get_problem(); }),
            "InternalError: Set compiler cannot be applied to problem with simulated effects");
  auto act = mf.make_action("act", {}, false, {}, {}, {});
  auto costs = std::make_shared<model::MinimizeActionCost>();
  EXPECT_EQ(error_text([&] {
              SetCompiler(problem({act}, {f}, {}, {}, {costs, costs})).get_problem();
            }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");
  EXPECT_EQ(error_text([&] { SetCompiler(problem({act}, {f}, {}, {}, {costs})).get_problem(); }),
            "InternalError: The following action does not have a cost: act");
  auto valueless = mf.make_constant("valueless", set_of_t, {}, {}, {});
  EXPECT_EQ(error_text([&] { SetCompiler(problem({}, {}, {valueless}, {})).get_problem(); }),
            "map::at");
}

TEST_F(SetTest, PlansMapBackToSetValues) {
  auto g = mf.make_fluent("g", mf.make_integer_type(0, 9), {}, {});
  auto act = mf.make_action("act", {}, false, {}, {}, {});
  auto other = mf.make_action("other", {}, false, {}, {at_start(ef.make_in(ref(o1), fr))}, {});
  SetCompiler compiler(problem({act, other}, {f, g}, {}, {}));
  auto output = compiler.get_problem();
  auto s = output->fluents.at("f");
  // Builds the post-condition term saying whether object o is in the compiled f.
  auto member = [&](const std::shared_ptr<model::InstanceImpl>& o, bool value) {
    return ef.make_equals(ef.make_fluent_reference(s, {ref(o)}), ef.make_boolean_constant(value));
  };
  Node* g_is_5 = ef.make_equals(ef.make_fluent_reference(g, {}), number(5));

  auto plan = std::make_shared<POTPlan>(env);
  auto first = plan->add_step(
      rational(0), output->actions.at("act"), {},
      ef.make_and(std::vector<Node*>{member(o1, true), member(o2, false), g_is_5}), o1);
  auto second = plan->add_step(
      rational(1), output->actions.at("other"), {},
      ef.make_and(std::vector<Node*>{member(o1, false), member(o2, false), g_is_5}), nullptr);
  plan->add_precedence(first, second);
  auto back = std::dynamic_pointer_cast<POTPlan>(compiler.map_back(plan));
  ASSERT_TRUE(back);
  auto steps = back->steps_by_id();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->action, act);
  // The member terms fold back into one set equality on the input's f: o1 true and o2 false give
  // {o1}; g == 5 is kept as it stands.
  EXPECT_EQ(printed(steps[0]->post_condition), "((g == 5) and (f == {o1}))");
  EXPECT_EQ(steps[0]->post_condition->children[1]->children[0], fr);
  // The mapped step keeps no instance, although the input step carried o1.
  EXPECT_EQ(steps[0]->instance, nullptr);
  EXPECT_TRUE(steps[0]->has_duration);
  EXPECT_EQ(steps[1]->action, other);
  // With no member true, no set equality is added and only g == 5 remains.
  EXPECT_EQ(steps[1]->post_condition->n, 1u);
  EXPECT_EQ(steps[1]->post_condition->children[0], g_is_5);
  EXPECT_EQ(back->get_predecessors(steps[1]), POTPlan::StepSet{steps[0]});

  auto stranger = mf.make_action("stranger", {}, false, {}, {}, {});
  // map_forward returns a tuple whose second item is the action; an unknown action maps to null
  // rather than raising an error.
  EXPECT_EQ(std::get<1>(compiler.map_forward(nullptr, stranger, {})[0]), nullptr);
  EXPECT_EQ(std::get<1>(compiler.map_forward(nullptr, act, {})[0]), output->actions.at("act"));
  auto unknown = std::make_shared<TimeTriggeredPlan>(env);
  unknown->add_step(std::make_shared<TimeTriggeredStep>(rational(0), stranger, std::vector<Node*>{},
                                                        nullptr, nullptr));
  const std::string message = "InternalError: Found an action that is unknown to the set compiler!";
  EXPECT_EQ(error_text([&] { compiler.map_back(unknown); }), message);
  EXPECT_EQ(error_text([&] { compiler.map_forward(unknown); }), message);
  EXPECT_EQ(error_text([&] { compiler.map_back(nullptr, stranger, {}); }), message);
  EXPECT_EQ(error_text([&] { compiler.map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Unknown plan kind to be converted by the set compiler");
}

TEST(SetChain, GroundPlanMapsBackWithSetValues) {
  Environment env;
  auto problem = parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/compilers/visiting.anml");
  auto chain = model::validator_chain(problem);
  // The transformers run in the order grounder, then sets.
  ASSERT_EQ(chain.transformers().size(), 2u);  // grounder, sets
  auto compiled = chain.problem();
  EXPECT_FALSE(compiled->has_sets());

  std::string shop_visit;
  for (const auto& [name, action] : compiled->actions) {
    // Maps an action back through the sets step first and the grounder second, the reverse of the
    // order in which they were applied, to find the ground visit of shop.
    auto [instance, lifted, values] = chain.transformers()[0]->map_back(
        nullptr, std::get<1>(chain.transformers()[1]->map_back(nullptr, action, {})), {});
    if (values.size() == 1 &&
        env.expression_factory.get_instance_from_reference(values[0])->name() == "shop") {
      shop_visit = name;
    }
  }
  ASSERT_FALSE(shop_visit.empty());
  auto& ef = env.expression_factory;
  auto visited = compiled->fluents.at("visited");
  Node* home = ef.make_instance_reference(problem->instances_by_name.at("home"));
  Node* shop = ef.make_instance_reference(problem->instances_by_name.at("shop"));
  // visited(home) and visited(shop) both true fold back into visited == {home, shop}.
  Node* post = ef.make_and(std::vector<Node*>{
      ef.make_equals(ef.make_fluent_reference(visited, {home}), ef.make_boolean_constant(true)),
      ef.make_equals(ef.make_fluent_reference(visited, {shop}), ef.make_boolean_constant(true))});
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), compiled->actions.at(shop_visit),
                                                     std::vector<Node*>{}, rational(1), post,
                                                     nullptr));
  auto back = std::static_pointer_cast<TimeTriggeredPlan>(chain.map_back(plan));
  EXPECT_EQ(text_of(*back), "0: visit(shop) [1]\n");
  const auto& step = back->steps.at(rational(0)).at(0);
  EXPECT_EQ(step->action, problem->actions.at("visit"));
  std::ostringstream text;
  text << print_expression(step->post_condition);
  EXPECT_EQ(text.str(), "((visited == {home, shop}))");

  // The mapped-back plan is checked against the original problem, sets included.
  const ValidationResult verdict = TTValidator(env, problem).validate(back);
  EXPECT_TRUE(verdict.valid) << verdict.violation;
}

}  // namespace
}  // namespace dravo::testing

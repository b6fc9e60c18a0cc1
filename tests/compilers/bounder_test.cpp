/*
 * Tests for the Bounder, which rebuilds a flattened problem over the objects of a second, bounding
 * problem. The fixture builds one input problem. Each test edits `input` if needed and then calls
 * bound(), which pairs that input with a bounding problem made of type T and the given objects. It
 * keeps the resulting Bounder in `bounder`, so later map_back calls in the same test go through
 * it. The checks cover the per-type `_is_active_<type>` constants, the default initial values
 * given to objects the input lacks, the activity guards on actions, the ordering of metrics, the
 * refused inputs, and how plans map back.
 */
#include "compilers/bounder.hpp"

#include <algorithm>

#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "structured_problem_support.hpp"

namespace dravo::testing {
namespace {

using model::Bounder;

// A flat problem over type T with objects a and b: fluents at(T) boolean,
// level(T) integer, share(T) rational, next(T) of type T, link(T, T) boolean,
// and the action go(T from, T to, integer n).
class BounderTest : public StructuredProblemTest {
 protected:
  // One fluent of each value kind (boolean, integer, rational, object of T) plus a two-argument
  // one, so AddedObjectsAreInactiveAndFixed can check the default that each kind receives for a
  // new object.
  BounderTest() {
    at = mf.make_fluent("at", boolean_type(), {}, {parameter("t", T)});
    level = mf.make_fluent("level", integer_type(), {}, {parameter("t", T)});
    share = mf.make_fluent("share", mf.make_rational_type(), {}, {parameter("t", T)});
    next = mf.make_fluent("next", T, {}, {parameter("t", T)});
    link = mf.make_fluent("link", boolean_type(), {}, {parameter("x", T), parameter("y", T)});
    from = parameter("from", T);
    to = parameter("to", T);
    n = parameter("n", integer_type());
    // go needs at(from) at start and sets at(to) to true at start; its integer n is used only by
    // the cost expression in ActionCostMetricComesLast.
    go = mf.make_action(
        "go", {}, false, {from, to, n},
        {at_start(apply(at, {ref(from)})),
         at_start(ef.make_assign(apply(at, {ref(to)}), ef.make_boolean_constant(true)))},
        {});
    // Only a and b belong to the input; c is built by the fixture but appears only in bounding
    // lists, so passing it counts as adding an object.
    input.types = {T};
    input.objects = {a, b};
    input.fluents = {at, level, share, next, link};
    input.actions = {go};
    // The only input statement, at(a) := true, is left out by added_statements and is checked to
    // survive bounding even when a is dropped.
    input.statements = {
        at_start(ef.make_assign(apply(at, {ref(a)}), ef.make_boolean_constant(true)))};
  }

  // The bounding problem always declares type T alone, whatever input.types holds.
  // make_problem(input) runs here, so a test's edits to `input` must come before this call. Each
  // call replaces `bounder`.
  std::shared_ptr<model::ProblemInstanceImpl> bound(
      const std::vector<std::shared_ptr<model::InstanceImpl>>& objects) {
    ProblemParts bounding;
    bounding.types = {T};
    bounding.objects = objects;
    bounder = std::make_shared<Bounder>(make_problem(input), make_problem(bounding));
    return bounder->get_problem();
  }

  // The statements of `output` that the input problem does not have.
  std::vector<Node*> added_statements(const model::ProblemInstanceImpl& output) {
    // Statements are compared as node pointers. This works because the tests rely on the factory
    // returning the same node for equal expressions, so a freshly built expression compares equal
    // to the bounder's own.
    std::vector<Node*> added;
    for (Node* statement : output.expressions) {
      if (std::find(input.statements.begin(), input.statements.end(), statement) ==
          input.statements.end()) {
        added.push_back(statement);
      }
    }
    return added;
  }

  // Builds an at-start assignment of `value` to the applied fluent, the form the tests expect for
  // the initial values of added objects.
  Node* initially(const std::shared_ptr<model::FluentImpl>& fluent, const std::vector<Node*>& args,
                  Node* value) {
    return at_start(ef.make_assign(apply(fluent, args), value));
  }

  std::shared_ptr<model::UserTypeImpl> T = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", T);
  std::shared_ptr<model::InstanceImpl> b = mf.make_instance("b", T);
  std::shared_ptr<model::InstanceImpl> c = mf.make_instance("c", T);
  std::shared_ptr<model::FluentImpl> at, level, share, next, link;
  ParameterPtr from, to, n;
  std::shared_ptr<model::ActionImpl> go;
  ProblemParts input;
  // Null until bound() is first called.
  std::shared_ptr<Bounder> bounder;
};

// With the bounding objects equal to the input's, every object is active. The constant takes one
// parameter named p, and the fluents and type pass through as the same objects.
TEST_F(BounderTest, TheSameObjectsAddNothing) {
  auto output = bound({a, b});
  auto active = output->constants.at("_is_active_T");
  EXPECT_EQ(active->type(), boolean_type());
  ASSERT_EQ(active->arity(), 1u);
  EXPECT_EQ(active->parameters()[0]->name(), "p");
  const auto& values = active->value()->assignments();
  EXPECT_EQ(values.size(), 2u);
  EXPECT_EQ(values.at({ref(a)}), ef.make_boolean_constant(true));
  EXPECT_EQ(values.at({ref(b)}), ef.make_boolean_constant(true));
  EXPECT_TRUE(added_statements(*output).empty());
  EXPECT_EQ(output->fluents.at("at"), at);
  EXPECT_EQ(output->user_types.at("T"), T);
}

// Adding c marks it inactive and gives each ground fluent that mentions c the default of its value
// type: false, 0, rational 0, and for the T-valued next the first object of T by name, a.
TEST_F(BounderTest, AddedObjectsAreInactiveAndFixed) {
  auto output = bound({a, b, c});
  const auto& values = output->constants.at("_is_active_T")->value()->assignments();
  EXPECT_EQ(values.at({ref(c)}), ef.make_boolean_constant(false));
  EXPECT_EQ(values.at({ref(a)}), ef.make_boolean_constant(true));
  EXPECT_EQ(output->instances_by_name.size(), 3u);

  auto added = added_statements(*output);
  std::vector<Node*> expected{
      initially(at, {ref(c)}, ef.make_boolean_constant(false)),
      initially(level, {ref(c)}, integer_constant(0)),
      initially(share, {ref(c)}, ef.make_rational_constant(rational(0))),
      initially(next, {ref(c)}, ref(a)),  // the first object of T by name
  };
  // link(x, y) for every pair with c on either side, once each.
  for (const auto& other : {a, b, c}) {
    expected.push_back(initially(link, {ref(c), ref(other)}, ef.make_boolean_constant(false)));
    if (other != c) {
      expected.push_back(initially(link, {ref(other), ref(c)}, ef.make_boolean_constant(false)));
    }
  }
  // Both lists are sorted by pointer because the test checks only which statements are added, not
  // their order.
  std::sort(added.begin(), added.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(added, expected);
}

// "_first" sorts before "a" because '_' comes before 'a' in character order, so the default for
// next of the added object is that object itself.
TEST_F(BounderTest, DefaultObjectMayBeAnAddedOne) {
  auto first = mf.make_instance("_first", T);
  auto output = bound({a, b, first});
  auto added = added_statements(*output);
  EXPECT_NE(std::find(added.begin(), added.end(), initially(next, {ref(first)}, ref(first))),
            added.end());
}

// The bounding objects are other_a (type U but named a), b (type T) and r (the root object type).
// The input also declares a user type literally named "object".
TEST_F(BounderTest, ObjectsAreMatchedByNameAndTypesByIdentity) {
  auto U = mf.make_user_type("U");
  input.types = {T, U};
  // Another object named a (of type U) is still active; the root type
  // "object" is another type object than a user type of that name.
  auto other_a = mf.make_instance("a", U);
  auto named_object = mf.make_user_type("object");
  input.types.push_back(named_object);
  auto rooted = mf.make_instance("r", mf.make_object_type());
  // Although bound() declares only T in the bounding problem, the objects of U and of the root
  // type are still accepted.
  auto output = bound({other_a, b, rooted});

  // The output's "a" is the bounding object, showing that objects are matched by name and not by
  // type.
  EXPECT_EQ(output->instances_by_name.at("a"), other_a);
  EXPECT_EQ(output->instances_by_name.at("r"), rooted);
  EXPECT_EQ(output->constants.at("_is_active_U")->value()->assignments().at({ref(other_a)}),
            ef.make_boolean_constant(true));
  // The user type named "object" gets an empty activity map: r belongs to the root type, which is
  // a different type object.
  EXPECT_TRUE(output->constants.at("_is_active_object")->value()->assignments().empty());
  // Objects of T in the bounding problem: only b. The input's a is gone,
  // though the input statement on it is carried over.
  EXPECT_EQ(output->constants.at("_is_active_T")->value()->assignments().size(), 1u);
  // The input statement on a is carried over unchanged even though a is no longer an object of the
  // output.
  EXPECT_EQ(output->expressions.count(input.statements[0]), 1u);
  // r is added (the input has no r) but is of no type with fluents.
  EXPECT_TRUE(added_statements(*output).empty());
}

// wait has only an integer parameter, so it should gain no guards at all.
TEST_F(BounderTest, ActionsGuardEachUserTypedParameter) {
  auto wait = mf.make_action("wait", {}, false, {parameter("k", integer_type())}, {}, {});
  input.actions.push_back(wait);
  auto output = bound({a, b});

  auto bounded_go = output->actions.at("go");
  ASSERT_EQ(bounded_go->parameters().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The bounded go gets new parameter objects with the same names and types, so expressions
    // built from the old parameters do not match its body.
    EXPECT_NE(bounded_go->parameters()[i], go->parameters()[i]);
    EXPECT_EQ(bounded_go->parameters()[i]->name(), go->parameters()[i]->name());
    EXPECT_EQ(bounded_go->parameters()[i]->type(), go->parameters()[i]->type());
  }
  auto active = output->constants.at("_is_active_T");
  Node* new_from = ref(bounded_go->parameters()[0]);
  Node* new_to = ref(bounded_go->parameters()[1]);
  // Compared as a set because the order of the body is not part of what is checked. Only from and
  // to, the T-typed parameters, get an activity guard; n, being an integer, gets none.
  std::set<Node*> body(bounded_go->expressions.begin(), bounded_go->expressions.end());
  EXPECT_EQ(body, (std::set<Node*>{
                      at_start(apply(active, {new_from})),
                      at_start(apply(active, {new_to})),
                      at_start(apply(at, {new_from})),
                      at_start(ef.make_assign(apply(at, {new_to}), ef.make_boolean_constant(true))),
                  }));
  // The guard prints with the parameter's name, since the new parameter keeps the name "from".
  EXPECT_EQ(printed(at_start(apply(active, {new_from}))), "[start] _is_active_T(from)");
  EXPECT_TRUE(output->actions.at("wait")->expressions.empty());
}

// U has no objects in the bounding problem, yet its constant still has a value, as an empty map.
TEST_F(BounderTest, TypesWithoutObjectsStillGetAnActivityConstant) {
  auto U = mf.make_user_type("U");
  input.types = {T, U};
  auto output = bound({a, b});
  auto active = output->constants.at("_is_active_U");
  ASSERT_TRUE(active->value());
  EXPECT_TRUE(active->value()->assignments().empty());
}

// The input lists the cost metric first and makespan second; the output moves the action-cost
// metric to the end.
TEST_F(BounderTest, ActionCostMetricComesLast) {
  auto costs = std::make_shared<model::MinimizeActionCost>();
  costs->add_cost(go, ef.make_plus(ref(n), integer_constant(1)));
  auto makespan = std::make_shared<model::MinimizeMakespan>();
  input.metrics = {costs, makespan};
  auto output = bound({a, b});

  ASSERT_EQ(output->metrics.size(), 2u);
  EXPECT_EQ(output->metrics[0], makespan);
  ASSERT_EQ(output->metrics[1]->kind, model::MINIMIZE_ACTION_COST);
  auto& bounded_costs = static_cast<model::MinimizeActionCost&>(*output->metrics[1]);
  auto bounded_go = output->actions.at("go");
  // The cost n + 1 is rewritten to use the bounded go's third parameter, the new n.
  EXPECT_EQ(bounded_costs.costs.at(bounded_go),
            ef.make_plus(ref(bounded_go->parameters()[2]), integer_constant(1)));
}

TEST_F(BounderTest, Refusals) {
  // Each case copies `input`, changes one thing and bounds it against a problem holding only a;
  // error_text returns the text of the error raised while building the problem.
  auto refused = [&](ProblemParts parts) {
    ProblemParts bounding;
    bounding.objects = {a};
    return error_text([&] { Bounder(make_problem(parts), make_problem(bounding)).get_problem(); });
  };
  ProblemParts structured = input;
  // Gives type T a fluent of its own. T is shared by every copy of `input`, so its fluents are
  // cleared right after this case so that later cases stay flat.
  member_fluent(T, {"T"}, "f", boolean_type());
  EXPECT_EQ(refused(structured),
            "InternalError: The bounding phase can be only applied to flattened models!");
  T->fluents.clear();

  ProblemParts two_costs = input;
  two_costs.metrics = {std::make_shared<model::MinimizeActionCost>(),
                       std::make_shared<model::MinimizeActionCost>()};
  EXPECT_EQ(refused(two_costs), "InternalError: Multiple MINIMIZE_ACTION_COST metrics");

  ProblemParts no_cost = input;
  no_cost.metrics = {std::make_shared<model::MinimizeActionCost>()};
  // The only cost metric has no entry for go, which is refused.
  EXPECT_EQ(refused(no_cost), "InternalError: The following action does not have a cost: go");

  ProblemParts unbounded = input;
  // A fluent with an integer parameter cannot be grounded over objects, which is refused.
  unbounded.fluents.push_back(
      mf.make_fluent("count", boolean_type(), {}, {parameter("k", integer_type())}));
  EXPECT_EQ(refused(unbounded),
            "InvalidParameterError: The problem instance contains a non-groundable fluent.");

  ProblemParts other_type = input;
  auto W = mf.make_user_type("W");
  // W is missing from input.types, so an action parameter of type W is refused.
  other_type.actions.push_back(mf.make_action("jump", {}, false, {parameter("w", W)}, {}, {}));
  EXPECT_EQ(refused(other_type),
            "InternalError: Found a parameter of a user type that the problem does not declare: W");
}

TEST_F(BounderTest, MapsPlansBackOnly) {
  auto output = bound({a, b, c});
  auto bounded_go = output->actions.at("go");
  // The post-condition mixes a conjunct on an input object (a), one that mentions the added object
  // c, and one with no fluent at all.
  Node* post = ef.make_and({
      ef.make_equals(apply(at, {ref(a)}), ef.make_boolean_constant(true)),
      ef.make_equals(apply(link, {ref(a), ref(c)}), ef.make_boolean_constant(false)),
      ef.make_equals(integer_constant(1), integer_constant(1)),
  });
  std::vector<Node*> parameters{ref(a), ref(b), integer_constant(2)};
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(1), bounded_go, parameters,
                                                     rational(3), post, a));
  plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(1), bounded_go, parameters,
      ef.make_and({ef.make_equals(apply(at, {ref(c)}), ef.make_boolean_constant(true))}), nullptr));

  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(bounder->map_back(plan));
  ASSERT_TRUE(back);
  // Both steps were added at time 1, so they come back together under that time.
  const auto& steps = back->get_steps().at(rational(1));
  ASSERT_EQ(steps.size(), 2u);
  // Mapping back restores the input's go, keeps the parameters and duration, and clears the
  // instance.
  EXPECT_EQ(steps[0]->action, go);
  EXPECT_EQ(steps[0]->parameters, parameters);
  EXPECT_EQ(steps[0]->duration, rational(3));
  EXPECT_EQ(steps[0]->instance, nullptr);
  // Only the conjunct mentioning c is dropped; the one on a and the constant one are kept.
  EXPECT_EQ(steps[0]->post_condition,
            ef.make_and({ef.make_equals(apply(at, {ref(a)}), ef.make_boolean_constant(true)),
                         ef.make_equals(integer_constant(1), integer_constant(1))}));
  // The second step's only conjunct mentions c, so an empty conjunction remains; a step without a
  // duration stays without one.
  EXPECT_EQ(steps[1]->post_condition, ef.make_and(std::vector<Node*>{}));
  EXPECT_FALSE(steps[1]->has_duration);

  // The first POT step has no duration and the second has duration 1, which lets them be told
  // apart after mapping, whatever order steps_by_id returns.
  auto pot = std::make_shared<POTPlan>(env);
  auto first = pot->add_step(rational(0), bounded_go, parameters, nullptr, nullptr);
  auto second = pot->add_step(rational(0), bounded_go, parameters, rational(1), nullptr, nullptr);
  pot->add_precedence(first, second);
  auto pot_back = std::dynamic_pointer_cast<POTPlan>(bounder->map_back(pot));
  ASSERT_TRUE(pot_back);
  auto ordered = pot_back->steps_by_id();
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0]->action, go);
  auto later = ordered[0]->has_duration ? ordered[0] : ordered[1];
  auto earlier = ordered[0]->has_duration ? ordered[1] : ordered[0];
  EXPECT_EQ(pot_back->get_predecessors(later), POTPlan::StepSet{earlier});

  // An empty plan pointer has no known kind. All per-action mappings, and mapping a plan forward,
  // are refused.
  EXPECT_EQ(error_text([&] { bounder->map_back(std::shared_ptr<Plan>()); }),
            "InternalError: Unknown plan kind to be converted by bounder");
  EXPECT_EQ(error_text([&] { bounder->map_back(nullptr, bounded_go, {}); }),
            "InternalError: Not supported!");
  EXPECT_EQ(error_text([&] { bounder->map_forward(nullptr, go, {}); }),
            "InternalError: Not supported!");
  EXPECT_EQ(error_text([&] { bounder->map_forward(plan); }), "InternalError: Not supported!");
  EXPECT_EQ(error_text([&] {
              auto foreign = std::make_shared<TimeTriggeredPlan>(env);
              // A plan that uses the input's go, rather than the bounder's own action, is refused
              // when mapped back.
              foreign->add_step(std::make_shared<TimeTriggeredStep>(rational(0), go, parameters,
                                                                    nullptr, nullptr));
              bounder->map_back(foreign);
            }),
            "InternalError: Found an action that is unknown to the bounder!");
}

}  // namespace
}  // namespace dravo::testing

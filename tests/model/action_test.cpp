/*
 * Exercises the model factory's actions: how they print, and what they report about their body,
 * namely an uncertain duration, intermediate conditions and effects, forall and continuous change.
 * Fixture helpers build :in assigns on the duration anchor, at-start temporal expressions and
 * start-plus-offset terms over one integer fluent x. Further tests check interning: equal
 * arguments to make_action return the same pointer, while a different parameter object, process
 * flag, simulated effect, second argument or body gives another action. A released action leaves
 * the registry, and ActionLt orders actions by name.
 */
#include "model/action.hpp"
#include "model/simulated_effect.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::ActionImpl;

class ActionTest : public ModelTest {
 protected:
  // Builds a non-process action with no parameters and no simulated effects, so only the body and
  // name vary.
  std::shared_ptr<ActionImpl> action(const std::vector<Node*>& body,
                                     const std::string& name = "a") {
    return mf.make_action(name, {}, false, {}, body, {});
  }

  Node* duration_in(Node* interval) {
    return ef.make_in_assign(ef.make_duration_anchor(), interval);
  }
  Node* at_start(Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()), body);
  }
  Node* start_plus(long offset) {
    return ef.make_plus(ef.make_start_anchor(), integer_constant(offset));
  }

  std::shared_ptr<model::FluentImpl> x = mf.make_fluent("x", mf.make_integer_type(), {}, {});
  Node* x_ref = ef.make_fluent_reference(x, {});
};

// Parameters print as type then name. An empty body prints only braces, and the process flag does
// not change the text.
TEST_F(ActionTest, ParametersAndText) {
  auto robot = mf.make_user_type("Robot");
  auto location = mf.make_user_type("Location");
  Node* goal = at_start(ef.make_assign(x_ref, integer_constant(1)));
  auto move = mf.make_action("move", {}, false, {parameter("r", robot), parameter("to", location)},
                             {goal}, {});
  EXPECT_EQ(text_of(move), "action move(Robot r, Location to) {\n[start] (x := 1);\n};");
  EXPECT_EQ(text_of(action({})), "action a() {\n};");
  EXPECT_EQ(text_of(mf.make_action("p", {}, true, {}, {}, {})), "action p() {\n};");

  // An action constructed directly refuses a second parameter named x even with another type, and
  // keeps the two it has.
  auto candidate = std::make_shared<ActionImpl>(env, "b", model::Path{}, false);
  candidate->add_parameter(parameter("x", robot));
  candidate->add_parameter(parameter("y", robot));  // same type, other name
  EXPECT_EQ(error_text([&] { candidate->add_parameter(parameter("x", location)); }),
            "RedefinitionError: Parameter 'x' already defined for this action");
  EXPECT_EQ(candidate->parameters().size(), 2u);

  // The factory makes the registered action the owner of its parameters.
  auto owner = move->parameters()[0]->owner().lock();
  EXPECT_EQ(owner.get(), static_cast<model::ParametricObject*>(move.get()));
}

// Uncertainty is read from an :in assign on the duration anchor at top level, with or without an
// at-start wrapper; the same assign nested in a forall is not seen. The non-strict form is true
// for any such assign. The strict form needs differing bounds: [3,7] counts, [5,5] does not.
TEST_F(ActionTest, DurationUncertainty) {
  struct Case {
    std::vector<Node*> body;
    bool uncertain;
    bool strictly_uncertain;
  };
  Node* certain = duration_in(ef.make_closed_interval(integer_constant(5), integer_constant(5)));
  Node* range = duration_in(ef.make_closed_interval(integer_constant(3), integer_constant(7)));
  // A one-bound interval [5] is certain (it has no second bound to differ).
  Node* point = duration_in(ef.make_point_interval(integer_constant(5)));
  Node* nested = ef.make_forall({}, {range});
  const Case cases[] = {
      {{certain}, true, false},
      {{range}, true, true},
      {{at_start(certain)}, true, false},
      {{at_start(range)}, true, true},
      {{point}, true, false},
      {{}, false, false},
      {{nested}, false, false},
      {{range, point}, true, true},  // the node created first decides
  };
  for (const auto& c : cases) {
    auto a = action(c.body);
    // Printing the action's text on failure identifies which case broke.
    EXPECT_EQ(a->is_temporally_uncertain(false), c.uncertain) << text_of(a);
    EXPECT_EQ(a->is_temporally_uncertain(true), c.strictly_uncertain) << text_of(a);
  }
}

// An interval from start to end is not intermediate. The early interval [start, start+3] and a
// contains-node over [start, end] are. A condition on either counts as an intermediate expression,
// while an assignment only sets has_intermediate_effects and is not listed.
TEST_F(ActionTest, IntermediateStatements) {
  Node* over_all = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor()),
      ef.make_gt(x_ref, integer_constant(0)));
  Node* early = ef.make_closed_interval(ef.make_start_anchor(), start_plus(3));
  Node* condition = ef.make_temporal_expression(early, ef.make_gt(x_ref, integer_constant(0)));
  Node* assignment = ef.make_temporal_expression(early, ef.make_assign(x_ref, integer_constant(1)));
  Node* contained = ef.make_temporal_expression(
      ef.make_contains(ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor()),
                       nullptr, ""),
      ef.make_gt(x_ref, integer_constant(0)));

  EXPECT_FALSE(action({over_all, at_start(ef.make_assign(x_ref, integer_constant(2)))})
                   ->has_intermediate_effects());

  auto a = action({over_all, condition, assignment, contained});
  EXPECT_TRUE(a->has_intermediate_effects());
  EXPECT_EQ(a->intermediate_expressions(), (std::unordered_set<Node*>{condition, contained}));

  auto assignment_only = action({assignment});
  EXPECT_TRUE(assignment_only->has_intermediate_effects());
  EXPECT_TRUE(assignment_only->intermediate_expressions().empty());
}

TEST_F(ActionTest, ContinuousChangeAndForall) {
  auto p = parameter("p", mf.make_integer_type());
  // An increase by the time anchor counts as continuous change, and wrapping it in forall also
  // sets has_forall.
  Node* with_time = ef.make_forall({p}, {ef.make_increase(x_ref, ef.make_time_anchor())});
  auto a = action({with_time});
  EXPECT_TRUE(a->has_forall());
  EXPECT_TRUE(a->has_continuous_change());
  auto b = action({at_start(ef.make_assign(x_ref, integer_constant(1)))});
  EXPECT_FALSE(b->has_forall());
  EXPECT_FALSE(b->has_continuous_change());
  EXPECT_FALSE(action({})->has_forall());
}

// Equal name, second argument, flag, parameters, body and effects return the interned pointer.
TEST_F(ActionTest, InterningComparesEverything) {
  auto robot = mf.make_user_type("Robot");
  auto r = parameter("r", robot);
  Node* body = at_start(ef.make_assign(x_ref, integer_constant(1)));
  auto go = mf.make_action("go", {"Robot"}, false, {r}, {body}, {});
  EXPECT_EQ(mf.make_action("go", {"Robot"}, false, {r}, {body}, {}), go);

  // Parameters compare by identity: equal names give another action, same hash.
  auto other_r = parameter("r", robot);
  auto go_other = mf.make_action("go", {"Robot"}, false, {other_r}, {body}, {});
  EXPECT_NE(go_other, go);
  // The hash ignores parameter identity, so two actions that differ only in their parameter
  // objects collide but stay distinct.
  EXPECT_EQ(model::ActionHash()(go.get()), model::ActionHash()(go_other.get()));
  EXPECT_EQ(other_r->owner().lock().get(), static_cast<model::ParametricObject*>(go_other.get()));

  // The process flag and the simulated effects are part of an action's identity.
  auto process = mf.make_action("go", {"Robot"}, true, {r}, {body}, {});
  EXPECT_NE(process, go);
  EXPECT_TRUE(process->is_process());
  EXPECT_EQ(r->owner().lock().get(), static_cast<model::ParametricObject*>(process.get()))
      << "a new action made with the same parameters takes them over";
  auto effect = std::make_shared<model::SimulatedEffectImpl>(
      model::SimulatedEffectImpl{ef.make_start_anchor(), {x_ref}, nullptr});
  auto simulated = mf.make_action("go", {"Robot"}, false, {r}, {body}, {effect});
  EXPECT_NE(simulated, go);
  EXPECT_EQ(simulated->simulated_effects().size(), 1u);
  // The same effect pointer interns back to the same simulated action.
  EXPECT_EQ(mf.make_action("go", {"Robot"}, false, {r}, {body}, {effect}), simulated);

  EXPECT_NE(mf.make_action("go", {"Other"}, false, {r}, {body}, {}), go);
  EXPECT_NE(mf.make_action("go", {"Robot"}, false, {r}, {}, {}), go);
}

// When make_action returns an existing action, the parameters' owner stays that action.
TEST_F(ActionTest, OwnersStayWhenAnEqualActionExists) {
  auto r = parameter("r", mf.make_user_type("Robot"));
  auto first = mf.make_action("go", {}, false, {r}, {}, {});
  EXPECT_EQ(mf.make_action("go", {}, false, {r}, {}, {}), first);
  EXPECT_EQ(r->owner().lock().get(), static_cast<model::ParametricObject*>(first.get()));
}

TEST_F(ActionTest, ReleasedActionsLeaveTheRegistry) {
  // Only a weak_ptr holds the result, so the action dies at once and leaves the registry. The next
  // call builds a fresh one, which equal calls return while it lives.
  std::weak_ptr<ActionImpl> weak = action({}, "gone");
  EXPECT_TRUE(weak.expired());
  auto fresh = action({}, "gone");
  EXPECT_TRUE(fresh);
  EXPECT_EQ(action({}, "gone"), fresh);
}

TEST_F(ActionTest, OrderByName) {
  // Names are compared by character code: "Move" < "move" because uppercase comes first, a prefix
  // such as "go" sorts before "go2", and equal names are not less.
  model::ActionLt less;
  EXPECT_TRUE(less(action({}, "Move"), action({}, "move")));
  EXPECT_TRUE(less(action({}, "go"), action({}, "go2")));
  EXPECT_FALSE(less(action({}, "go"), action({}, "go")));
}

}  // namespace
}  // namespace dravo::testing

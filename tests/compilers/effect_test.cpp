// Reading assignment effects off effect expressions.

#include "compilers/effect.hpp"

#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

// Checks get_effect, which reads an assignment to a fluent off an effect expression and gives null
// for other statements. An untimed assignment is placed at the start anchor and one under at_end
// at the end anchor. The result holds the fluent, its argument list, the value, the action passed
// in (null is allowed) and an empty text. Increases, decreases, assignments to the duration and
// bare fluent references give null. An assignment over a non-punctual interval, or one whose
// target is a constant, throws an internal error.
class EffectTest : public CompilerTest {
 protected:
  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", type);
  std::shared_ptr<model::FluentImpl> f =
      mf.make_fluent("f", mf.make_integer_type(), {}, {parameter("x", type)});
  Node* f_a = ef.make_fluent_reference(f, {ref(a)});
  // [start, end] spans the whole action, so a statement under it is no point effect: an increase
  // there gives null and an assignment there throws.
  Node* whole = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
};

TEST_F(EffectTest, AssignmentsUntimedAndAtAPoint) {
  auto action = mf.make_action("act", {}, false, {}, {}, {});
  auto untimed = get_effect(ef, ef.make_assign(f_a, number(3)), action);
  ASSERT_TRUE(untimed);
  EXPECT_EQ(untimed->time, ef.make_start_anchor());
  EXPECT_EQ(untimed->fluent, f);
  EXPECT_EQ(untimed->value, number(3));
  EXPECT_EQ(untimed->args, std::vector<Node*>{ref(a)});
  EXPECT_EQ(untimed->action, action);
  EXPECT_EQ(untimed->text, "");

  auto timed = get_effect(ef, at_end(ef.make_assign(f_a, number(3))), nullptr);
  ASSERT_TRUE(timed);
  EXPECT_EQ(timed->time, ef.make_end_anchor());
  EXPECT_EQ(timed->action, nullptr);
}

TEST_F(EffectTest, OtherStatementsAreNoAssignments) {
  Node* duration = ef.make_duration_anchor();
  for (Node* e :
       {ef.make_increase(f_a, number(1)), at_start(ef.make_decrease(f_a, number(1))),
        ef.make_assign(duration, number(2)), at_start(ef.make_assign(duration, number(2))),
        ef.make_temporal_expression(whole, ef.make_increase(f_a, number(1))), f_a}) {
    // Printing the expression on failure shows which of the cases was read as an assignment.
    EXPECT_EQ(get_effect(ef, e, nullptr), nullptr) << printed(e);
  }
}

TEST_F(EffectTest, AssignmentsThatCannotBeRead) {
  EXPECT_EQ(error_text([&] {
              get_effect(ef, ef.make_temporal_expression(whole, ef.make_assign(f_a, number(1))),
                         nullptr);
            }),
            "InternalError: Found an effect over a non-punctual interval");
  auto c = mf.make_constant("c", mf.make_integer_type(), {}, {}, {});
  // A constant reference as target matches no effect kind, so the error quotes the whole printed
  // effect.
  Node* effect = at_start(ef.make_assign(ef.make_constant_reference(c, {}), number(1)));
  EXPECT_EQ(error_text([&] { get_effect(ef, effect, nullptr); }),
            "InternalError: Found an unknown effect kind: " + printed(effect));
}

}  // namespace
}  // namespace dravo::testing

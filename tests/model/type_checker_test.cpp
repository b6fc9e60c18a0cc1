// Typing rules of the expression type checker and their messages.

#include <vector>

#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/type_checker.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::TypeBase;

// Fixture with two user types, three instances, fluent references of boolean, bounded integer,
// unbounded integer and rational type, and the interval from start to end.
class TypeCheckerTest : public ModelTest {
 protected:
  // Declared before p, x, y and q because their initialisers call fluent(). Members are
  // initialised in declaration order, so this vector must exist by then.
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;  // kept alive; initialised first

  // Declares a fluent of the given type and parameters, keeps the declaration in fluents, and
  // returns a reference to it with args.
  Node* fluent(const std::string& name, const std::shared_ptr<TypeBase>& type,
               const std::vector<Node*>& args = {}, const model::Parameters& params = {}) {
    auto declaration = mf.make_fluent(name, type, {}, params);
    fluents.push_back(declaration);
    return ef.make_fluent_reference(declaration, args);
  }
  // The reference name of the type, as the checker of the environment gives it.
  std::string type_of(Node* e) { return env.type_checker(e)->reference_name(); }
  // Runs the environment's checker on e and returns the text of the error it raises.
  std::string error_of(Node* e) {
    return error_text([&] { env.type_checker(e); });
  }
  // Type names print these values as fractions: (1, 2) prints as 1/2 and (3, 1) prints as 3.
  Node* rational_constant(long numerator, long denominator) {
    return ef.make_rational_constant(rational(integer(numerator), integer(denominator)));
  }

  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("Robot");
  std::shared_ptr<model::UserTypeImpl> room = mf.make_user_type("Room");
  std::shared_ptr<model::InstanceImpl> r1 = mf.make_instance("r1", robot);
  std::shared_ptr<model::InstanceImpl> r2 = mf.make_instance("r2", robot);
  std::shared_ptr<model::InstanceImpl> kitchen = mf.make_instance("kitchen", room);
  Node* t = ef.make_boolean_constant(true);
  Node* p = fluent("p", mf.make_boolean_type());
  // x is bounded to [0, 10], y is an unbounded integer, and q is rational, which prints as float.
  Node* x = fluent("x", mf.make_integer_type(0, 10));
  Node* y = fluent("y", mf.make_integer_type());
  Node* q = fluent("q", mf.make_rational_type());
  Node* all = ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor());
};

// Constants get ranges of one value (5 gives [5, 5]). Anchors and label references are float.
// Effects and forall are void. contains gives an interval, and a temporal expression takes its
// type from its body, boolean or void.
TEST_F(TypeCheckerTest, TypesOfLeavesAndOperators) {
  auto action = mf.make_action("go", {}, false, {}, {}, {});
  auto v = parameter("v", mf.make_integer_type(1, 2));
  Node* two = integer_constant(2);
  struct Case {
    Node* expression;
    std::string type;
  };
  // make_and over an empty list is still boolean. make_scoping takes the type of its second
  // operand, x.
  const Case cases[] = {
      {integer_constant(5), "integer [5, 5]"},
      {rational_constant(1, 2), "float [1/2, 1/2]"},
      {t, "boolean"},
      {ef.make_boolean_constant(false), "boolean"},
      {ef.make_start_anchor(), "float"},
      {ef.make_end_anchor(), "float"},
      {ef.make_duration_anchor(), "float"},
      {ef.make_time_anchor(), "float"},
      {ef.make_label_reference("l"), "float"},
      {ef.make_action_status_is(action, "running"), "boolean"},
      {ef.make_instance_reference(r1), "Robot"},
      {ef.make_parameter_reference(v), "integer [1, 2]"},
      {x, "integer [0, 10]"},
      {ef.make_and(std::vector<Node*>{}), "boolean"},
      {ef.make_and({p, t, ef.make_not(p)}), "boolean"},
      {ef.make_or(p, t), "boolean"},
      {ef.make_imply(p, t), "boolean"},
      {ef.make_iff(p, t), "boolean"},
      {ef.make_lt(x, rational_constant(1, 2)), "boolean"},
      {ef.make_ge(q, y), "boolean"},
      {ef.make_equals(ef.make_instance_reference(r1), ef.make_instance_reference(r2)), "boolean"},
      {ef.make_equals(x, integer_constant(3)), "boolean"},
      {ef.make_assign(x, two), "void"},
      {ef.make_increase(q, two), "void"},
      {ef.make_decrease(x, two), "void"},
      {all, "interval"},
      {ef.make_point_interval(ef.make_start_anchor()), "interval"},
      {ef.make_in_assign(ef.make_duration_anchor(), ef.make_closed_interval(two, two)), "void"},
      {ef.make_temporal_expression(all, ef.make_assign(x, two)), "void"},
      {ef.make_temporal_expression(all, p), "boolean"},
      {ef.make_contains(all, nullptr, "l"), "interval"},
      {ef.make_contains(all, q, ""), "interval"},
      {ef.make_temporal_expression(ef.make_contains(all, nullptr, ""), p), "boolean"},
      {ef.make_scoping(ef.make_instance_reference(r1), x), "integer [0, 10]"},
      {ef.make_forall({parameter("r", robot)}, {x, ef.make_plus(x, y)}), "void"},
  };
  // The printed expression identifies the failing case.
  for (const auto& c : cases) EXPECT_EQ(type_of(c.expression), c.type) << printed(c.expression);
}

// Each message ends with the printed form of the whole failing node, not just the operand at
// fault. iff prints as "==".
TEST_F(TypeCheckerTest, ReportsTheWholeOffendingExpression) {
  Node* three = integer_constant(3);
  Node* r1_ref = ef.make_instance_reference(r1);
  Node* kitchen_ref = ef.make_instance_reference(kitchen);
  struct Case {
    Node* expression;
    std::string error;
  };
  // Assigning 20 to x in [0, 10] is an error, whereas assigning the unbounded y only warns, as
  // TypesEachNodeOnce shows.
  const Case cases[] = {
      {ef.make_and({t, p, three}),
       "TypeCheckingError: Found an and having a non-boolean operand: (true and p and 3)"},
      {ef.make_and(t, three),
       "TypeCheckingError: Found an and having a non-boolean operand: (true and 3)"},
      {ef.make_or(three, t),
       "TypeCheckingError: Found an or having a non-boolean operand: (3 or true)"},
      {ef.make_not(x), "TypeCheckingError: Found a not having a non-boolean operand: (not x)"},
      {ef.make_imply(p, x),
       "TypeCheckingError: Found an imply having a non-boolean operand: (p implies x)"},
      {ef.make_iff(x, p), "TypeCheckingError: Found an iff having a non-boolean operand: (x == p)"},
      {ef.make_lt(p, x), "TypeCheckingError: Found a '<' having a non-numeric operand: (p < x)"},
      {ef.make_le(x, p), "TypeCheckingError: Found a '<=' having a non-numeric operand: (x <= p)"},
      {ef.make_gt(x, r1_ref),
       "TypeCheckingError: Found a '>' having a non-numeric operand: (x > r1)"},
      {ef.make_ge(t, x),
       "TypeCheckingError: Found a '>=' having a non-numeric operand: (true >= x)"},
      {ef.make_equals(r1_ref, kitchen_ref),
       "TypeCheckingError: Found an equality having non-compatible operands: (r1 == kitchen)"},
      {ef.make_equals(p, x),
       "TypeCheckingError: Found an equality having non-compatible operands: (p == x)"},
      {ef.make_assign(x, q),
       "TypeCheckingError: Found an assign having non-compatible operands: (x := q)"},
      {ef.make_assign(x, integer_constant(20)),
       "TypeCheckingError: Found an assign having non-compatible operands: (x := 20)"},
      {ef.make_increase(p, x),
       "TypeCheckingError: Found an increase having non-compatible operands: (p :+= x)"},
      {ef.make_decrease(x, p),
       "TypeCheckingError: Found an decrease having non-compatible operands: (x :-= p)"},
      {ef.make_closed_interval(p, x),
       "TypeCheckingError: Found an interval having a non-numeric bound: [p, x]"},
      {ef.make_temporal_expression(p, p),
       "TypeCheckingError: Found a temporal expression having a non-interval as first operand: p "
       "p"},
      {ef.make_temporal_expression(all, x),
       "TypeCheckingError: Found a temporal expression having a non-boolean and non-void as "
       "second operand: [all] x"},
      {ef.make_contains(p, nullptr, ""),
       "TypeCheckingError: Found a containment expression having a non-interval as first "
       "operand: p contains"},
      {ef.make_contains(all, p, ""),
       "TypeCheckingError: Found a containment expression having a non-numeric as second "
       "operand: [all] contains [p]"},
      {ef.make_unresolved_symbol("*", {}),
       "InternalError: Symbol '*' used in a not allowed position"},
      {ef.make_unresolved_symbol("f", {x}),
       "InternalError: Not implemented 'unresolved_symbol': unresolved<f>(x)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.expression), c.error) << printed(c.expression);
}

// References are checked for argument count and then for each argument's type, with parameters
// counted from 1.
TEST_F(TypeCheckerTest, ReferencesCheckTheirArguments) {
  auto r = parameter("r", robot);
  auto i = parameter("i", mf.make_integer_type(0, 10));
  auto at = mf.make_fluent("at", mf.make_boolean_type(), {}, {r, i});
  auto weight = mf.make_constant("weight", mf.make_rational_type(), {}, {r}, {});
  Node* r1_ref = ef.make_instance_reference(r1);
  // 3 lies inside i's range [0, 10], so the reference is boolean.
  EXPECT_EQ(type_of(ef.make_fluent_reference(at, {r1_ref, integer_constant(3)})), "boolean");
  EXPECT_EQ(type_of(ef.make_constant_reference(weight, {r1_ref})), "float");
  EXPECT_EQ(error_of(ef.make_fluent_reference(at, {r1_ref})),
            "TypeCheckingError: Found a fluent reference having wrong number of parameters");
  EXPECT_EQ(error_of(ef.make_constant_reference(weight, {})),
            "TypeCheckingError: Found a constant reference having wrong number of parameters");
  // 20 falls outside [0, 10], so its type integer [20, 20] is refused for parameter 2.
  EXPECT_EQ(
      error_of(ef.make_fluent_reference(at, {r1_ref, integer_constant(20)})),
      "TypeCheckingError: Found a fluent reference having non-compatible children: "
      "at(r1, 20) type of parameter 2 is integer [20, 20] while it should be integer [0, 10]");
  EXPECT_EQ(error_of(ef.make_constant_reference(weight, {ef.make_instance_reference(kitchen)})),
            "TypeCheckingError: Found a constant reference having non-compatible children: "
            "weight(kitchen) type of parameter 1 is Room while it should be Robot");
  // An object of a derived type is not accepted where its base is expected.
  auto android = mf.make_user_type("Android");
  // Android derives from Robot, yet a1 is still refused below where a Robot is expected.
  android->add_base_type(robot);
  auto a1 = mf.make_instance("a1", android);
  EXPECT_EQ(error_of(ef.make_constant_reference(weight, {ef.make_instance_reference(a1)})),
            "TypeCheckingError: Found a constant reference having non-compatible children: "
            "weight(a1) type of parameter 1 is Android while it should be Robot");
}

// Set operations match on element kind, not bounds: 7 is accepted in a set(integer), and the empty
// set, typed set(void), joins a union and yields the other side's type.
TEST_F(TypeCheckerTest, SetsCompareElementKindsNotBounds) {
  Node* one = integer_constant(1);
  Node* two = integer_constant(2);
  Node* r1_ref = ef.make_instance_reference(r1);
  Node* r2_ref = ef.make_instance_reference(r2);
  Node* empty = ef.make_set_constant({});
  Node* robots = ef.make_set_constant({r1_ref, r2_ref});
  Node* numbers = fluent("numbers", mf.make_set_type(mf.make_integer_type()));
  struct Case {
    Node* expression;
    std::string type;
  };
  const Case cases[] = {
      {empty, "set(void)"},
      {robots, "set(Robot)"},
      {ef.make_set_constant({one, one}), "set(integer [1, 1])"},
      {ef.make_in(integer_constant(7), numbers), "boolean"},
      {ef.make_in(r1_ref, robots), "boolean"},
      {ef.make_in(r1_ref, empty), "boolean"},
      {ef.make_union(empty, robots), "set(Robot)"},
      {ef.make_union(robots, empty), "set(Robot)"},
      {ef.make_intersection(numbers, ef.make_set_constant({one, two})), "set(integer)"},
      {ef.make_difference(ef.make_set_constant({one, two}), numbers), "set(integer [1, 2])"},
      {ef.make_subset(robots, robots), "boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_of(c.expression), c.type) << printed(c.expression);

  const std::string incompatible =
      "TypeCheckingError: Found an expression having non-compatible operands: ";
  // The cases are: a rational in an integer set, an instance in an integer set, a non-set right
  // side, a union of different element kinds, a subset whose left side is not a set, and set
  // constants mixing kinds.
  for (Node* e : {ef.make_in(rational_constant(1, 2), numbers), ef.make_in(r1_ref, numbers),
                  ef.make_in(one, one), ef.make_union(robots, numbers), ef.make_subset(one, robots),
                  ef.make_set_constant({r1_ref, ef.make_instance_reference(kitchen)}),
                  ef.make_set_constant({one, t})}) {
    EXPECT_EQ(error_of(e), incompatible + printed(e));
  }
}

// Numbers of one kind make a set over the hull of their ranges; mixing the
// kinds is refused.
TEST_F(TypeCheckerTest, SetsOfDistinctNumbersSpanTheirValues) {
  struct Case {
    std::vector<Node*> elements;
    std::string type;
  };
  const Case cases[] = {
      {{integer_constant(1), integer_constant(2)}, "set(integer [1, 2])"},
      {{integer_constant(5), integer_constant(-3), integer_constant(0)}, "set(integer [-3, 5])"},
      {{integer_constant(2), x}, "set(integer [0, 10])"},
      {{integer_constant(20), x}, "set(integer [0, 20])"},
      {{integer_constant(1), y}, "set(integer)"},
      {{ef.make_plus(y, integer_constant(0)), integer_constant(1)}, "set(integer)"},
      {{rational_constant(1, 2), rational_constant(3, 1)}, "set(float [1/2, 3])"},
      {{rational_constant(1, 2), q}, "set(float)"},
  };
  for (const auto& c : cases) {
    Node* set = ef.make_set_constant(c.elements);
    EXPECT_EQ(type_of(set), c.type) << printed(set);
  }
  // None of these sets raised a warning.
  EXPECT_TRUE(env.warning_manager.warnings_.empty());
  // An integer with a rational is refused in either order.
  for (Node* set : {ef.make_set_constant({integer_constant(1), rational_constant(3, 1)}),
                    ef.make_set_constant({rational_constant(1, 1), integer_constant(1)})}) {
    EXPECT_EQ(
        error_of(set),
        "TypeCheckingError: Found an expression having non-compatible operands: " + printed(set));
  }
}

// A numeric first operand gives float [0, infinity] whatever its own range. The integer constants
// 3 and 0 are accepted as second operand; -1, the unbounded y and a rational 3 are refused.
TEST_F(TypeCheckerTest, SquareRoots) {
  EXPECT_EQ(type_of(ef.make_sqrt(x, integer_constant(3))), "float [0, infinity]");
  EXPECT_EQ(type_of(ef.make_sqrt(q, integer_constant(0))), "float [0, infinity]");
  for (Node* digits : {integer_constant(-1), y, rational_constant(3, 1)}) {
    Node* root = ef.make_sqrt(x, digits);
    EXPECT_EQ(error_of(root),
              "TypeCheckingError: Found a sqrt expression having a non-positive integer second "
              "operand: " +
                  printed(root));
  }
  EXPECT_EQ(error_of(ef.make_sqrt(p, integer_constant(2))),
            "TypeCheckingError: Found a sqrt expression having a non-numeric first operand: "
            "(sqrt(p, 2))");
}

// Each node is typed once for the checker's life: no rule runs again, and so
// no warning is raised twice.
TEST_F(TypeCheckerTest, TypesEachNodeOnce) {
  // x is [0, 10] and y is unbounded, so the checker raises one warning rather than an error.
  Node* assignment = ef.make_assign(x, y);
  const auto& type = env.type_checker(assignment);
  const std::vector<std::string> once = {
      "Assignment operands bounds not compatible: integer [0, 10] and integer"};
  EXPECT_EQ(env.warning_manager.warnings_, once);
  // A second request returns the same stored type object.
  EXPECT_EQ(&env.type_checker(assignment), &type);
  // Checking a larger tree that contains the assignment does not run its rule again, so there is
  // still only one warning.
  env.type_checker(ef.make_forall({}, {ef.make_temporal_expression(all, assignment)}));
  EXPECT_EQ(env.warning_manager.warnings_, once);
  // A failing node gets no type and fails again.
  Node* bad = ef.make_and(t, integer_constant(3));
  EXPECT_NE(error_of(bad), "");
  // The failing node has no memo, but its operand t was typed before the failure and keeps its
  // entry.
  EXPECT_FALSE(env.type_checker.is_memoized(bad));
  EXPECT_TRUE(env.type_checker.is_memoized(t));
  EXPECT_NE(error_of(bad), "");
}

// A second checker on env makes its own void and interval type objects. Its void is therefore not
// equal to the env checker's, while types from the model factory, such as x's, are the same
// pointer in both.
TEST_F(TypeCheckerTest, CheckersHaveTheirOwnIntervalAndVoidTypes) {
  model::ExpressionTypeChecker other(env);
  Node* assignment = ef.make_assign(x, integer_constant(1));
  EXPECT_TRUE(other(assignment)->is_void());
  EXPECT_FALSE(other(assignment)->is_equal(env.type_checker(assignment)));
  EXPECT_TRUE(other(all)->is_interval());
  // An interval type is not a finite domain.
  EXPECT_FALSE(other(all)->is_finite_domain());
  // Types from the model factory are shared by all checkers.
  EXPECT_EQ(other(x), env.type_checker(x));
}

}  // namespace
}  // namespace dravo::testing

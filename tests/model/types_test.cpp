/*
 * Checks the model's type objects as the make_ calls build them: their reference names and printed
 * declarations, bound access and finite-domain answers. It also covers which calls hand back one
 * shared object and how long user and set types live. Finally it checks how base types are added,
 * searched through and replaced, including cycles. Types are compared as shared pointers
 * throughout, so equality here means the same object, not equal contents.
 */
#include "model/builtin_types.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::TypeBase;

class TypesTest : public ModelTest {};

// A true flag keeps only the lower bound and a false flag only the upper one, with the missing
// side printed as infinity. Rational bounds print as fractions, whole ones without a denominator,
// and the rational type is named float.
TEST_F(TypesTest, ReferenceNames) {
  struct Case {
    std::shared_ptr<TypeBase> type;
    std::string name;
  };
  const Case cases[] = {
      {mf.make_boolean_type(), "boolean"},
      {mf.make_integer_type(), "integer"},
      {mf.make_rational_type(), "float"},
      {mf.make_integer_type(0, 10), "integer [0, 10]"},
      {mf.make_integer_type(5, true), "integer [5, infinity]"},
      {mf.make_integer_type(-3, false), "integer [-infinity, -3]"},
      {mf.make_rational_type(rational(1, 2), rational(3)), "float [1/2, 3]"},
      {mf.make_rational_type(rational(1, 2), true), "float [1/2, infinity]"},
      {mf.make_rational_type(rational(-7, 3), false), "float [-infinity, -7/3]"},
      {mf.make_set_type(mf.make_integer_type(0, 1)), "set(integer [0, 1])"},
      {mf.make_user_type("Robot"), "Robot"},
      {mf.make_unresolved_type("T"), "unresolved<T>"},
      {mf.make_set_type(mf.make_unresolved_type("T")), "set(unresolved<T>)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type->reference_name(), c.name);
    EXPECT_EQ(text_of(c.type), c.name);
    // The same address on two calls shows the name is stored with the type rather than rebuilt on
    // each call.
    EXPECT_EQ(&c.type->reference_name(), &c.type->reference_name()) << "computed once";
  }
  // Errors quote a type through the same operator.
  EXPECT_EQ(error_text([&] { throw InternalError("bad type ") << mf.make_integer_type(0, 10); }),
            "InternalError: bad type integer [0, 10]");
}

TEST_F(TypesTest, BoundsAndFiniteness) {
  auto upper_only = mf.make_integer_type(7, false);
  EXPECT_FALSE(upper_only->has_lower_bound());
  EXPECT_EQ(upper_only->upper_bound(), integer(7));
  // Asking for a missing bound throws InvalidParameterError, so callers check has_lower_bound or
  // has_upper_bound first.
  EXPECT_EQ(error_text([&] { upper_only->lower_bound(); }),
            "InvalidParameterError: No lower bound exists.");
  EXPECT_EQ(error_text([&] { mf.make_rational_type()->upper_bound(); }),
            "InvalidParameterError: No upper bound exists.");

  // A domain is finite for an integer range with both bounds, a float range only when it holds a
  // single value as [2, 2] does, a set whose element type is finite, and a user type with no
  // objects. An unbounded integer or a string type is not finite.
  EXPECT_TRUE(mf.make_integer_type(0, 10)->is_finite_domain());
  EXPECT_FALSE(mf.make_integer_type(5, true)->is_finite_domain());
  EXPECT_TRUE(mf.make_rational_type(rational(2), rational(2))->is_finite_domain());
  EXPECT_FALSE(mf.make_rational_type(rational(0), rational(1))->is_finite_domain());
  EXPECT_TRUE(mf.make_set_type(mf.make_boolean_type())->is_finite_domain());
  EXPECT_FALSE(mf.make_set_type(mf.make_integer_type())->is_finite_domain());
  EXPECT_TRUE(mf.make_user_type("Empty")->is_finite_domain());
  EXPECT_FALSE(std::make_shared<model::StringTypeBase>()->is_finite_domain());

  auto robot = mf.make_user_type("Robot");
  EXPECT_TRUE(robot->is_user_defined());
  EXPECT_TRUE(mf.make_unresolved_type("R")->is_unresolved());
  EXPECT_EQ(mf.make_set_type(robot)->kind(), TypeBase::SET);
}

// Calls with the same arguments return the same object, so pointer comparison stands in for type
// equality.
TEST_F(TypesTest, FactoryInternsTypes) {
  EXPECT_EQ(mf.make_integer_type(), mf.make_integer_type());
  EXPECT_EQ(mf.make_integer_type(0, 10), mf.make_integer_type(0, 10));
  EXPECT_NE(std::shared_ptr<TypeBase>(mf.make_integer_type(0, 10)),
            std::shared_ptr<TypeBase>(mf.make_integer_type()));
  EXPECT_EQ(mf.make_boolean_type(), mf.make_boolean_type());

  // One-bound and two-bound types never share an entry.
  auto half = mf.make_rational_type(rational(0), true);
  auto both = mf.make_rational_type(rational(0), rational(1));
  EXPECT_NE(half, both);
  EXPECT_FALSE(half->has_upper_bound());
  EXPECT_EQ(both->upper_bound(), rational(1));
  // The false flag builds the one-bound form, while a literal 0 as second argument builds the
  // two-bound range [5, 0], so the two results differ. A lower bound above the upper one is
  // accepted as given.
  EXPECT_NE(mf.make_integer_type(5, false), mf.make_integer_type(5, 0));
  EXPECT_EQ(mf.make_integer_type(5, 0)->reference_name(), "integer [5, 0]") << "no bound check";

  // Distinct objects with equal bounds are distinct types.
  std::shared_ptr<TypeBase> a = std::make_shared<model::IntegerTypeBase>(integer(0), integer(1));
  std::shared_ptr<TypeBase> b = std::make_shared<model::IntegerTypeBase>(integer(0), integer(1));
  EXPECT_FALSE(a->is_equal(b));
  EXPECT_TRUE(a->is_equal(a));
}

// A user type is shared by name only while someone holds it. Once the last holder lets go, the
// same name yields a fresh type with none of the old members.
TEST_F(TypesTest, UserTypesLiveWhileHeld) {
  auto robot = mf.make_user_type("Robot");
  EXPECT_EQ(mf.make_user_type("Robot"), robot);
  // The built-in object type is not the user type named object, though repeated calls for it share
  // one object.
  EXPECT_NE(mf.make_user_type("object"), mf.make_object_type());
  EXPECT_EQ(mf.make_object_type(), mf.make_object_type());

  std::weak_ptr<model::UserTypeImpl> first = robot;
  // The nested type marks the first Robot, so the emptiness check on the later one proves it is a
  // new object.
  robot->add_user_type(mf.make_user_type("Nested"));
  robot.reset();
  EXPECT_TRUE(first.expired());
  auto again = mf.make_user_type("Robot");
  EXPECT_TRUE(again->user_types.empty()) << "a new object after the first died";

  // Set types over user types live while held; over other types for good.
  auto set_of_robots = mf.make_set_type(again);
  EXPECT_EQ(mf.make_set_type(again), set_of_robots);
  std::weak_ptr<model::SetTypeBase> weak = set_of_robots;
  set_of_robots.reset();
  EXPECT_TRUE(weak.expired());
  // The temporary returned here is dropped at once, yet the weak pointer stays valid, so something
  // other than the caller keeps a set over a built-in type alive.
  std::weak_ptr<model::SetTypeBase> integers = mf.make_set_type(mf.make_integer_type());
  EXPECT_FALSE(integers.expired());
  EXPECT_EQ(mf.make_set_type(mf.make_integer_type()), integers.lock());

  // Unresolved placeholders are shared by name, and sets over them are shared too.
  auto placeholder = mf.make_unresolved_type("T");
  EXPECT_EQ(mf.make_unresolved_type("T"), placeholder);
  EXPECT_EQ(mf.make_set_type(placeholder), mf.make_set_type(placeholder));
}

// Adding the same base twice keeps one entry. The flag on is_derived_from chooses direct bases
// only (false) or the whole chain (true). For C < B < A, C reaches A only with true, and a type
// without a cycle does not count as derived from itself.
TEST_F(TypesTest, Derivation) {
  auto a = mf.make_user_type("A");
  auto b = mf.make_user_type("B");
  auto c = mf.make_user_type("C");
  b->add_base_type(a);
  c->add_base_type(b);
  c->add_base_type(b);
  EXPECT_EQ(c->base_types().size(), 1u);
  EXPECT_FALSE(c->is_derived_from(a, false));
  EXPECT_TRUE(c->is_derived_from(a, true));
  EXPECT_TRUE(c->is_derived_from(b, false));
  EXPECT_FALSE(c->is_derived_from(c, true));

  auto d = mf.make_user_type("D");
  // resolve_base_type(old, new) swaps old for new only when old is a direct base; d is not, so
  // nothing changes.
  c->resolve_base_type(d, a);
  EXPECT_EQ(c->base_types().size(), 1u) << "not a base: unchanged";
  c->resolve_base_type(b, d);
  EXPECT_TRUE(c->is_derived_from(d, false));
  // After the swap B is gone from C's bases, and since D has no bases, B is not reached through
  // the chain either.
  EXPECT_FALSE(c->is_derived_from(b, true));
}

TEST_F(TypesTest, DerivationEndsOnBaseCycles) {
  // type A < B; type B < A; (nothing forbids it)
  auto a = mf.make_user_type("A");
  auto b = mf.make_user_type("B");
  auto other = mf.make_user_type("Other");
  a->add_base_type(b);
  b->add_base_type(a);
  // The transitive search stops on the A-B cycle instead of looping, and finds A from A by going
  // through B.
  EXPECT_FALSE(a->is_derived_from(other, true));
  EXPECT_TRUE(a->is_derived_from(a, true)) << "through the cycle";
  EXPECT_FALSE(a->is_derived_from(a, false));
  b->resolve_base_type(a, other);  // breaks the ownership cycle
}

// A bare user type prints as a one-line declaration, and an unresolved placeholder prints the same
// way under its plain name.
TEST_F(TypesTest, DeclarationText) {
  EXPECT_EQ(text_of(mf.make_user_type("Robot")), "type Robot;");

  auto placeholder = mf.make_unresolved_type("T");
  EXPECT_EQ(text_of(placeholder), "type T;");

  auto location = mf.make_user_type("Location");
  auto robot = mf.make_user_type("Robot");
  robot->add_base_type(location);
  auto battery = mf.make_fluent("battery", mf.make_integer_type(0, 100), {"Robot"}, {});
  robot->add_fluent(battery);
  // Bases follow <, and members go in a with block, one declaration per line.
  EXPECT_EQ(text_of(robot),
            "type Robot < Location with {\n"
            "fluent integer [0, 100] battery;\n"
            "};");
}

TEST_F(TypesTest, DeclarationTextWithConstantValues) {
  auto robot = mf.make_user_type("Robot");
  auto location = mf.make_user_type("Location");
  auto a = mf.make_instance("a", location);
  auto p = parameter("p", location);
  auto q = parameter("q", location);

  // The constructor argument is the value for arguments that have no assignment of their own;
  // add_assignment records a value for the listed leading arguments.
  auto distances = std::make_shared<model::FunctionValueImpl>(integer_constant(0));
  distances->add_assignment({ef.make_instance_reference(a)}, integer_constant(3));
  auto speed_value = std::make_shared<model::FunctionValueImpl>(integer_constant(2));
  // The value table is keyed by a name written before the constant, as in r1.distance; an empty
  // key writes the constant bare.
  auto distance =
      mf.make_constant("distance", mf.make_integer_type(), {"Robot"}, {p, q}, {{"r1", distances}});
  auto speed =
      mf.make_constant("speed", mf.make_integer_type(), {"Robot"}, {},
                       {{"", speed_value}, {"r1", std::make_shared<model::FunctionValueImpl>()}});
  robot->add_constant(distance);
  robot->add_constant(speed);
  std::string text = text_of(robot);
  // The declaration block runs up to and including its first closing brace, and the value lines
  // follow it.
  EXPECT_EQ(text.substr(0, text.find("};") + 2),
            "type Robot with {\n"
            "constant integer distance(Location p, Location q);\n"
            "constant integer speed;\n"
            "};");
  // Assignment order follows the table's own order; check the lines as a set.
  std::string values = text.substr(text.find("};") + 2);
  EXPECT_EQ(values.front(), '\n');
  // A partial assignment prints * for the parameters it leaves open, and the default prints as a
  // single * covering them all.
  EXPECT_NE(values.find("\nr1.distance(a, *) := 3;\n"), std::string::npos) << values;
  EXPECT_NE(values.find("\nr1.distance(*) := 0;\n"), std::string::npos) << values;
  EXPECT_NE(values.find("\nspeed := 2;\n"), std::string::npos) << values;
  // The value without parameters and without default writes no line.
  EXPECT_EQ(values.find("r1.speed"), std::string::npos) << values;
}

// add_fluent refuses a second fluent with the same name, while resolve_fluent replaces the stored
// entry.
TEST_F(TypesTest, ResolveReplacesDeclarations) {
  auto robot = mf.make_user_type("Robot");
  auto first = mf.make_fluent("f", mf.make_boolean_type(), {}, {});
  auto second = mf.make_fluent("f", mf.make_integer_type(), {}, {});
  robot->add_fluent(first);
  EXPECT_EQ(error_text([&] { robot->add_fluent(second); }),
            "RedefinitionError: Name 'f' already defined in this scope");
  robot->resolve_fluent(second);
  EXPECT_EQ(robot->fluents.at("f"), second);
}

}  // namespace
}  // namespace dravo::testing

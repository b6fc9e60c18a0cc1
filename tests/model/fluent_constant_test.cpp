/*
 * Tests fluents and constants of the problem model: their printed signatures, refusal of repeated
 * parameter names, and equality. The model factory hands back one shared fluent for a repeated
 * name, type and parameter list. Equality is checked when types have expired and when constants
 * differ only in their values. Constant values are function values keyed by instance or by
 * instance name. The last test checks that a fluent and its type stay usable after the environment
 * that made them is destroyed.
 */
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::FunctionValueImpl;

class FluentConstantTest : public ModelTest {
 protected:
  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("Robot");
  std::shared_ptr<model::UserTypeImpl> location = mf.make_user_type("Location");
};

TEST_F(FluentConstantTest, Text) {
  auto at = mf.make_fluent("at", mf.make_boolean_type(), {},
                           {parameter("r", robot), parameter("l", location)});
  EXPECT_EQ(text_of(at), "at(Robot r, Location l)");
  EXPECT_EQ(text_of(boolean_fluent("f")), "f");
  EXPECT_EQ(text_of(mf.make_constant("c", mf.make_integer_type(), {}, {}, {})), "c");
  EXPECT_EQ(text_of(mf.make_constant("d", mf.make_integer_type(), {}, {parameter("r", robot)}, {})),
            "d(Robot r)");
  EXPECT_EQ(at->arity(), 2u);
}

// Construction here bypasses the factory. add_parameter refuses a second 'p' whatever its type,
// and the failed call leaves the arity at one.
TEST_F(FluentConstantTest, DuplicateParameterNames) {
  model::FluentImpl fluent(mf, "f", mf.make_boolean_type(), {});
  fluent.add_parameter(parameter("p", robot));
  EXPECT_EQ(error_text([&] { fluent.add_parameter(parameter("p", location)); }),
            "RedefinitionError: Parameter 'p' already defined for this fluent");
  model::ConstantImpl constant(mf, "c", mf.make_boolean_type(), {});
  constant.add_parameter(parameter("p", robot));
  EXPECT_EQ(error_text([&] { constant.add_parameter(parameter("p", robot)); }),
            "RedefinitionError: Parameter 'p' already defined for this constant");
  EXPECT_EQ(fluent.arity(), 1u);
}

// The factory interns fluents. The same name, type and parameters return the very same pointer,
// while a different type gives a new one.
TEST_F(FluentConstantTest, FluentEqualityAndInterning) {
  auto f = boolean_fluent("f");
  EXPECT_EQ(boolean_fluent("f"), f);
  EXPECT_NE(mf.make_fluent("f", mf.make_integer_type(), {}, {}), f);

  auto p1 = parameter("p", robot);
  auto p2 = parameter("p", robot);
  auto g1 = boolean_fluent("g", {p1});
  auto g2 = boolean_fluent("g", {p2});
  EXPECT_NE(g1, g2) << "parameters compare by identity";
  // The two fluents are unequal yet hash alike, since the hash does not tell the two parameter
  // objects apart.
  EXPECT_EQ(model::FluentHash()(g1.get()), model::FluentHash()(g2.get()));
  EXPECT_EQ(boolean_fluent("g", {p1}), g1);
  // Making the fluent records it as the owner of each of its parameters.
  EXPECT_EQ(p1->owner().lock().get(), static_cast<model::ParametricObject*>(g1.get()));
}

// A fluent built directly keeps its type only weakly, and the inline user types expire at once.
// Two fluents whose types both expired compare equal, and either differs from a fluent with a live
// type. Asking an expired one for its type throws.
TEST_F(FluentConstantTest, EqualityWithExpiredTypes) {
  auto make = [&](std::shared_ptr<model::TypeBase> type) {
    return std::make_shared<model::FluentImpl>(mf, "f", type, model::Path{});
  };
  auto dead_a = make(mf.make_user_type("Gone"));
  auto dead_b = make(mf.make_user_type("Gone"));
  auto alive = make(robot);
  EXPECT_TRUE(*dead_a == *dead_b);
  EXPECT_FALSE(*dead_a == *alive);
  EXPECT_EQ(error_text([&] { dead_a->type(); }),
            "InternalError: Trying to lock an expired weak_ptr!");
}

// A value keyed by an instance and one keyed by its name reach the same entry. The no-argument
// value is kept apart and starts null.
TEST_F(FluentConstantTest, ConstantValues) {
  auto value = std::make_shared<FunctionValueImpl>(integer_constant(1));
  auto other = std::make_shared<FunctionValueImpl>(integer_constant(2));
  auto r1 = mf.make_instance("r1", robot);
  model::ConstantImpl c(mf, "c", mf.make_integer_type(), {});
  c.set_value(r1, value);
  EXPECT_EQ(c.value(), nullptr);
  EXPECT_EQ(c.value("r1"), value);
  EXPECT_EQ(c.value(r1), value);
  c.set_value("r1", other);
  EXPECT_EQ(c.value("r1"), other);
  c.set_value(value);
  EXPECT_EQ(c.value(), value);
  // The two values are the r1 entry, replaced rather than added by the name-keyed call, and the
  // unkeyed value.
  EXPECT_EQ(c.all_values().size(), 2u);
}

TEST_F(FluentConstantTest, ConstantEqualityLooksAtValues) {
  Node* a = ef.make_instance_reference(mf.make_instance("a", location));
  Node* b = ef.make_instance_reference(mf.make_instance("b", location));
  auto p = parameter("p", location);
  // Builds a value with default 0, a mapped to 1 and b mapped to for_b. Each call makes a fresh
  // object, so the comparisons below depend on contents, not identity.
  auto value = [&](Node* for_b) {
    auto v = std::make_shared<FunctionValueImpl>(integer_constant(0));
    v->add_assignment({a}, integer_constant(1));
    v->add_assignment({b}, for_b);
    return v;
  };
  auto reversed = std::make_shared<FunctionValueImpl>();
  reversed->add_assignment({b}, integer_constant(2));
  reversed->add_assignment({a}, integer_constant(1));
  reversed->default_value(integer_constant(0));

  auto c =
      mf.make_constant("c", mf.make_integer_type(), {}, {p}, {{"", value(integer_constant(2))}});
  // The same entries and default, set in another order, still yield the interned c. A different
  // value for b, or an extra key "x", yields another constant.
  EXPECT_EQ(mf.make_constant("c", mf.make_integer_type(), {}, {p}, {{"", reversed}}), c)
      << "entries set in another order";
  EXPECT_NE(
      mf.make_constant("c", mf.make_integer_type(), {}, {p}, {{"", value(integer_constant(3))}}),
      c);
  EXPECT_NE(mf.make_constant("c", mf.make_integer_type(), {}, {p},
                             {{"", value(integer_constant(2))}, {"x", value(integer_constant(2))}}),
            c);
}

// The environment and its factory are destroyed at the end of the block. The fluent and its type,
// held here, keep working.
TEST_F(FluentConstantTest, FactoryGoneBeforeTheFluent) {
  std::shared_ptr<model::FluentImpl> survivor;
  std::shared_ptr<model::TypeBase> type;
  {
    Environment other;
    type = other.model_factory->make_boolean_type();
    survivor = other.model_factory->make_fluent("f", type, {}, {});
  }
  EXPECT_EQ(survivor->name(), "f");
  EXPECT_TRUE(survivor->type()->is_boolean());
  survivor.reset();  // its registry is gone: nothing to touch
}

}  // namespace
}  // namespace dravo::testing

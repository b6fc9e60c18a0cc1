/*
 * Tests function values, which map argument tuples to expressions and may have a default. A lookup
 * tries the full tuple, then its shorter prefixes, then the default, but gives null on a
 * non-ground argument unless an exact entry matches. Adding an entry again replaces it.
 * substitute_function_value returns a new value with keys and results rewritten, leaving the
 * source as it was.
 */
#include "model/function_value.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::FunctionValueImpl;

class FunctionValueTest : public ModelTest {
 protected:
  // Keeps each instance owned for the whole test, then returns the factory's reference to it. The
  // fields below initialise in order, so type must come before objects and a, b and c.
  Node* object(const std::string& name) {
    auto instance = mf.make_instance(name, type);
    objects.push_back(instance);
    return ef.make_instance_reference(instance);
  }

  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::vector<std::shared_ptr<model::InstanceImpl>> objects;
  Node* a = object("a");
  Node* b = object("b");
  Node* c = object("c");
  Node* one = integer_constant(1);
  Node* zero = integer_constant(0);
};

TEST_F(FunctionValueTest, EmptyValue) {
  FunctionValueImpl empty;
  EXPECT_FALSE(empty.has_assignments());
  EXPECT_EQ(empty.default_value(), nullptr);
  EXPECT_EQ(empty.assignment({}), nullptr);
  EXPECT_EQ(empty.assignment({a}), nullptr);
}

// Only a is mapped. {a, b} falls back to the {a} prefix, while {c, b} and the empty tuple fall to
// the default. Integer and boolean constants count as ground, but a parameter reference yields
// null instead of the default.
TEST_F(FunctionValueTest, PrefixFallback) {
  FunctionValueImpl value;
  value.add_assignment({a}, one);
  value.default_value(zero);
  auto p = ef.make_parameter_reference(parameter("p", type));
  EXPECT_EQ(value.assignment({a}), one);
  EXPECT_EQ(value.assignment({a, b}), one);
  EXPECT_EQ(value.assignment({c, b}), zero);
  EXPECT_EQ(value.assignment({}), zero);
  EXPECT_EQ(value.assignment({p}), nullptr) << "no fallback past a non-ground argument";
  EXPECT_EQ(value.assignment({a, p}), nullptr);
  EXPECT_EQ(value.assignment({integer_constant(7), ef.make_boolean_constant(true)}), zero);

  FunctionValueImpl no_default;
  no_default.add_assignment({a, b}, integer_constant(2));
  no_default.add_assignment({a}, one);
  no_default.add_assignment({p}, integer_constant(9));
  EXPECT_EQ(no_default.assignment({a, b}), integer_constant(2));
  EXPECT_EQ(no_default.assignment({a, c}), one);
  EXPECT_EQ(no_default.assignment({b, a}), nullptr);
  EXPECT_EQ(no_default.assignment({p}), integer_constant(9)) << "exact entries still match";
}

TEST_F(FunctionValueTest, DefaultOnlyAndReplacement) {
  // A default alone counts as the entry for the empty tuple, so has_assignments() is true while
  // {a} has none. The second {a} entry replaces the first, leaving the default and {a} as the two
  // assignments.
  FunctionValueImpl value(zero);
  EXPECT_TRUE(value.has_assignments());
  EXPECT_TRUE(value.has_assignments({}));
  EXPECT_FALSE(value.has_assignments({a}));
  EXPECT_EQ(value.assignment({a, b, c}), zero);
  value.default_value(one);
  value.add_assignment({a}, zero);
  value.add_assignment({a}, one);
  EXPECT_EQ(value.default_value(), one);
  EXPECT_EQ(value.assignment({a}), one);
  EXPECT_EQ(value.assignments().size(), 2u);
}

// A null value substitutes to null. Otherwise a new object comes back even when the mapping is
// empty.
TEST_F(FunctionValueTest, Substitution) {
  EXPECT_EQ(model::substitute_function_value(env, nullptr, {}), nullptr);

  auto value = std::make_shared<FunctionValueImpl>(zero);
  value->add_assignment({a}, ef.make_plus(a, one));
  auto copy = model::substitute_function_value(env, value, {});
  EXPECT_NE(copy, value);
  EXPECT_EQ(copy->assignments(), value->assignments());

  // Mapping a to b rewrites both the key {a} and the result a + 1. The default 0 contains no a and
  // stays as it is.
  auto renamed = model::substitute_function_value(env, value, {{a, b}});
  EXPECT_FALSE(renamed->has_assignments({a}));
  EXPECT_EQ(renamed->assignment({b}), ef.make_plus(b, one));
  EXPECT_EQ(renamed->default_value(), zero);
  EXPECT_EQ(value->assignment({a}), ef.make_plus(a, one)) << "the source is unchanged";
}

}  // namespace
}  // namespace dravo::testing

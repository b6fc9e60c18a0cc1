// Value sets of expressions when fluents may hold several values.

#include "classical_test_support.hpp"

#include "model/constant.hpp"
#include "model/function_value.hpp"
#include "planners/classical/all_values_evaluator.hpp"

namespace dravo::testing {
namespace {

// Fixture whose evaluator reads a ValueSetMap filled in by each test. Each key is a fluent or a
// ground reference, and its value is the set of values that key may hold. The result is compared
// against every value the expression can take over all combinations.
class AllValuesTest : public ClassicalTest {
 protected:
  // Builds the rational constant n/d, and d defaults to 1. The product case shows why this
  // matters: two times a half is expected as rat(1), not as the integer number(1).
  Node* rat(long n, long d = 1) {
    return ef.make_rational_constant(rational(integer(n), integer(d)));
  }
  // A new evaluator is built on each call, so each evaluation sees the current contents of values,
  // including entries erased earlier in the test.
  ValueSet eval(Node* e) {
    AllValuesEvaluator evaluator(env, values);
    return evaluator(e);
  }
  // Declares an unbounded integer fluent and records the values it may hold. The returned node is
  // the key the evaluator looks up.
  Node* integer_fluent(const std::string& name, const ValueSet& set) {
    Node* r = fluent(name, mf.make_integer_type());
    values[r] = set;
    return r;
  }
  ValueSetMap values;
};

TEST_F(AllValuesTest, ArithmeticCombinesEveryPair) {
  Node* a = integer_fluent("a", {number(1), number(2)});
  Node* b = integer_fluent("b", {number(10), number(20)});
  Node* half = integer_fluent("h", {rat(1, 2)});
  Node* two = integer_fluent("two", {number(2)});
  struct Case {
    const char* what;
    Node* expression;
    ValueSet expected;
  };
  // Operands are combined pair by pair. For a in {1,2} and b in {10,20}, a+b gives 11, 21, 12 and
  // 22, and b-a gives 9, 19, 8 and 18. Integer division truncates toward zero, so 7/2 is 3 and
  // -7/2 is -3, while a rational divisor keeps 7/2 exact.
  const std::vector<Case> cases = {
      {"sum", ef.make_plus(a, b), {number(11), number(12), number(21), number(22)}},
      {"product is rational", ef.make_times(two, half), {rat(1)}},
      {"square root", ef.make_sqrt(number(2), number(3)), {rat(707, 500)}},
      {"integer division", ef.make_div(number(7), number(2)), {number(3)}},
      {"toward zero", ef.make_div(number(-7), number(2)), {number(-3)}},
      {"rational division", ef.make_div(number(7), rat(2)), {rat(7, 2)}},
      {"difference", ef.make_minus(b, a), {number(8), number(9), number(18), number(19)}},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.what;
  // One pick of d is 0, so one pair divides by zero. That pair must raise an error rather than be
  // dropped; only a non-empty error text is required.
  Node* divisor = integer_fluent("d", {number(0), number(1)});
  EXPECT_NE(error_text([&] { eval(ef.make_div(number(1), divisor)); }), "");
}

TEST_F(AllValuesTest, ConnectivesAndComparisons) {
  Node* p = boolean_fluent("p");
  Node* q = boolean_fluent("q");
  values[p] = {yes()};
  values[q] = {yes(), no()};
  Node* x = integer_fluent("x", {number(1), number(2)});
  Node* y = integer_fluent("y", {rat(2)});
  Node* z = integer_fluent("z", {number(3)});
  ValueSet both{yes(), no()};
  struct Case {
    const char* what;
    Node* expression;
    ValueSet expected;
  };
  // Empty and is true and empty or is false. p∧q can be either value because q is open, while p∨q
  // is only true because p is certain. x-0 in {1,2} against the rational 2 gives both values. x<3
  // holds for 1 and for 2. x+z in {4,5} against 5 gives 4<5 true and 5<5 false.
  const std::vector<Case> cases = {
      {"empty and", ef.make_and(std::vector<Node*>{}), {yes()}},
      {"empty or", ef.make_or(std::vector<Node*>{}), {no()}},
      {"and of a certain and an open value", ef.make_and(p, q), both},
      {"or of certain truth", ef.make_or(p, q), {yes()}},
      {"not", ef.make_not(q), both},
      {"integer equals rational", ef.make_equals(ef.make_minus(x, number(0)), y), both},
      {"less", ef.make_lt(x, z), {yes()}},
      {"not always less", ef.make_lt(ef.make_plus(x, z), number(5)), both},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.what;
}

TEST_F(AllValuesTest, ReferencesLookUpEveryArgumentTuple) {
  auto t = mf.make_user_type("t");
  types = {t};
  auto o1 = mf.make_instance("o1", t), o2 = mf.make_instance("o2", t);
  objects = {o1, o2};
  auto f = mf.make_fluent("f", mf.make_integer_type(), {}, {parameter("x", t)});
  Node* x = fluent("x", t);
  // x may name o1 or o2, so f(x) is looked up for both tuples and the results are joined: {1} with
  // {2,3}.
  values[x] = {ref(o1), ref(o2)};
  values[ef.make_fluent_reference(f, {ref(o1)})] = {number(1)};
  values[ef.make_fluent_reference(f, {ref(o2)})] = {number(2), number(3)};
  EXPECT_EQ(eval(ef.make_fluent_reference(f, {x})), (ValueSet{number(1), number(2), number(3)}));

  // With f(o2) gone, the o2 tuple fails and the error names that ground reference, even though
  // f(o1) still has a value.
  values.erase(ef.make_fluent_reference(f, {ref(o2)}));
  EXPECT_EQ(error_text([&] { eval(ef.make_fluent_reference(f, {x})); }),
            "InvalidParameterError: Missing value for fluent function: " +
                printed(ef.make_fluent_reference(f, {ref(o2)})));

  // Arguments outside the parameter's bounds are never looked up.
  auto g = mf.make_fluent("g", mf.make_boolean_type(), {},
                          {parameter("i", mf.make_integer_type(integer(0), integer(3)))});
  // i may be -1 or 0. Since -1 is below g's parameter range [0,3], only g(0) needs an entry.
  Node* i = integer_fluent("i", {number(-1), number(0)});
  values[ef.make_fluent_reference(g, {number(0)})] = {yes()};
  EXPECT_EQ(eval(ef.make_fluent_reference(g, {i})), (ValueSet{yes()}));

  auto c = mf.make_constant("c", mf.make_integer_type(), {}, {}, {});
  EXPECT_EQ(error_text([&] { eval(ef.make_constant_reference(c, {})); }),
            "InvalidParameterError: Unknown value for constant: c");
}

// Each non-value expression kind is refused with a message naming its kind, and every text is
// matched exactly.
TEST_F(AllValuesTest, RefusedKindsNameThemselves) {
  Node* p = boolean_fluent("p");
  values[p] = {yes()};
  struct Case {
    Node* expression;
    std::string message;
  };
  const std::vector<Case> cases = {
      {ef.make_assign(p, yes()), "Trying to evaluate an assign expression"},
      {ef.make_decrease(p, number(1)), "Trying to evaluate an decrease expression"},
      {ef.make_label_reference("l"), "Trying to evaluate a label expression"},
      {ef.make_duration_anchor(), "Trying to evaluate a duration expression"},
      {ef.make_set_constant({number(1)}), "Trying to evaluate a set constant expression"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_text([&] { eval(c.expression); }), "InvalidParameterError: " + c.message);
  }
}

TEST_F(AllValuesTest, PruningAndProducts) {
  ValueSet numbers{number(-1), number(0), number(5), number(6), rat(5, 2)};
  // The integer bounds [0,5] drop -1 and 6 and keep 0 and 5. The rational 5/2 stays as well.
  prune_impossible_values(ef, numbers, mf.make_integer_type(integer(0), integer(5)));
  EXPECT_EQ(numbers, (ValueSet{number(0), number(5), rat(5, 2)}));
  ValueSet unchanged{number(-1), number(9)};
  // An unbounded integer type leaves both values in place, and so does a boolean type.
  prune_impossible_values(ef, unchanged, mf.make_integer_type());
  prune_impossible_values(ef, unchanged, mf.make_boolean_type());
  EXPECT_EQ(unchanged.size(), 2u);

  Node* a = number(1);
  Node* b = number(2);
  Node* c = number(3);
  // One pick is taken from each input set. The order of the tuples is not fixed, so they are
  // compared as a set.
  auto tuples = cartesian_product({{a, b}, {c}});
  std::set<std::vector<Node*>> as_set(tuples.begin(), tuples.end());
  EXPECT_EQ(as_set, (std::set<std::vector<Node*>>{{a, c}, {b, c}}));
  // A single empty factor yields no tuples, while no factors at all yield exactly one empty tuple.
  EXPECT_TRUE(cartesian_product({{a}, {}}).empty());
  EXPECT_EQ(cartesian_product({}), (std::vector<std::vector<Node*>>{{}}));
}

}  // namespace
}  // namespace dravo::testing

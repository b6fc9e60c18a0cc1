// Compatibility of a given type with an expected one, and the bound warnings.

#include <vector>

#include "model/type_checker.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using model::TypeBase;
using TypePtr = std::shared_ptr<TypeBase>;

class TypeCompatibilityTest : public ModelTest {
 protected:
  // The answer and the warning raised (empty when none), for one call.
  std::pair<bool, std::string> check(const TypePtr& first, const TypePtr& second, bool equality) {
    // The warning list keeps growing across calls in a test, so counting it before the call lets
    // the helper report only what this one call added.
    const std::size_t before = env.warning_manager.warnings_.size();
    const bool answer = env.type_checker.compatible_operands(first, second, equality);
    const auto& warnings = env.warning_manager.warnings_;
    // One check may add at most one warning; a second warning fails here instead of being hidden
    // behind back().
    EXPECT_LE(warnings.size(), before + 1);
    return {answer, warnings.size() > before ? warnings.back() : ""};
  }

  TypePtr integer_type(long lower, long upper) { return mf.make_integer_type(lower, upper); }
};

TEST_F(TypeCompatibilityTest, NumericBounds) {
  const TypePtr zero_to_ten = integer_type(0, 10);
  // Having no bounds, its reference name is plain integer, which is how the expected warnings
  // spell it.
  const TypePtr unbounded = mf.make_integer_type();
  const std::string assignment = "Assignment operands bounds not compatible: ";
  const std::string equality = "Equality operands bounds not compatible: ";
  struct Case {
    TypePtr first;
    TypePtr second;
    bool equality;
    bool answer;
    std::string warning;
  };
  // The rows show the bound rule. For an assignment, a second range wholly inside the first passes
  // silently, one that overlaps it passes with a warning, and a disjoint one fails silently. For
  // an equality, a disjoint range passes with a warning and an unbounded second type passes
  // silently. For example, [0, 10] against [5, 20] overlaps on 5..10, so the assignment passes and
  // warns.
  const Case cases[] = {
      {zero_to_ten, integer_type(3, 4), false, true, ""},
      {zero_to_ten, zero_to_ten, false, true, ""},
      {zero_to_ten, unbounded, false, true, assignment + "integer [0, 10] and integer"},
      {zero_to_ten, unbounded, true, true, ""},
      {zero_to_ten, integer_type(20, 20), false, false, ""},
      {zero_to_ten, integer_type(20, 20), true, true,
       equality + "integer [0, 10] and integer [20, 20]"},
      {zero_to_ten, integer_type(-5, -1), false, false, ""},
      {zero_to_ten, integer_type(5, 20), false, true,
       assignment + "integer [0, 10] and integer [5, 20]"},
      {zero_to_ten, integer_type(-5, 5), false, true,
       assignment + "integer [0, 10] and integer [-5, 5]"},
      {zero_to_ten, mf.make_integer_type(11, true), false, false, ""},
      {mf.make_integer_type(-1, false), unbounded, false, true,
       assignment + "integer [-infinity, -1] and integer"},
      {unbounded, mf.make_rational_type(rational(1, 2), rational(1, 2)), false, false, ""},
      {unbounded, mf.make_rational_type(rational(1, 2), rational(1, 2)), true, true, ""},
      {mf.make_rational_type(), integer_type(1, 2), false, true, ""},
      {mf.make_rational_type(rational(0), rational(1)), integer_type(1, 2), false, true,
       assignment + "float [0, 1] and integer [1, 2]"},
  };
  // Rows with a float show it taking integers: the unbounded float silently, and float [0, 1]
  // against integer [1, 2] with a warning, since the two share only 1. An unbounded integer
  // against float [1/2, 1/2] fails as an assignment but passes as an equality.
  for (const auto& c : cases) {
    const auto [answer, warning] = check(c.first, c.second, c.equality);
    // Both types are streamed into the failure message so that a failing row can be told apart
    // from the others.
    EXPECT_EQ(answer, c.answer) << c.first << " / " << c.second << " equality " << c.equality;
    EXPECT_EQ(warning, c.warning) << c.first << " / " << c.second << " equality " << c.equality;
  }
}

// Sets compare by element kind without bound warnings. Integer sets with disjoint element ranges
// still match in both modes, integer and float elements do not, and set(Robot) refuses
// set(Android) even though Android derives from Robot.
TEST_F(TypeCompatibilityTest, SetsUserTypesAndOtherKinds) {
  auto robot = mf.make_user_type("Robot");
  auto android = mf.make_user_type("Android");
  android->add_base_type(robot);
  Node* empty = ef.make_set_constant({});
  // The empty set's type comes from the checker typing an empty set constant; the rows show it
  // matching a set of any element type, on either side.
  const TypePtr empty_set = env.type_checker(empty);
  struct Case {
    TypePtr first;
    TypePtr second;
    bool answer;
  };
  const Case cases[] = {
      {mf.make_set_type(integer_type(0, 1)), mf.make_set_type(integer_type(5, 6)), true},
      {mf.make_set_type(mf.make_integer_type()), mf.make_set_type(mf.make_rational_type()), false},
      {mf.make_set_type(robot), empty_set, true},
      {empty_set, mf.make_set_type(mf.make_boolean_type()), true},
      {mf.make_set_type(robot), mf.make_set_type(android), false},
      {mf.make_set_type(robot), robot, false},
      {robot, android, false},
      {android, robot, false},
      {robot, robot, true},
      {mf.make_boolean_type(), mf.make_boolean_type(), true},
      {mf.make_boolean_type(), mf.make_integer_type(), false},
      {mf.make_integer_type(), mf.make_boolean_type(), false},
  };
  for (const auto& c : cases) {
    // Every row must give the same answer for assignment and for equality, and no row may raise a
    // warning.
    for (bool equality : {false, true}) {
      const auto [answer, warning] = check(c.first, c.second, equality);
      EXPECT_EQ(answer, c.answer) << c.first << " / " << c.second;
      EXPECT_EQ(warning, "");
    }
  }
}

// An either type takes the objects of its alternatives and of the types
// derived from them, on either side of an equality; every other user type,
// even one with the same bases, takes only its own objects.
TEST_F(TypeCompatibilityTest, EitherTypesTakeTheirAlternatives) {
  auto a = mf.make_user_type("A");
  auto b = mf.make_user_type("B");
  auto c = mf.make_user_type("C");
  auto special = mf.make_user_type("Special");
  special->add_base_type(a);
  auto either = mf.make_user_type("either_B_A");
  either->mark_either();
  auto plain = mf.make_user_type("Plain");
  // a and b each get both either and plain as bases. The rows with plain therefore show that
  // sharing a base is not enough; only the alternatives list of the type marked either widens what
  // it takes.
  for (const auto& alternative : {a, b}) {
    alternative->add_base_type(either);
    alternative->add_base_type(plain);
    either->add_alternative(alternative);
  }
  either->add_alternative(a);  // added once only
  // Alternatives keep the order in which they were first added, a then b.
  EXPECT_EQ(either->alternatives(), (std::vector<std::shared_ptr<model::UserTypeImpl>>{a, b}));
  struct Case {
    TypePtr first;
    TypePtr second;
    bool assignment;
    bool equality;
  };
  // With a first and the either type second, only the equality passes, because an equality accepts
  // the alternatives from either side.
  const Case cases[] = {
      {either, a, true, true},
      {either, b, true, true},
      {either, special, true, true},
      {either, either, true, true},
      {either, c, false, false},
      {a, either, false, true},
      {plain, a, false, false},
      {a, special, false, false},
      {special, a, false, false},
      {mf.make_set_type(either), mf.make_set_type(a), false, false},
      {either, mf.make_boolean_type(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.first, c.second, false).first, c.assignment) << c.first << " / " << c.second;
    EXPECT_EQ(check(c.first, c.second, true).first, c.equality) << c.first << " / " << c.second;
  }
}

// Warnings pile up in call order and are not cleared between checks, which the check helper relies
// on when it counts them.
TEST_F(TypeCompatibilityTest, WarningsAreKeptInOrder) {
  env.type_checker.compatible_operands(integer_type(0, 10), mf.make_integer_type(), false);
  env.type_checker.compatible_operands(integer_type(0, 1), integer_type(5, 5), true);
  EXPECT_EQ(env.warning_manager.warnings_,
            (std::vector<std::string>{
                "Assignment operands bounds not compatible: integer [0, 10] and integer",
                "Equality operands bounds not compatible: integer [0, 1] and integer [5, 5]"}));
}

}  // namespace
}  // namespace dravo::testing

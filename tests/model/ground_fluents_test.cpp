/*
 * Tests grounding in problem instances. all_ground_fluents lists one reference for each
 * combination of parameter values, and domain_item picks the i-th value of a finite type. Object
 * domains come from the problem's instances in name order, integer ranges count up from their
 * lower bound, and booleans list true before false. Grounding refuses unbounded domains, domains
 * too large to count in 64 bits, set-typed parameters, and types that own fluents. Passing true,
 * as these tests show, skips fluents of numeric type.
 */
#include <algorithm>

#include "model/finite_domain.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "model_test_support.hpp"

namespace dravo::testing {
namespace {

using Nodes = std::unordered_set<Node*>;

class GroundFluentsTest : public ModelTest {
 protected:
  // Each problem made here declares only the fixture's Robot type, whatever the fluents' parameter
  // types.
  std::shared_ptr<model::ProblemInstanceImpl> problem_with(
      const std::vector<std::shared_ptr<model::FluentImpl>>& fluents,
      const std::vector<std::shared_ptr<model::InstanceImpl>>& instances = {}) {
    return mf.make_problem_instance({}, fluents, {}, instances, {robot}, {}, {}, {});
  }

  Node* object(const std::shared_ptr<model::InstanceImpl>& instance) {
    return ef.make_instance_reference(instance);
  }

  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("Robot");
  std::shared_ptr<model::InstanceImpl> r1 = mf.make_instance("r1", robot);
  std::shared_ptr<model::InstanceImpl> r2 = mf.make_instance("r2", robot);
};

// Instances are passed as r2, r1, but the domain lists r1 first. With two robots and two booleans,
// the references run with the first parameter fastest: (r1, true), (r2, true), (r1, false), (r2,
// false).
TEST_F(GroundFluentsTest, MixedRadixOrder) {
  auto f = boolean_fluent("f", {parameter("r", robot), parameter("b", mf.make_boolean_type())});
  auto ground = problem_with({f}, {r2, r1})->all_ground_fluents(false);
  Node* t = ef.make_boolean_constant(true);
  Node* fl = ef.make_boolean_constant(false);
  std::vector<Node*> expected = {
      ef.make_fluent_reference(f, {object(r1), t}), ef.make_fluent_reference(f, {object(r2), t}),
      ef.make_fluent_reference(f, {object(r1), fl}), ef.make_fluent_reference(f, {object(r2), fl})};
  EXPECT_EQ(ground, Nodes(expected.begin(), expected.end()));
  // Enumerated (and so created) with the first parameter varying fastest.
  EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(),
                             [](Node* a, Node* b) { return a->id < b->id; }));
}

// An empty problem, or a fluent over a type with no instances, grounds to nothing. A fluent with
// no parameters gives its one bare reference. A bounded integer or single-point rational parameter
// supplies each value in its range.
TEST_F(GroundFluentsTest, SmallCases) {
  EXPECT_TRUE(problem_with({})->all_ground_fluents(false).empty());
  auto nobody = mf.make_user_type("Nobody");
  EXPECT_TRUE(problem_with({boolean_fluent("g", {parameter("n", nobody)})})
                  ->all_ground_fluents(false)
                  .empty());

  auto f = boolean_fluent("f");
  EXPECT_EQ(problem_with({f})->all_ground_fluents(true), Nodes{ef.make_fluent_reference(f, {})});

  auto level = mf.make_fluent("level", mf.make_integer_type(), {},
                              {parameter("i", mf.make_integer_type(3, 5))});
  EXPECT_EQ(problem_with({level})->all_ground_fluents(false),
            (Nodes{ef.make_fluent_reference(level, {integer_constant(3)}),
                   ef.make_fluent_reference(level, {integer_constant(4)}),
                   ef.make_fluent_reference(level, {integer_constant(5)})}));

  auto half =
      mf.make_fluent("half", mf.make_integer_type(), {},
                     {parameter("x", mf.make_rational_type(rational(1, 2), rational(1, 2)))});
  EXPECT_EQ(problem_with({half})->all_ground_fluents(false),
            (Nodes{ef.make_fluent_reference(half, {ef.make_rational_constant(rational(1, 2))})}));

  // An empty integer range has no values.
  auto none = boolean_fluent("none", {parameter("i", mf.make_integer_type(5, 1))});
  EXPECT_TRUE(problem_with({none})->all_ground_fluents(false).empty());
}

TEST_F(GroundFluentsTest, Failures) {
  // An unbounded integer parameter cannot be enumerated. Skipping numeric fluents leaves nothing
  // to fail, but grounding them throws.
  auto numeric =
      mf.make_fluent("n", mf.make_integer_type(), {}, {parameter("i", mf.make_integer_type())});
  auto problem = problem_with({numeric});
  EXPECT_TRUE(problem->all_ground_fluents(true).empty()) << "numeric fluents are skipped";
  EXPECT_EQ(error_text([&] { problem->all_ground_fluents(false); }),
            "InvalidParameterError: The problem instance contains a non-groundable fluent.");

  auto sets = boolean_fluent("s", {parameter("s", mf.make_set_type(mf.make_boolean_type()))});
  EXPECT_EQ(error_text([&] { problem_with({sets})->all_ground_fluents(false); }),
            "InternalError: Found an undefined finite-domain type");

  // robot is among the problem's types. A constant declared inside it keeps the problem flat,
  // while a fluent inside it does not.
  robot->add_constant(mf.make_constant("c", mf.make_integer_type(), {"Robot"}, {}, {}));
  EXPECT_NO_THROW(problem_with({})->all_ground_fluents(true));
  robot->add_fluent(mf.make_fluent("inner", mf.make_integer_type(), {"Robot"}, {}));
  EXPECT_EQ(error_text([&] { problem_with({})->all_ground_fluents(true); }),
            "InvalidParameterError: The problem instance is not flat!");
}

TEST_F(GroundFluentsTest, DomainsTooLargeToCount) {
  // Each domain fits in 64 bits but their product does not.
  auto wide = mf.make_integer_type(integer(0), integer(1L << 40));
  auto product = boolean_fluent("p", {parameter("a", wide), parameter("b", wide)});
  EXPECT_EQ(error_text([&] { problem_with({product})->all_ground_fluents(false); }),
            "InvalidParameterError: The problem instance contains a non-groundable fluent.");

  // A single range wider than 64 bits.
  auto huge = mf.make_integer_type(integer(0), integer("18446744073709551616"));
  // [0, 2^64] holds 2^64 + 1 values, more than a 64-bit count can hold.
  auto single = boolean_fluent("q", {parameter("a", huge)});
  EXPECT_EQ(error_text([&] { problem_with({single})->all_ground_fluents(false); }),
            "InvalidParameterError: The problem instance contains a non-groundable fluent.");
}

// Special derives from Truck, and the instances are passed out of order as t2, s0, t1.
TEST_F(GroundFluentsTest, DomainItems) {
  auto truck = mf.make_user_type("Truck");
  auto special = mf.make_user_type("Special");
  special->add_base_type(truck);
  auto t1 = mf.make_instance("t1", truck);
  auto t2 = mf.make_instance("t2", truck);
  auto s0 = mf.make_instance("s0", special);
  auto problem = mf.make_problem_instance({}, {}, {}, {t2, s0, t1}, {truck, special}, {}, {}, {});
  const auto& objects = problem->instances_by_name;

  auto item = [&](const std::shared_ptr<model::TypeBase>& type, std::uint64_t i) {
    return model::domain_item(env, objects, type, i);
  };
  // Index 0 is true; every other index shown, even 7, gives false.
  EXPECT_EQ(item(mf.make_boolean_type(), 0), ef.make_boolean_constant(true));
  EXPECT_EQ(item(mf.make_boolean_type(), 1), ef.make_boolean_constant(false));
  EXPECT_EQ(item(mf.make_boolean_type(), 7), ef.make_boolean_constant(false));
  // An integer item is the lower bound plus the index: 10 + 25 = 35. A single-point rational range
  // gives its point, 3, at index 4 too.
  EXPECT_EQ(item(mf.make_integer_type(10, 12), 25), integer_constant(35));
  EXPECT_EQ(item(mf.make_rational_type(rational(3), rational(3)), 4),
            ef.make_rational_constant(rational(3)));
  // Truck's domain is t1 then t2, by name. s0, of the derived type Special, is not in it, so index
  // 2 is out of bounds.
  EXPECT_EQ(item(truck, 0), object(t1));
  EXPECT_EQ(item(truck, 1), object(t2));
  EXPECT_EQ(error_text([&] { item(truck, 2); }),
            "InternalError: Required element is out-of-bounds!");
  // An integer type with no lower bound has no first item to count from.
  EXPECT_EQ(error_text([&] { item(mf.make_integer_type(), 0); }),
            "InvalidParameterError: No lower bound exists.");
  EXPECT_EQ(error_text([&] { item(mf.make_set_type(truck), 0); }),
            "InternalError: Found an undefined finite-domain type");
}

// The domain of an either type: the objects of its alternatives and of the
// types derived from them, in name order, each type's domain the same for
// every fluent.
TEST_F(GroundFluentsTest, EitherDomainsHoldTheObjectsOfTheAlternatives) {
  auto truck = mf.make_user_type("Truck");
  auto special = mf.make_user_type("Special");
  special->add_base_type(truck);
  // The either type gathers its alternatives' objects along with its own instance e0.
  auto either = mf.make_user_type("either_Robot_Truck");
  either->mark_either();
  either->add_alternative(truck);
  either->add_alternative(robot);
  auto t1 = mf.make_instance("t1", truck);
  auto s0 = mf.make_instance("s0", special);
  auto e0 = mf.make_instance("e0", either);
  auto f = boolean_fluent("f", {parameter("x", either)});
  auto g = boolean_fluent("g", {parameter("x", truck), parameter("y", either)});
  auto problem = mf.make_problem_instance({}, {f, g}, {}, {t1, r2, s0, e0, r1},
                                          {robot, truck, special, either}, {}, {}, {});

  // In name order: e0, r1, r2, then s0 (reached through Special's base Truck) and t1, five items
  // in all.
  const auto& objects = problem->instances_by_name;
  std::vector<Node*> domain;
  for (std::uint64_t i = 0; i < 5; ++i) {
    domain.push_back(model::domain_item(env, objects, either, i));
  }
  EXPECT_EQ(domain,
            (std::vector<Node*>{object(e0), object(r1), object(r2), object(s0), object(t1)}));
  EXPECT_EQ(error_text([&] { model::domain_item(env, objects, either, 5); }),
            "InternalError: Required element is out-of-bounds!");

  // g's first parameter, of type Truck, has only t1, so each either value pairs with t1 once,
  // giving ten references with f's five.
  Nodes expected;
  for (Node* value : domain) {
    expected.insert(ef.make_fluent_reference(f, {value}));
    expected.insert(ef.make_fluent_reference(g, {object(t1), value}));
  }
  EXPECT_EQ(problem->all_ground_fluents(true), expected);
}

}  // namespace
}  // namespace dravo::testing

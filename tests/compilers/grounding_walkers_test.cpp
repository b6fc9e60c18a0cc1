// The walkers the grounder applies to instantiated expressions: the
// fluent-application substituter and the constant checker.

#include "compilers/constant_checker.hpp"
#include "compilers/fun_apply_substituter.hpp"
#include "compilers_test_support.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

using model::ConstantChecker;
using model::FunApplySubstituter;

// Fixture whose two grounding tables map a declaration and a list of argument values to the ground
// fluent or constant that stands for that application; the substituter looks applications up there
// after simplifying the arguments it keys on.
class GroundingWalkersTest : public CompilerTest {
 protected:
  // Makes c a one-parameter constant whose value maps a to o, then fills the tables so that f(3),
  // f(o), h(true) and k(a) each have a ground counterpart.
  GroundingWalkersTest() {
    types = {type};
    auto value = std::make_shared<model::FunctionValueImpl>();
    value->add_assignment({ref(a)}, ref(o));
    c = mf.make_constant("c", type, {}, {parameter("x", type)}, {{"", value}});
    fluents[{f, {number(3)}}] = f_3;
    fluents[{f, {ref(o)}}] = f_o;
    // This key holds only the boolean argument, while h takes two parameters; h_0 keeps the
    // integer parameter n, so h is grounded over its first parameter alone.
    fluents[{h, {ef.make_boolean_constant(true)}}] = h_0;
    constants[{k, {ref(a)}}] = k_a;
    // Grounding constants grounds c too; the walk meets c(a) before f(c(a)).
    constants[{c, {ref(a)}}] = mf.make_constant("c_0", type, {}, {}, {});
  }

  // With ground_fluents false, fluent applications are left as they are even when the table has an
  // entry for them.
  FunApplySubstituter substituter(bool ground_fluents) {
    return FunApplySubstituter(env, ef, fluents, constants, ground_fluents);
  }

  std::shared_ptr<model::UserTypeImpl> type = mf.make_user_type("T");
  std::shared_ptr<model::InstanceImpl> a = mf.make_instance("a", type);
  std::shared_ptr<model::InstanceImpl> o = mf.make_instance("o", type);
  // The walker does not check types: f_o stands in for an object value.
  std::shared_ptr<model::FluentImpl> f =
      mf.make_fluent("f", mf.make_boolean_type(), {},
                     {parameter("v", mf.make_integer_type(integer(0), integer(9)))});
  // g has no entry in the fluent table, so g(a) is never replaced, and as an argument it is not a
  // constant value.
  std::shared_ptr<model::FluentImpl> g =
      mf.make_fluent("g", mf.make_integer_type(integer(0), integer(9)), {}, {parameter("x", type)});
  std::shared_ptr<model::FluentImpl> h = mf.make_fluent(
      "h", mf.make_boolean_type(), {},
      {parameter("b", mf.make_boolean_type()), parameter("n", mf.make_integer_type())});
  std::shared_ptr<model::FluentImpl> f_3 = mf.make_fluent("f_3", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> f_o = mf.make_fluent("f_o", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> h_0 =
      mf.make_fluent("h_0", mf.make_boolean_type(), {}, {parameter("n", mf.make_integer_type())});
  std::shared_ptr<model::ConstantImpl> c;
  std::shared_ptr<model::ConstantImpl> k =
      mf.make_constant("k", mf.make_integer_type(), {}, {parameter("x", type)}, {});
  std::shared_ptr<model::ConstantImpl> k_a =
      mf.make_constant("k_a", mf.make_integer_type(), {}, {}, {});
  model::GroundingTable<model::FluentImpl> fluents;
  model::GroundingTable<model::ConstantImpl> constants;
};

// 2 + 1 is simplified to 3 before the lookup, so it matches the key f(3) and yields f_3 applied to
// no arguments.
TEST_F(GroundingWalkersTest, ApplicationsToConstantValuesBecomeGround) {
  auto walk = substituter(true);
  EXPECT_EQ(walk(ef.make_fluent_reference(f, {ef.make_plus(number(2), number(1))})),
            ef.make_fluent_reference(f_3, {}));
  // f(c(a)) with c(a) = o: the argument as written is simplified to o.
  auto f_of_c = ef.make_fluent_reference(f, {ef.make_constant_reference(c, {ref(a)})});
  EXPECT_EQ(walk(f_of_c), ef.make_fluent_reference(f_o, {}));
  // Arguments at other parameters stay exactly as written.
  Node* sum = ef.make_plus(number(1), number(1));
  // The lookup uses only the boolean argument, finds h_0, and passes the sum on as the identical
  // node.
  EXPECT_EQ(walk(ef.make_fluent_reference(h, {ef.make_boolean_constant(true), sum})),
            ef.make_fluent_reference(h_0, {sum}));
  // Constant applications go through the constant table the same way, so k(a) becomes k_a.
  EXPECT_EQ(walk(ef.make_constant_reference(k, {ref(a)})), ef.make_constant_reference(k_a, {}));
  // Applications inside other expressions are replaced too.
  Node* both = ef.make_and(
      {ef.make_fluent_reference(f, {number(3)}), ef.make_fluent_reference(g, {ref(a)})});
  // Inside the conjunction, f(3) is replaced, while g(a), having no grounding, comes back
  // unchanged.
  EXPECT_EQ(walk(both), ef.make_and({ef.make_fluent_reference(f_3, {}),
                                     ef.make_fluent_reference(g, {ref(a)})}));
}

TEST_F(GroundingWalkersTest, WhatStaysUnchanged) {
  Node* f_3_lifted = ef.make_fluent_reference(f, {number(3)});
  // Results are compared as node pointers, so unchanged means the very node that went in.
  EXPECT_EQ(substituter(false)(f_3_lifted), f_3_lifted);
  Node* bare = ef.make_fluent_reference(f_3, {});
  EXPECT_EQ(substituter(true)(bare), bare);
  // No grounding for 4: the fluent application stays.
  Node* f_4 = ef.make_fluent_reference(f, {number(4)});
  EXPECT_EQ(substituter(true)(f_4), f_4);
}

TEST_F(GroundingWalkersTest, ArgumentsThatAreNotConstantAndConstantsWithoutGrounding) {
  Node* f_of_g = ef.make_fluent_reference(f, {ef.make_fluent_reference(g, {ref(a)})});
  // The argument of f is a fluent application, so it cannot be reduced to a constant, and the walk
  // throws rather than leaving f(g(a)) lifted.
  EXPECT_EQ(error_text([&] { substituter(true)(f_of_g); }),
            "GroundingFailedError: To ground a functional apply its parameters must be constant");
  Node* k_o = ef.make_constant_reference(k, {ref(o)});
  // o is constant, but no entry holds k(o); the error carries an empty message.
  EXPECT_EQ(error_text([&] { substituter(true)(k_o); }), "UndefinedConstantError: ");
}

TEST_F(GroundingWalkersTest, TheCheckerRejectsConstantApplicationsWithoutValue) {
  ConstantChecker checker(env);
  auto x = parameter("x", type);
  Node* open = ef.make_constant_reference(k, {ref(x)});
  // k(x) still has a free parameter, so the checker leaves the expression as it is.
  EXPECT_EQ(checker(ef.make_ge(open, number(2))), ef.make_ge(open, number(2)));
  Node* closed = ef.make_constant_reference(k, {ref(a)});
  // With a constant argument k(a) needs a value, but k was made with no assignments, so the
  // checker throws and names the printed application.
  EXPECT_EQ(error_text([&] { checker(ef.make_ge(closed, number(2))); }),
            "UndefinedConstantError: No value for constant " + printed(closed));
  Node* bare = ef.make_constant_reference(k_a, {});
  // A constant taking no arguments is checked the same way, and its message names just the
  // constant.
  EXPECT_EQ(error_text([&] { checker(bare); }),
            "UndefinedConstantError: No value for constant k_a");
}

}  // namespace
}  // namespace dravo::testing

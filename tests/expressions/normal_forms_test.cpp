// Negation normal form and disjunctive normal form.

#include <vector>

#include "expressions/to_dnf.hpp"
#include "expressions/to_nnf.hpp"
#include "model/constant.hpp"
#include "model_walker_test_support.hpp"

namespace dravo::testing {
namespace {

using model::Conjunct;
using model::Disjunction;
using model::ToDNF;
using model::ToNNF;

class NormalFormsTest : public ModelWalkerTest {
 protected:
  // Converts with a given polarity and prints the result; positive = false asks for the form of
  // the negation.
  std::string nnf(Node* e, bool positive = true) {
    return printed(to_nnf.recursive_conversion(e, positive));
  }

  ToNNF to_nnf{env};
  Node* x = boolean("x");
  Node* y = boolean("y");
  Node* z = boolean("z");
  Node* w = boolean("w");
  Node* n = number("n");
};

TEST_F(NormalFormsTest, NegationsMoveOntoAtoms) {
  Node* three = integer_constant(3);
  struct Case {
    Node* input;
    std::string text;
  };
  const Case cases[] = {
      {f.make_not(f.make_not(x)), "x"},
      {f.make_not(f.make_and(x, y)), "((not x) or (not y))"},
      {f.make_not(f.make_or(x, y)), "((not x) and (not y))"},
      {f.make_not(f.make_imply(x, y)), "(x and (not y))"},
      {f.make_imply(x, y), "((not x) or y)"},
      {f.make_not(f.make_iff(x, y)), "((x and (not y)) or ((not x) and y))"},
      {f.make_iff(x, y), "((x and y) or ((not x) and (not y)))"},
      {f.make_not(f.make_lt(n, three)), "(not (n < 3))"},
      {f.make_and(std::vector<Node*>{}), "()"},
      {f.make_not(f.make_and(std::vector<Node*>{})), "()"},
      {f.make_not(f.make_and({x, f.make_not(y), f.make_or(z, w)})),
       "((not x) or y or ((not z) and (not w)))"},
      // Equalities with a Boolean first operand are equivalences.
      {f.make_equals(x, f.make_boolean_constant(true)),
       "((x and true) or ((not x) and (not true)))"},
      {f.make_equals(f.make_boolean_constant(false), y),
       "((false and y) or ((not false) and (not y)))"},
      // Numeric equalities are atoms.
      {f.make_not(f.make_equals(n, three)), "(not (n == 3))"},
  };
  for (const auto& c : cases) EXPECT_EQ(nnf(c.input), c.text) << printed(c.input);
  // Input already in this form comes back as the same node.
  EXPECT_EQ(to_nnf(f.make_not(x)), f.make_not(x));
  EXPECT_EQ(printed(to_nnf(f.make_not(f.make_and(std::vector<Node*>{})))), "()");
  EXPECT_TRUE(f.is_or(to_nnf(f.make_not(f.make_and(std::vector<Node*>{})))));
}

TEST_F(NormalFormsTest, EqualityOfBooleanConstantApplicationsIsAnEquivalence) {
  auto flag = mf.make_constant("flag", mf.make_boolean_type(), {}, {}, {});
  auto size = mf.make_constant("size", mf.make_integer_type(), {}, {}, {});
  auto p = std::make_shared<model::ParameterImpl>("p", mf.make_boolean_type());
  Node* flag_ref = f.make_constant_reference(flag, {});
  // A Boolean constant reference as first operand makes the equality an equivalence; an integer
  // one leaves it an atom, returned unchanged.
  EXPECT_EQ(nnf(f.make_equals(flag_ref, x)), "((flag and x) or ((not flag) and (not x)))");
  Node* size_eq = f.make_equals(f.make_constant_reference(size, {}), n);
  EXPECT_EQ(to_nnf(size_eq), size_eq);
  // A parameter reference is never looked into, whatever its type.
  Node* parameter_eq = f.make_equals(f.make_parameter_reference(p), x);
  EXPECT_EQ(to_nnf(parameter_eq), parameter_eq);
}

TEST_F(NormalFormsTest, DeepNestingNeedsNoCallStack) {
  Node* e = x;
  for (int i = 0; i < 100000; ++i) e = f.make_not(e);
  // 100000 negations cancel in pairs, giving x; one more leaves not x.
  EXPECT_EQ(to_nnf(e), x);
  EXPECT_EQ(to_nnf(f.make_not(e)), f.make_not(x));
}

class DnfTest : public NormalFormsTest {
 protected:
  ToDNF to_dnf{env};
};

TEST_F(DnfTest, DistributesConjunctionsOverDisjunctions) {
  const Disjunction& result = to_dnf(f.make_and(f.make_or(x, y), f.make_or(z, w)));
  // The product of two disjunctions gives one conjunct per pair, first operand varying slowest.
  EXPECT_EQ(result, (Disjunction{{x, z}, {x, w}, {y, z}, {y, w}}));
  EXPECT_EQ(to_dnf(f.make_and(x, x)), (Disjunction{{x}}));
  // Repeated literals merge inside a conjunct, but repeated disjuncts remain separate conjuncts.
  EXPECT_EQ(to_dnf(f.make_or(x, x)), (Disjunction{{x}, {x}}));
  // An empty or is false, so the whole conjunction has no conjunct; contradictory literals are
  // kept, not removed.
  EXPECT_EQ(to_dnf(f.make_and(x, f.make_or(std::vector<Node*>{}))), Disjunction{});
  EXPECT_EQ(to_dnf(f.make_and({x, f.make_not(x), y})), (Disjunction{{x, f.make_not(x), y}}));
  // Truth values are literals like any other.
  EXPECT_EQ(to_dnf(f.make_boolean_constant(true)), (Disjunction{{f.make_boolean_constant(true)}}));
  EXPECT_EQ(to_dnf(f.make_boolean_constant(false)),
            (Disjunction{{f.make_boolean_constant(false)}}));
}

// The conjunction of nothing is true: one conjunct with no literal, also
// when it stands inside a larger condition.
TEST_F(DnfTest, EmptyConjunctionIsTrue) {
  Node* empty = f.make_and(std::vector<Node*>{});
  // One conjunct with no literal is true: it adds nothing to a conjunction and stays as its own
  // disjunct in a disjunction.
  EXPECT_EQ(to_dnf(empty), (Disjunction{Conjunct{}}));
  EXPECT_EQ(to_dnf(f.make_and(empty, x)), (Disjunction{{x}}));
  EXPECT_EQ(to_dnf(f.make_or(empty, x)), (Disjunction{{}, {x}}));
}

TEST_F(DnfTest, PutsFluentsBeforeObjectsInEqualities) {
  auto at = mf.make_fluent("at", robot, {}, {});
  Node* location = f.make_fluent_reference(at, {});
  // An equality with an object first and a fluent second is swapped to put the fluent first;
  // fluent-first or two-object equalities are unchanged.
  EXPECT_EQ(to_dnf(f.make_equals(o1, location)), (Disjunction{{f.make_equals(location, o1)}}));
  Node* fluent_first = f.make_equals(location, o1);
  EXPECT_EQ(to_dnf(fluent_first), (Disjunction{{fluent_first}}));
  Node* two_objects = f.make_equals(o1, o2);
  EXPECT_EQ(to_dnf(two_objects), (Disjunction{{two_objects}}));
}

TEST_F(DnfTest, RejectsWhatNegationNormalFormRemoves) {
  Node* implication = f.make_not(f.make_imply(x, y));
  // to_dnf expects negation normal form: after to_nnf, not(x implies y) becomes the single
  // conjunct x, not y.
  EXPECT_EQ(to_dnf(to_nnf(implication)), (Disjunction{{x, f.make_not(y)}}));
  Node* all = f.make_closed_interval(f.make_start_anchor(), f.make_end_anchor());
  for (Node* e : {implication, f.make_imply(x, y), f.make_iff(x, y), f.make_assign(n, n),
                  f.make_temporal_expression(all, x), f.make_not(f.make_not(f.make_iff(x, y))),
                  f.make_lt(f.make_plus(n, f.make_contains(all, nullptr, "")), n)}) {
    // Implications, equivalences, effects, temporal expressions, double negations and a contains
    // inside a comparison are all rejected with the same InternalError.
    EXPECT_EQ(error_text([&] { to_dnf(e); }), "InternalError: Not supported!") << printed(e);
  }
}

}  // namespace
}  // namespace dravo::testing

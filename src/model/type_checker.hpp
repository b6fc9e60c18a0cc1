#pragma once

// The expression type checker: gives every expression node its type, numeric
// bounds included, and rejects ill-typed expressions with a
// TypeCheckingError that quotes the whole offending node.
//
//   5                      integer [5, 5]
//   x + 1, x: [0, 10]      integer [1, 11]
//   and(true, 3)           TypeCheckingError: Found an and having a non-boolean operand: ...
//
// Each node is typed once per checker: the memo keeps every type for the
// checker's life, so typing an expression again (or a larger one containing
// it) runs no rule for the known part and raises no second warning. The
// environment owns one checker (`env.type_checker`) that every component
// runs on the expressions it builds; build a node with the expression
// factory, then hand it to that checker.
//
// Types come from the model factory and are canonical, so comparing types is
// comparing pointers. The two types the factory does not make, the interval
// type (of intervals and contains qualifiers) and the void type (of
// statements, and the element type of the empty set), are the checker's own.
//
// The arithmetic rules propagate bounds (type_checker_numeric.cpp); the
// compatibility of a value with where it stands, and the bound warnings it
// raises, are compatible_operands (type_compatibility.cpp).

#include <memory>
#include <string>

#include "expressions/expression_walker.hpp"
#include "model/builtin_types.hpp"

namespace dravo::model {

class FunctionDeclaration;

class ExpressionTypeChecker : public ExpressionWalker<std::shared_ptr<TypeBase>> {
 public:
  using TypePtr = std::shared_ptr<TypeBase>;

  class IntervalType : public TypeBase {
   public:
    IntervalType() : TypeBase(INTERVAL) {}
    const std::string& reference_name() const override { return name; }
    bool is_finite_domain() const override { return false; }

    const std::string name = "interval";
  };

  class VoidType : public TypeBase {
   public:
    VoidType() : TypeBase(VOID) {}
    const std::string& reference_name() const override { return name; }
    bool is_finite_domain() const override { return false; }

    const std::string name = "void";
  };

  // The operations whose bounds the arithmetic rules propagate.
  enum class Arithmetic { kSum, kDifference, kProduct, kQuotient };

  explicit ExpressionTypeChecker(Environment& env);
  ~ExpressionTypeChecker() override;

  // Whether a value of type `second` may stand where `first` is expected (an
  // assignment target, a parameter, the first element of a set, the left side
  // of an equality or set operation). Bounds that only partly fit are
  // accepted with a warning; `equality` accepts disjoint bounds (with a
  // warning) and lets an integer side meet a rational one. A user type takes
  // the values accepts_value_of (type_acceptance.hpp) lets through.
  bool compatible_operands(const TypePtr& first, const TypePtr& second, bool equality) const;

  TypePtr walk_and(Node* e) const override;
  TypePtr walk_or(Node* e) const override;
  TypePtr walk_not(Node* e) const override;
  TypePtr walk_imply(Node* e) const override;
  TypePtr walk_iff(Node* e) const override;
  TypePtr walk_equals(Node* e) const override;
  TypePtr walk_lt(Node* e) const override;
  TypePtr walk_le(Node* e) const override;
  TypePtr walk_gt(Node* e) const override;
  TypePtr walk_ge(Node* e) const override;
  TypePtr walk_times(Node* e) const override;
  TypePtr walk_plus(Node* e) const override;
  TypePtr walk_div(Node* e) const override;
  TypePtr walk_minus(Node* e) const override;
  TypePtr walk_sqrt(Node* e) const override;
  TypePtr walk_in(Node* e) const override;
  TypePtr walk_subset(Node* e) const override;
  TypePtr walk_union(Node* e) const override;
  TypePtr walk_intersection(Node* e) const override;
  TypePtr walk_difference(Node* e) const override;
  TypePtr walk_assign(Node* e) const override;
  TypePtr walk_increase(Node* e) const override;
  TypePtr walk_decrease(Node* e) const override;
  TypePtr walk_in_assign(Node* e) const override;
  TypePtr walk_interval(Node* e) const override;
  TypePtr walk_temporal_expression(Node* e) const override;
  TypePtr walk_start(Node* e) const override;
  TypePtr walk_end(Node* e) const override;
  TypePtr walk_duration(Node* e) const override;
  TypePtr walk_time(Node* e) const override;
  TypePtr walk_true(Node* e) const override;
  TypePtr walk_false(Node* e) const override;
  TypePtr walk_rational_constant(Node* e) const override;
  TypePtr walk_set_constant(Node* e) const override;
  TypePtr walk_integer_constant(Node* e) const override;
  TypePtr walk_dot(Node* e) const override;
  TypePtr walk_forall(Node* e) const override;
  TypePtr walk_unresolved_symbol(Node* e) const override;
  TypePtr walk_fluent_reference(Node* e) const override;
  TypePtr walk_constant_reference(Node* e) const override;
  TypePtr walk_parameter_reference(Node* e) const override;
  TypePtr walk_instance_reference(Node* e) const override;
  TypePtr walk_label_reference(Node* e) const override;
  TypePtr walk_contains(Node* e) const override;
  TypePtr walk_action_status_is(Node* e) const override;

 private:
  const TypePtr& child_type(Node* e, std::uint64_t i) const;
  TypePtr boolean_type() const;
  TypePtr unbounded_rational_type() const;
  // Boolean, after checking that every child is Boolean.
  TypePtr boolean_connective(Node* e, const char* message) const;
  // Boolean, after checking that both children are numeric.
  TypePtr comparison(Node* e, const char* message) const;
  TypePtr arithmetic(Node* e, Arithmetic operation) const;
  // Void, after checking that the value fits the target.
  TypePtr effect(Node* e, const char* message) const;
  // The set type of a set operation, after checking both sides.
  TypePtr set_operation(Node* e) const;
  // The numeric type spanning the types of all elements of a set constant
  // whose elements are all numbers of the kind `Number`.
  template <typename Number>
  TypePtr numeric_hull(Node* e) const;
  TypePtr reference(Node* e, const FunctionDeclaration& declaration, const char* kind) const;

  std::shared_ptr<TypeBase> interval_type;
  std::shared_ptr<TypeBase> void_type;
};

extern template class ExpressionWalker<std::shared_ptr<TypeBase>>;

}  // namespace dravo::model

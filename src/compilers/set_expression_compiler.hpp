#pragma once

// Rewrites expressions over finite sets into set-free ones, element by
// element. A set-valued expression is described by one Boolean membership
// formula per element of its element type; set operators combine these
// formulas, set predicates and set assignments turn them back into scalars:
//
//   s := {o1}         ->  (s'(o1) := true) and (s'(o2) := false) and ...
//   s := s union {o1} ->  (s'(o1) := true)     (unchanged elements are left out)
//   o1 in s           ->  s'(o1)
//   s == {}           ->  (not s'(o1)) and (not s'(o2)) and ...
//
// with s' the Boolean replacement of the set fluent s, whose first parameter
// is the element. Every other node is rebuilt over its rewritten operands
// (n-ary sums and products as left-nested chains). Elements are enumerated
// with finite_domains.hpp (objects of exactly the element type).
//
// Refused with InternalError: membership of, or a set constant holding,
// anything but a constant or an object ("Set compiler is not able to handle
// this expression: " and the expression); increase or decrease of a set and
// a forall (both with an empty message).

#include <memory>
#include <unordered_map>

#include "compilers/finite_domains.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_walker.hpp"

namespace dravo::model {

class ConstantImpl;
class FluentImpl;

// A scalar (`expr` set, `elements` empty) or a set (`expr` null): the
// membership formula of each element; a missing element is not a member.
struct ExpressionForSet {
  Node* expr = nullptr;
  std::unordered_map<Node*, Node*> elements;
};

using FluentReplacements =
    std::unordered_map<std::shared_ptr<FluentImpl>, std::shared_ptr<FluentImpl>>;
using ConstantReplacements =
    std::unordered_map<std::shared_ptr<ConstantImpl>, std::shared_ptr<ConstantImpl>>;

class ExpressionSetCompiler : public ExpressionWalker<ExpressionForSet> {
 public:
  // The maps and objects are the set compiler's and must outlive the walker.
  ExpressionSetCompiler(Environment& env, const FluentReplacements& fluents_map,
                        const ConstantReplacements& constants_map,
                        const InstancesByName& instances);
  ~ExpressionSetCompiler() override;

  using Result = ExpressionForSet;
  Result walk_and(Node* e) const override;
  Result walk_or(Node* e) const override;
  Result walk_not(Node* e) const override;
  Result walk_imply(Node* e) const override;
  Result walk_iff(Node* e) const override;
  Result walk_equals(Node* e) const override;
  Result walk_lt(Node* e) const override;
  Result walk_le(Node* e) const override;
  Result walk_gt(Node* e) const override;
  Result walk_ge(Node* e) const override;
  Result walk_times(Node* e) const override;
  Result walk_plus(Node* e) const override;
  Result walk_div(Node* e) const override;
  Result walk_minus(Node* e) const override;
  Result walk_sqrt(Node* e) const override;
  Result walk_in(Node* e) const override;
  Result walk_subset(Node* e) const override;
  Result walk_union(Node* e) const override;
  Result walk_intersection(Node* e) const override;
  Result walk_difference(Node* e) const override;
  Result walk_assign(Node* e) const override;
  Result walk_increase(Node* e) const override;
  Result walk_decrease(Node* e) const override;
  Result walk_in_assign(Node* e) const override;
  Result walk_interval(Node* e) const override;
  Result walk_temporal_expression(Node* e) const override;
  Result walk_start(Node* e) const override { return scalar(e); }
  Result walk_end(Node* e) const override { return scalar(e); }
  Result walk_duration(Node* e) const override { return scalar(e); }
  Result walk_time(Node* e) const override { return scalar(e); }
  Result walk_true(Node* e) const override { return scalar(e); }
  Result walk_false(Node* e) const override { return scalar(e); }
  Result walk_rational_constant(Node* e) const override { return scalar(e); }
  Result walk_set_constant(Node* e) const override;
  Result walk_integer_constant(Node* e) const override { return scalar(e); }
  Result walk_dot(Node* e) const override;
  Result walk_forall(Node* e) const override;
  Result walk_unresolved_symbol(Node* e) const override { return scalar(e); }
  Result walk_fluent_reference(Node* e) const override;
  Result walk_constant_reference(Node* e) const override;
  Result walk_parameter_reference(Node* e) const override { return scalar(e); }
  Result walk_instance_reference(Node* e) const override { return scalar(e); }
  Result walk_label_reference(Node* e) const override { return scalar(e); }
  Result walk_contains(Node* e) const override;
  Result walk_action_status_is(Node* e) const override { return scalar(e); }

 private:
  static Result scalar(Node* e) { return Result{e, {}}; }
  Node* operand(Node* e, std::uint64_t i) const { return memoized_value(e->children[i]).expr; }
  std::vector<Node*> operands(Node* e) const;
  // The formula of `element` in `set`, or false.
  Node* member(const Result& set, Node* element) const;
  // The applications of a replacement (element first) for every element.
  template <typename Declaration>
  Result per_element(const std::shared_ptr<Declaration>& replacement,
                     const std::vector<Node*>& arguments) const;
  void check_element(Node* element, Node* quoted) const;
  Result element_wise(Node* e, int op) const;

  mutable ExpressionSimplifier simplifier;
  const FluentReplacements& fluents_map;
  const ConstantReplacements& constants_map;
  mutable FiniteDomains domains;
};

}  // namespace dravo::model

#pragma once

// Which values an expression can take when every ground fluent may hold any
// value of a set (its value set): the relaxed evaluation under the max and
// landmark heuristics.
//
// Booleans give subsets of {true, false}, numbers sets of integer and
// rational constants, object expressions sets of instance references.
// Arithmetic combines every pair of values (an integer result only from two
// integers); comparisons and connectives stop as soon as both truth values
// are possible. Fluent and constant arguments are pruned by their parameter
// types and every remaining argument tuple is looked up. Set, temporal and
// effect expressions are refused.
//
// The evaluator holds the value-set map by reference and memoises every node:
// build one per state of the map (or clear its memo when the map changes).

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expressions/expression_walker.hpp"
#include "model/parameter.hpp"

namespace dravo {

namespace model {
class TypeBase;
}

using ValueSet = std::unordered_set<Node*>;
// Ground fluent reference -> the values it may hold.
using ValueSetMap = std::unordered_map<Node*, ValueSet>;

// Removes from `values` the numbers outside the bounds of a numeric type;
// other types leave the set alone. Bounds are inclusive, values not rounded.
void prune_impossible_values(model::ExpressionFactory& factory, ValueSet& values,
                             const std::shared_ptr<model::TypeBase>& type);

// Every tuple with one value of each set, the first set varying slowest. No
// sets: one empty tuple; an empty set: no tuple.
std::vector<std::vector<Node*>> cartesian_product(const std::vector<ValueSet>& sets);

class AllValuesEvaluator : public model::ExpressionWalker<ValueSet> {
 public:
  AllValuesEvaluator(Environment& env, const ValueSetMap& values)
      : ExpressionWalker<ValueSet>(env), values(values) {}

  ValueSet walk_and(Node* e) const override;
  ValueSet walk_or(Node* e) const override;
  ValueSet walk_not(Node* e) const override;
  ValueSet walk_imply(Node* e) const override;
  ValueSet walk_iff(Node* e) const override;
  ValueSet walk_equals(Node* e) const override;
  ValueSet walk_lt(Node* e) const override;
  ValueSet walk_le(Node* e) const override;
  ValueSet walk_gt(Node* e) const override;
  ValueSet walk_ge(Node* e) const override;
  ValueSet walk_times(Node* e) const override;
  ValueSet walk_plus(Node* e) const override;
  ValueSet walk_div(Node* e) const override;
  ValueSet walk_minus(Node* e) const override;
  ValueSet walk_sqrt(Node* e) const override;
  ValueSet walk_in(Node* e) const override;
  ValueSet walk_subset(Node* e) const override;
  ValueSet walk_union(Node* e) const override;
  ValueSet walk_intersection(Node* e) const override;
  ValueSet walk_difference(Node* e) const override;
  ValueSet walk_assign(Node* e) const override;
  ValueSet walk_increase(Node* e) const override;
  ValueSet walk_decrease(Node* e) const override;
  ValueSet walk_in_assign(Node* e) const override;
  ValueSet walk_interval(Node* e) const override;
  ValueSet walk_temporal_expression(Node* e) const override;
  ValueSet walk_start(Node* e) const override;
  ValueSet walk_end(Node* e) const override;
  ValueSet walk_duration(Node* e) const override;
  ValueSet walk_time(Node* e) const override;
  ValueSet walk_true(Node* e) const override { return {e}; }
  ValueSet walk_false(Node* e) const override { return {e}; }
  ValueSet walk_rational_constant(Node* e) const override { return {e}; }
  ValueSet walk_set_constant(Node* e) const override;
  ValueSet walk_integer_constant(Node* e) const override { return {e}; }
  ValueSet walk_dot(Node* e) const override;
  ValueSet walk_forall(Node* e) const override;
  ValueSet walk_unresolved_symbol(Node* e) const override;
  ValueSet walk_fluent_reference(Node* e) const override;
  ValueSet walk_constant_reference(Node* e) const override;
  ValueSet walk_parameter_reference(Node* e) const override;
  ValueSet walk_instance_reference(Node* e) const override { return {e}; }
  ValueSet walk_label_reference(Node* e) const override;
  ValueSet walk_contains(Node* e) const override;
  ValueSet walk_action_status_is(Node* e) const override;

 private:
  // The pruned value sets of the arguments of a fluent or constant application.
  std::vector<ValueSet> argument_sets(Node* e, const model::Parameters& parameters) const;

  const ValueSetMap& values;
};

}  // namespace dravo

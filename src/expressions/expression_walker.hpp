#pragma once

// ExpressionWalker<T>: the memoising post-order visitor that every expression
// walker derives from (rewriters, checkers, evaluators, encoders).
//
// operator() computes one value of type T per node, children first, with an
// iterative two-stack traversal, so deep expressions cannot overflow the call
// stack. Children are pushed first to last, so the last child's subtree is
// evaluated first: for and(not(x), y) the walk operations run for y, x,
// not(x), then the conjunction. Rewriting walkers create new nodes in this
// order, which fixes their ids.
//
// Every value is memoised by node for the life of the walker (or until
// clear_memoization): a node shared by several parents, or met again in a
// later call, is evaluated once. A stored value never changes, and references
// to stored values stay valid while entries are added (NodeMemo never moves
// a value). A walker whose values depend on outside data (a state, a
// substitution) is therefore built for one context and then discarded.
//
// A concrete walker supplies the 45 walk operations; each reads its children's
// values through memoized_value and returns its own. They may build nodes
// through the factory and may call operator() again (re-entrant: nested calls
// have their own stacks and share the memo).
//
// The definitions live in expression_walker_impl.hpp. The result types used
// across the library are instantiated once in expression_walker.cpp; a walker
// over another T includes the impl header in its .cpp and instantiates there.

#include <unordered_map>
#include <unordered_set>

#include "core/env_object.hpp"
#include "expressions/node.hpp"
#include "expressions/node_memo.hpp"

namespace dravo::model {

class ExpressionFactory;

// The expression factory of an environment (keeps the environment's
// definition out of this header).
ExpressionFactory& expression_factory_of(Environment& env);

template <typename T>
class ExpressionWalker : public EnvObject {
 public:
  explicit ExpressionWalker(Environment& env) : EnvObject(env) {}
  ~ExpressionWalker() override = default;

  // The value of `expression`, walking whatever part of it is not memoised yet.
  virtual const T& operator()(Node* expression) const;
  // Forgets every value; the walker then behaves as newly built.
  virtual void clear_memoization() const;

  virtual T walk_and(Node* expression) const = 0;
  virtual T walk_or(Node* expression) const = 0;
  virtual T walk_not(Node* expression) const = 0;
  virtual T walk_imply(Node* expression) const = 0;
  virtual T walk_iff(Node* expression) const = 0;
  virtual T walk_equals(Node* expression) const = 0;
  virtual T walk_lt(Node* expression) const = 0;
  virtual T walk_le(Node* expression) const = 0;
  virtual T walk_gt(Node* expression) const = 0;
  virtual T walk_ge(Node* expression) const = 0;
  virtual T walk_times(Node* expression) const = 0;
  virtual T walk_plus(Node* expression) const = 0;
  virtual T walk_div(Node* expression) const = 0;
  virtual T walk_minus(Node* expression) const = 0;
  virtual T walk_sqrt(Node* expression) const = 0;
  virtual T walk_in(Node* expression) const = 0;
  virtual T walk_subset(Node* expression) const = 0;
  virtual T walk_union(Node* expression) const = 0;
  virtual T walk_intersection(Node* expression) const = 0;
  virtual T walk_difference(Node* expression) const = 0;
  virtual T walk_assign(Node* expression) const = 0;
  virtual T walk_increase(Node* expression) const = 0;
  virtual T walk_decrease(Node* expression) const = 0;
  virtual T walk_in_assign(Node* expression) const = 0;
  virtual T walk_interval(Node* expression) const = 0;
  virtual T walk_temporal_expression(Node* expression) const = 0;
  virtual T walk_start(Node* expression) const = 0;
  virtual T walk_end(Node* expression) const = 0;
  virtual T walk_duration(Node* expression) const = 0;
  virtual T walk_time(Node* expression) const = 0;
  virtual T walk_true(Node* expression) const = 0;
  virtual T walk_false(Node* expression) const = 0;
  virtual T walk_rational_constant(Node* expression) const = 0;
  virtual T walk_set_constant(Node* expression) const = 0;
  virtual T walk_integer_constant(Node* expression) const = 0;
  virtual T walk_dot(Node* expression) const = 0;
  virtual T walk_forall(Node* expression) const = 0;
  virtual T walk_unresolved_symbol(Node* expression) const = 0;
  virtual T walk_fluent_reference(Node* expression) const = 0;
  virtual T walk_constant_reference(Node* expression) const = 0;
  virtual T walk_parameter_reference(Node* expression) const = 0;
  virtual T walk_instance_reference(Node* expression) const = 0;
  virtual T walk_label_reference(Node* expression) const = 0;
  virtual T walk_contains(Node* expression) const = 0;
  virtual T walk_action_status_is(Node* expression) const = 0;

  // The stored value of `expression`; InternalError when it has none.
  virtual const T& memoized_value(Node* expression) const;
  // Runs the walk operation of the node's kind and stores its result.
  virtual void evaluate_and_cache_expression(Node* expression) const;
  // Stores `value` unless the node has a value already (the first one stays).
  virtual void do_memoize_value(Node* expression, T value) const;
  virtual bool is_memoized(Node* expression) const;

 protected:
  ExpressionFactory& factory() const { return expression_factory_of(env_); }

 private:
  mutable NodeMemo<T> memo_;
  // The traversal stack of every call; a nested call works above the
  // entries of the calls it runs within. A node with the low bit set has
  // had its children pushed.
  mutable std::vector<std::uintptr_t> stack_;
};

extern template class ExpressionWalker<Node*>;
extern template class ExpressionWalker<bool>;
extern template class ExpressionWalker<std::unordered_set<Node*>>;

}  // namespace dravo::model

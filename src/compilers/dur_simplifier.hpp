#pragma once

// The simplifier of plan validation: constant folding with known values put
// in place, and a tolerance on comparisons with the duration.
//
// `values` maps nodes to constants: the anchors and parameter references of
// one plan step, or the ground fluent references of the simulated state.
// Every sub-expression whose simplified form is a key is replaced by its
// value, so the enclosing operations fold. The map is not owned; whoever
// changes it between walks clears the memo (clear_memoization).
//
// Plan durations come from decimal text and floating-point planners, so a
// comparison with the duration anchor allows the tolerance c (the exact value
// of the double 1e-5, a little above 1/100000):
//
//   duration <= k,  k >= duration   ->  duration < k + c
//   duration >= k,  k <= duration   ->  duration > k - c
//   duration == k,  duration := k   ->  both of the above
//
// Strict comparisons with the duration fold as written.

#include <unordered_map>

#include "core/numbers.hpp"
#include "expressions/expression_simplifier.hpp"

namespace dravo {

class DurSimplifier : public model::ExpressionSimplifier {
 public:
  using Values = std::unordered_map<Node*, Node*>;

  DurSimplifier(Environment& env, const Values& values);
  ~DurSimplifier() override;

  Node* walk_equals(Node* e) const override;
  Node* walk_le(Node* e) const override;
  Node* walk_ge(Node* e) const override;
  Node* walk_assign(Node* e) const override;
  void do_memoize_value(Node* e, Node* value) const override;

 protected:
  // The value put in place of `e`: its entry in `values`, else `e` itself.
  // A simplifier that keeps its values elsewhere looks them up here.
  virtual Node* known_value(Node* e) const;

 private:
  bool mentions_duration(Node* e) const;

  const Values* values;
  rational epsilon;
};

}  // namespace dravo

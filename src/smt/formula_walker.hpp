/*
 * Converts an SMT formula bottom-up into a value of type T. A subclass supplies one walk_ method
 * for each formula kind. operator() drives the walk and calls evaluate_and_cache_formula on each
 * node after its children. That method dispatches on the node's kind and stores the result through
 * do_memoize_value. walk_ methods read their children's results with memoized_value. The memo is
 * kept across calls, so a node shared within one formula or between formulas is converted only
 * once.
 */
#pragma once

// FormulaWalker<T>: memoising post-order walk over SMT formulas with an
// explicit stack, so deep formulas cannot exhaust the call stack. Children
// are pushed first to last, so the last child is converted first.

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/env_object.hpp"
#include "core/errors.hpp"
#include "smt/smt_formula.hpp"

namespace dravo::smt {

template <typename T>
class FormulaWalker : public EnvObject {
 public:
  explicit FormulaWalker(Environment& env) : EnvObject(env) {}
  ~FormulaWalker() override = default;

  // The first time a node with children reaches the top, it is marked expanded and its children
  // are pushed above it. The next time, the insert fails and the node is evaluated. For AND(a, b)
  // the stack goes [AND], then [AND, a, b], then b, a and AND are evaluated in that order. A child
  // pushed twice is just popped the second time, because it is already memoized.
  virtual const T& operator()(Node* root) {
    std::vector<Node*> stack{root};
    std::unordered_set<Node*> expanded;
    while (!stack.empty()) {
      Node* top = stack.back();
      if (is_memoized(top)) {
        stack.pop_back();
      } else if (top->n > 0 && expanded.insert(top).second) {
        for (std::uint64_t i = 0; i < top->n; ++i) stack.push_back(top->children[i]);
      } else {
        evaluate_and_cache_formula(top);
        stack.pop_back();
      }
    }
    // The root is the last node evaluated, so it is memoized by now and this lookup cannot throw.
    return memoized_value(root);
  }

  virtual T walk_and(Node* f) = 0;
  virtual T walk_or(Node* f) = 0;
  virtual T walk_not(Node* f) = 0;
  virtual T walk_imply(Node* f) = 0;
  virtual T walk_iff(Node* f) = 0;
  virtual T walk_equals(Node* f) = 0;
  virtual T walk_lt(Node* f) = 0;
  virtual T walk_le(Node* f) = 0;
  virtual T walk_gt(Node* f) = 0;
  virtual T walk_ge(Node* f) = 0;
  virtual T walk_times(Node* f) = 0;
  virtual T walk_plus(Node* f) = 0;
  virtual T walk_div(Node* f) = 0;
  virtual T walk_minus(Node* f) = 0;
  virtual T walk_ite(Node* f) = 0;
  virtual T walk_true(Node* f) = 0;
  virtual T walk_false(Node* f) = 0;
  virtual T walk_rational_constant(Node* f) = 0;
  virtual T walk_integer_constant(Node* f) = 0;
  virtual T walk_variable(Node* f) = 0;
  virtual T walk_function_application(Node* f) = 0;

  // Throws for a node that has not been walked yet. Children are always memoized before their
  // parent is evaluated.
  virtual const T& memoized_value(Node* f) const {
    auto it = memo.find(f);
    if (it == memo.end()) throw InternalError("Unexplored formula queried to 'memoized_value'");
    return it->second;
  }

  // An unknown kind throws before anything is stored for the node.
  virtual void evaluate_and_cache_formula(Node* f) {
    switch (static_cast<std::uint32_t>(f->payload->kind)) {
      case AND:
        return do_memoize_value(f, walk_and(f));
      case OR:
        return do_memoize_value(f, walk_or(f));
      case NOT:
        return do_memoize_value(f, walk_not(f));
      case IMPLY:
        return do_memoize_value(f, walk_imply(f));
      case EQUALS:
        return do_memoize_value(f, walk_equals(f));
      case IFF:
        return do_memoize_value(f, walk_iff(f));
      case LT:
        return do_memoize_value(f, walk_lt(f));
      case LE:
        return do_memoize_value(f, walk_le(f));
      case GT:
        return do_memoize_value(f, walk_gt(f));
      case GE:
        return do_memoize_value(f, walk_ge(f));
      case TIMES:
        return do_memoize_value(f, walk_times(f));
      case PLUS:
        return do_memoize_value(f, walk_plus(f));
      case DIV:
        return do_memoize_value(f, walk_div(f));
      case MINUS:
        return do_memoize_value(f, walk_minus(f));
      case ITE:
        return do_memoize_value(f, walk_ite(f));
      case SMT_TRUE:
        return do_memoize_value(f, walk_true(f));
      case SMT_FALSE:
        return do_memoize_value(f, walk_false(f));
      case RATIONAL_CONSTANT:
        return do_memoize_value(f, walk_rational_constant(f));
      case INTEGER_CONSTANT:
        return do_memoize_value(f, walk_integer_constant(f));
      case VARIABLE:
        return do_memoize_value(f, walk_variable(f));
      case FUNCTION_APPLICATION:
        return do_memoize_value(f, walk_function_application(f));
      default:
        throw InternalError(
            "Unknown node type encountered in SMT formula  walking (bug in walker.template). "
            "The node type is: ")
            << static_cast<FormulaOperatorKind>(f->payload->kind);
    }
  }

  // Overwrites any earlier value for the node.
  virtual void do_memoize_value(Node* f, T value) { memo[f] = value; }
  virtual bool is_memoized(Node* f) const { return memo.count(f) != 0; }

 protected:
  // Keyed by node pointer and never cleared here, so results outlive a single call to operator().
  std::unordered_map<Node*, T> memo;
};

}  // namespace dravo::smt

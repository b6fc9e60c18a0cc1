#include "expressions/to_nnf.hpp"

#include <optional>
#include <vector>

#include "expressions/expression_factory.hpp"
#include "expressions/expression_walker.hpp"
#include "expressions/model_queries.hpp"

namespace dravo::model {

namespace {

// One pending conversion: a node, the polarity asked for, how far its own
// steps have gone, and the results of the sub-conversions it asked for.
struct Frame {
  Frame(Node* node, bool positive) : node(node), positive(positive) {}

  Node* node;
  bool positive;
  std::size_t step = 0;
  std::vector<Node*> results;
  Node* partial = nullptr;  // the second disjunct of an equivalence, once built
};

struct Request {
  Node* node;
  bool positive;
};

// What a frame does next: ask for a sub-conversion, or finish with `result`.
// Sub-conversions happen in the order the recursive definition makes them,
// so nodes are built in the same order.
class Converter {
 public:
  explicit Converter(ExpressionFactory& f) : f_(f) {}

  std::optional<Request> next(Frame& frame, Node*& result) const {
    Node* n = frame.node;
    const bool p = frame.positive;
    const std::size_t step = frame.step++;
    if (f_.is_not(n)) {
      if (step == 0) return Request{n->children[0], !p};
      result = frame.results[0];
    } else if (f_.is_and(n) || f_.is_or(n)) {
      if (step < n->n) return Request{n->children[step], p};
      // A negated conjunction is a disjunction and vice versa.
      result = f_.is_and(n) == p ? f_.make_and(frame.results) : f_.make_or(frame.results);
    } else if (f_.is_imply(n)) {
      // The conclusion first, then the premise with the opposite polarity.
      if (step == 0) return Request{n->children[1], p};
      if (step == 1) return Request{n->children[0], !p};
      Node* premise = frame.results[1];
      Node* conclusion = frame.results[0];
      result = p ? f_.make_or(premise, conclusion) : f_.make_and(premise, conclusion);
    } else if (is_equivalence(n)) {
      // (a and b') or (not a and not b'), with b' = b when positive and
      // not b when negated; each conjunct converts b before a, the second
      // conjunct is built first.
      Node* a = n->children[0];
      Node* b = n->children[1];
      switch (step) {
        case 0:
          return Request{b, !p};
        case 1:
          return Request{a, false};
        case 2:
          frame.partial = f_.make_and(frame.results[1], frame.results[0]);
          return Request{b, p};
        case 3:
          return Request{a, true};
        default:
          result = f_.make_or(f_.make_and(frame.results[3], frame.results[2]), frame.partial);
      }
    } else {
      result = p ? n : f_.make_not(n);
    }
    return std::nullopt;
  }

 private:
  // An equivalence, or an equality whose first operand is Boolean: a Boolean
  // fluent or constant application, or a truth value.
  bool is_equivalence(Node* n) const {
    if (f_.is_iff(n)) return true;
    if (!f_.is_equals(n)) return false;
    Node* first = n->children[0];
    if (f_.is_boolean_constant(first)) return true;
    if (f_.is_fluent_reference(first))
      return has_boolean_type(*f_.get_fluent_from_reference(first));
    if (f_.is_constant_reference(first)) {
      return has_boolean_type(*f_.get_constant_from_reference(first));
    }
    return false;
  }

  ExpressionFactory& f_;
};

}  // namespace

Node* ToNNF::recursive_conversion(Node* node, bool positive) const {
  const Converter converter(expression_factory_of(env_));
  std::vector<Frame> stack;
  stack.emplace_back(node, positive);
  Node* result = nullptr;
  while (true) {
    Frame& top = stack.back();
    if (std::optional<Request> request = converter.next(top, result)) {
      stack.emplace_back(request->node, request->positive);
      continue;
    }
    stack.pop_back();
    if (stack.empty()) return result;
    stack.back().results.push_back(result);
  }
}

}  // namespace dravo::model

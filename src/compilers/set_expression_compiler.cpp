/*
 * Lowers set expressions bottom-up: each walk_ method builds its node's Result from its children's
 * memoized Results. References with a set replacement expand into one application per element of
 * the element type, set constants map their members to true, and union, intersection and
 * difference merge membership maps key by key through the simplifier. Membership, subset, equality
 * and assignment fold a map back into one scalar. Every other node is rebuilt from its children's
 * scalar expressions, and a set-valued child gives null there.
 */
#include "compilers/set_expression_compiler.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_walker_impl.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"

namespace dravo::model {

template class ExpressionWalker<ExpressionForSet>;

namespace {
// Picks the operation inside element_wise; union differs because its keys come from both sides.
enum ElementWise { kUnion, kIntersection, kDifference };
}

ExpressionSetCompiler::ExpressionSetCompiler(Environment& env,
                                             const FluentReplacements& fluents_map,
                                             const ConstantReplacements& constants_map,
                                             const InstancesByName& instances)
    : ExpressionWalker<ExpressionForSet>(env),
      simplifier(env),
      fluents_map(fluents_map),
      constants_map(constants_map),
      domains(expression_factory_of(env), instances) {}

ExpressionSetCompiler::~ExpressionSetCompiler() = default;

// The rewritten scalar expression of each child, in order; a set-valued child gives null.
std::vector<Node*> ExpressionSetCompiler::operands(Node* e) const {
  std::vector<Node*> result;
  result.reserve(e->n);
  for (std::uint64_t i = 0; i < e->n; ++i) result.push_back(operand(e, i));
  return result;
}

// A missing key reads as the false constant, just as an unlisted element of a set constant does.
Node* ExpressionSetCompiler::member(const Result& set, Node* element) const {
  auto found = set.elements.find(element);
  return found == set.elements.end() ? factory().make_boolean_constant(false) : found->second;
}

// Only constants and object references pass, because elements are looked up by node among keys
// that are domain values or set constant members; the message quotes the whole enclosing
// expression.
void ExpressionSetCompiler::check_element(Node* element, Node* quoted) const {
  if (!factory().is_constant(element) && !factory().is_instance_reference(element)) {
    throw InternalError("Set compiler is not able to handle")
        << " this expression: " << print_expression(quoted);
  }
}

// Slot 0 of the argument list takes each domain value in turn, and the original arguments follow
// it. Over a domain {o1, o2}, s'(T _st, A a) applied to a1 gives o1: s'(o1, a1) and o2: s'(o2,
// a1).
template <typename Declaration>
ExpressionSetCompiler::Result ExpressionSetCompiler::per_element(
    const std::shared_ptr<Declaration>& replacement, const std::vector<Node*>& arguments) const {
  const FiniteDomain& domain = domains.of(replacement->parameters().front()->type());
  Result set;
  std::vector<Node*> applied(arguments.size() + 1);
  std::copy(arguments.begin(), arguments.end(), applied.begin() + 1);
  for (std::uint64_t d = 0; d < domain.size(); ++d) {
    applied[0] = domain.value(d);
    if constexpr (std::is_same_v<Declaration, FluentImpl>) {
      set.elements[applied[0]] = factory().make_fluent_reference(replacement, applied);
    } else {
      set.elements[applied[0]] = factory().make_constant_reference(replacement, applied);
    }
  }
  return set;
}

// A fluent with no set replacement keeps its name and gets its rewritten arguments.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_fluent_reference(Node* e) const {
  auto fluent = factory().get_fluent_from_reference(e);
  auto found = fluents_map.find(fluent);
  if (found == fluents_map.end())
    return scalar(factory().make_fluent_reference(fluent, operands(e)));
  return per_element(found->second, operands(e));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_constant_reference(Node* e) const {
  auto constant = factory().get_constant_from_reference(e);
  auto found = constants_map.find(constant);
  if (found == constants_map.end()) {
    return scalar(factory().make_constant_reference(constant, operands(e)));
  }
  return per_element(found->second, operands(e));
}

// Listed members map to true, others stay absent, and a repeated member is stored once.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_set_constant(Node* e) const {
  Result set;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    check_element(e->children[i], e);
    set.elements[e->children[i]] = factory().make_boolean_constant(true);
  }
  return set;
}

// The unrewritten element node is the key looked up in the set's map, so o2 in {o1} gives false.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_in(Node* e) const {
  check_element(e->children[0], e);
  return scalar(member(memoized_value(e->children[1]), e->children[0]));
}

// Union copies a's map, then ORs each of b's formulas with a's, or with false where a lacks the
// key; keys only in a keep their formula unsimplified. Intersection and difference take keys from
// a only, since an element absent from a is false in both results. For a = {o1: s'(o1), o2:
// s'(o2)} and b = {o1: true}, intersection builds s'(o1) and true, and s'(o2) and false, before
// simplifying.
ExpressionSetCompiler::Result ExpressionSetCompiler::element_wise(Node* e, int op) const {
  ExpressionFactory& f = factory();
  const Result& a = memoized_value(e->children[0]);
  const Result& b = memoized_value(e->children[1]);
  Result r;
  if (op == kUnion) {
    r.elements = a.elements;
    for (const auto& [k, formula] : b.elements) {
      r.elements[k] = simplifier(f.make_or(formula, member(a, k)));
    }
    return r;
  }
  for (const auto& [k, formula] : a.elements) {
    Node* other = member(b, k);
    r.elements[k] =
        simplifier(f.make_and(formula, op == kIntersection ? other : f.make_not(other)));
  }
  return r;
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_union(Node* e) const {
  return element_wise(e, kUnion);
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_intersection(Node* e) const {
  return element_wise(e, kIntersection);
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_difference(Node* e) const {
  return element_wise(e, kDifference);
}

// Each of a's keys gives a(k) implies b(k); keys only in b need nothing, because they are not
// members of a.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_subset(Node* e) const {
  const Result& a = memoized_value(e->children[0]);
  const Result& b = memoized_value(e->children[1]);
  std::vector<Node*> items;
  for (const auto& [k, formula] : a.elements) {
    items.push_back(simplifier(factory().make_imply(formula, member(b, k))));
  }
  return scalar(factory().make_and(items));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_equals(Node* e) const {
  ExpressionFactory& f = factory();
  const Result& a = memoized_value(e->children[0]);
  const Result& b = memoized_value(e->children[1]);
  // A scalar left side means a plain equality of the two rewritten expressions.
  if (a.expr) return scalar(f.make_equals(a.expr, b.expr));
  // Each key of a gives a(k) iff b(k), and each key only in b gives not b(k). For s == {} over o1
  // and o2, this gives s'(o1) iff false and s'(o2) iff false.
  std::vector<Node*> items;
  for (const auto& [k, formula] : a.elements) {
    items.push_back(simplifier(f.make_iff(formula, member(b, k))));
  }
  Node* no = f.make_boolean_constant(false);
  for (const auto& [k, formula] : b.elements) {
    if (member(a, k) == no) items.push_back(f.make_not(formula));
  }
  return scalar(f.make_and(items));
}

// Assigns each target element its value formula, or false, and skips an element whose value
// formula is the same node as its target formula. For target {o1: s'(o1), o2: s'(o2)} and value
// {o1: true}, it gives s'(o1) := true and s'(o2) := false.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_assign(Node* e) const {
  ExpressionFactory& f = factory();
  const Result& target = memoized_value(e->children[0]);
  const Result& value = memoized_value(e->children[1]);
  if (target.expr) return scalar(f.make_assign(target.expr, value.expr));
  std::vector<Node*> items;
  for (const auto& [k, formula] : target.elements) {
    Node* v = member(value, k);
    if (v != formula) items.push_back(f.make_assign(formula, v));
  }
  return scalar(f.make_and(items));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_increase(Node* e) const {
  // A null first operand means a set-valued target, which is refused here.
  if (!operand(e, 0)) throw InternalError("");
  return scalar(factory().make_increase(operand(e, 0), operand(e, 1)));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_decrease(Node* e) const {
  if (!operand(e, 0)) throw InternalError("");
  return scalar(factory().make_decrease(operand(e, 0), operand(e, 1)));
}

// Quantifiers are refused outright, whatever they range over.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_forall(Node*) const {
  throw InternalError("");
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_and(Node* e) const {
  return scalar(factory().make_and(operands(e)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_or(Node* e) const {
  return scalar(factory().make_or(operands(e)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_not(Node* e) const {
  return scalar(factory().make_not(operand(e, 0)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_imply(Node* e) const {
  return scalar(factory().make_imply(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_iff(Node* e) const {
  return scalar(factory().make_iff(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_lt(Node* e) const {
  return scalar(factory().make_lt(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_le(Node* e) const {
  return scalar(factory().make_le(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_gt(Node* e) const {
  return scalar(factory().make_gt(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_ge(Node* e) const {
  return scalar(factory().make_ge(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_minus(Node* e) const {
  return scalar(factory().make_minus(operand(e, 0), operand(e, 1)));
}
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_div(Node* e) const {
  return scalar(factory().make_div(operand(e, 0), operand(e, 1)));
}

// Folds an n-ary sum into a left-nested chain: a + b + c becomes (a + b) + c.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_plus(Node* e) const {
  std::vector<Node*> terms = operands(e);
  Node* sum = terms.front();
  for (std::size_t i = 1; i < terms.size(); ++i) sum = factory().make_plus(sum, terms[i]);
  return scalar(sum);
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_times(Node* e) const {
  std::vector<Node*> factors = operands(e);
  Node* product = factors.front();
  for (std::size_t i = 1; i < factors.size(); ++i) {
    product = factory().make_times(product, factors[i]);
  }
  return scalar(product);
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_sqrt(Node* e) const {
  return scalar(factory().make_sqrt(operand(e, 0), operand(e, 1)));
}

// One child makes a point interval; otherwise the openness of e's bounds is kept, with open being
// the case left over.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_interval(Node* e) const {
  ExpressionFactory& f = factory();
  if (e->n == 1) return scalar(f.make_point_interval(operand(e, 0)));
  Node* lower = operand(e, 0);
  Node* upper = operand(e, 1);
  if (f.is_closed_interval(e)) return scalar(f.make_closed_interval(lower, upper));
  if (f.is_left_open_interval(e)) return scalar(f.make_left_open_interval(lower, upper));
  if (f.is_right_open_interval(e)) return scalar(f.make_right_open_interval(lower, upper));
  return scalar(f.make_open_interval(lower, upper));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_temporal_expression(Node* e) const {
  return scalar(factory().make_temporal_expression(operand(e, 0), operand(e, 1)));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_dot(Node* e) const {
  return scalar(factory().make_scoping(operand(e, 0), operand(e, 1)));
}

// The second operand is optional, and the label is taken from the original node.
ExpressionSetCompiler::Result ExpressionSetCompiler::walk_contains(Node* e) const {
  Node* second = e->n > 1 ? operand(e, 1) : nullptr;
  return scalar(
      factory().make_contains(operand(e, 0), second, factory().get_label_from_contains(e)));
}

ExpressionSetCompiler::Result ExpressionSetCompiler::walk_in_assign(Node* e) const {
  return scalar(factory().make_in_assign(operand(e, 0), operand(e, 1)));
}

}  // namespace dravo::model

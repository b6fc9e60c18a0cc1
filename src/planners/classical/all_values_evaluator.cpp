/*
 * Works out every value an expression can take when fluents hold sets of values rather than single
 * values. Each walker reads the memoised sets of its children and combines them. Numbers mix
 * integer and rational constants, and a rational appears in any pair that mixes the two. Fluent
 * and constant applications expand their pruned argument sets into ground tuples. Each tuple is
 * then looked up in the value-set map or in the constant's function. Result sets are keyed by node
 * pointer, so equal values merge only when the factory returns the same node for them.
 */
#include "planners/classical/all_values_evaluator.hpp"

#include <cmath>
#include <optional>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/builtin_types.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"

namespace dravo {

namespace {

using model::ExpressionFactory;

// Reads a rational constant directly, and otherwise treats the node as an integer constant and
// widens it. Callers must pass numeric constants only.
rational as_rational(ExpressionFactory& f, Node* value) {
  if (f.is_rational_constant(value)) return f.get_rational_constant(value);
  return rational(f.get_integer_constant(value));
}

// A comparison of two numbers: rationals when either is one, else integers.
template <typename Compare>
bool compare(ExpressionFactory& f, Node* a, Node* b, Compare cmp) {
  // If either side is rational, both sides are widened before comparing, so 1 < 3/2 compares 1/1
  // with 3/2. Two integers are compared without any conversion.
  if (f.is_rational_constant(a) || f.is_rational_constant(b)) {
    return cmp(as_rational(f, a), as_rational(f, b));
  }
  return cmp(f.get_integer_constant(a), f.get_integer_constant(b));
}

// An arithmetic operation: an integer result from two integers only.
template <typename Op>
Node* combine(ExpressionFactory& f, Node* a, Node* b, Op op) {
  // The operation runs on raw integers only when both sides are integers. For example, 2 + 1/2
  // widens 2 to 2/1 and yields the rational 5/2.
  if (f.is_integer_constant(a) && f.is_integer_constant(b)) {
    return f.make_integer_constant(op(f.get_integer_constant(a), f.get_integer_constant(b)));
  }
  return f.make_rational_constant(op(as_rational(f, a), as_rational(f, b)));
}

// Every pair of the two children's values, stopping once both truth values
// are in the result.
template <typename Test>
ValueSet truth_of_pairs(ExpressionFactory& f, const ValueSet& a, const ValueSet& b, Test test) {
  // An empty set on either side yields an empty result, because the inner loop never runs.
  ValueSet result;
  for (Node* x : a) {
    for (Node* y : b) {
      result.insert(f.make_boolean_constant(test(x, y)));
      if (result.size() == 2) return result;
    }
  }
  return result;
}

// Applies the operation to every pair of values from the two sets, so the result can hold up to
// |a|·|b| values. No early exit is possible, unlike with truth values.
template <typename Op>
ValueSet all_pairs(ExpressionFactory& f, const ValueSet& a, const ValueSet& b, Op op) {
  ValueSet result;
  for (Node* x : a) {
    for (Node* y : b) result.insert(combine(f, x, y, op));
  }
  return result;
}

// Identical nodes count as equal. Otherwise only an integer and a rational are compared by value.
// Two distinct nodes of the same kind, or non-numeric nodes such as instances, count as unequal.
bool numbers_equal(ExpressionFactory& f, Node* a, Node* b) {
  if (a == b) return true;
  bool mixed = (f.is_integer_constant(a) && f.is_rational_constant(b)) ||
               (f.is_rational_constant(a) && f.is_integer_constant(b));
  return mixed && as_rational(f, a) == as_rational(f, b);
}

// Because this is marked noreturn, the refusing walkers below can end without a return statement.
[[noreturn]] void refuse(const char* message) {
  throw InvalidParameterError(message);
}

}  // namespace

// Integer bounds are widened to rationals, so one comparison handles both numeric kinds. For
// example, with bounds [0, 5] the values {-1, 3, 6} shrink to {3}.
void prune_impossible_values(ExpressionFactory& f, ValueSet& values,
                             const std::shared_ptr<model::TypeBase>& type) {
  std::optional<rational> lower, upper;
  if (type->is_integer()) {
    const auto& t = static_cast<const model::IntegerTypeBase&>(*type);
    if (t.has_lower_bound()) lower = rational(t.lower_bound());
    if (t.has_upper_bound()) upper = rational(t.upper_bound());
  } else if (type->is_rational()) {
    const auto& t = static_cast<const model::RationalTypeBase&>(*type);
    if (t.has_lower_bound()) lower = t.lower_bound();
    if (t.has_upper_bound()) upper = t.upper_bound();
  } else {
    return;
  }
  // A numeric type with no bounds cannot exclude anything, so the loop is skipped.
  if (!lower && !upper) return;
  for (auto it = values.begin(); it != values.end();) {
    rational v = as_rational(f, *it);
    bool outside = (lower && v < *lower) || (upper && v > *upper);
    // erase returns the iterator after the removed element, which keeps the loop valid while
    // removing.
    it = outside ? values.erase(it) : std::next(it);
  }
}

// Starts from one empty tuple, then each round replaces the tuples with every tuple extended by
// every value of the next set. For example, {a,b} then {c} gives [a], [b] and then [a,c], [b,c].
// The order inside each set follows the unordered_set.
std::vector<std::vector<Node*>> cartesian_product(const std::vector<ValueSet>& sets) {
  std::vector<std::vector<Node*>> tuples(1);
  for (const auto& set : sets) {
    std::vector<std::vector<Node*>> extended;
    // Each round produces exactly |tuples|·|set| tuples, so one allocation suffices.
    extended.reserve(tuples.size() * set.size());
    for (const auto& tuple : tuples) {
      for (Node* value : set) {
        extended.push_back(tuple);
        extended.back().push_back(value);
      }
    }
    tuples = std::move(extended);
  }
  return tuples;
}

// If some child can never be true, the conjunction can only be false, and the later children are
// not visited. If every child is exactly {true}, the result is {true}; otherwise both values are
// possible. With no children the result is {true}, and an empty child set gives {false}.
ValueSet AllValuesEvaluator::walk_and(Node* e) const {
  auto& f = factory();
  Node* yes = f.make_boolean_constant(true);
  bool only_true = true;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const ValueSet& child = memoized_value(e->children[i]);
    if (child.count(yes) == 0) return {f.make_boolean_constant(false)};
    only_true = only_true && child.size() == 1;
  }
  if (only_true) return {yes};
  return {yes, f.make_boolean_constant(false)};
}

// This is the mirror of walk_and: any child that cannot be false makes the result {true}. With no
// children the result is {false}.
ValueSet AllValuesEvaluator::walk_or(Node* e) const {
  auto& f = factory();
  Node* no = f.make_boolean_constant(false);
  bool only_false = true;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    const ValueSet& child = memoized_value(e->children[i]);
    if (child.count(no) == 0) return {f.make_boolean_constant(true)};
    only_false = only_false && child.size() == 1;
  }
  if (only_false) return {no};
  return {no, f.make_boolean_constant(true)};
}

// Stops once both truth values are present. An empty child set gives an empty result.
ValueSet AllValuesEvaluator::walk_not(Node* e) const {
  auto& f = factory();
  ValueSet result;
  for (Node* a : memoized_value(e->children[0])) {
    result.insert(f.make_boolean_constant(!f.get_boolean_constant(a)));
    if (result.size() == 2) break;
  }
  return result;
}

// The result can be false only when the first child can be true and the second can be false.
ValueSet AllValuesEvaluator::walk_imply(Node* e) const {
  auto& f = factory();
  return truth_of_pairs(
      f, memoized_value(e->children[0]), memoized_value(e->children[1]),
      [&](Node* a, Node* b) { return !f.get_boolean_constant(a) || f.get_boolean_constant(b); });
}

// Comparing pointers works because make_boolean_constant gives the node that walk_and and walk_or
// also find with count.
ValueSet AllValuesEvaluator::walk_iff(Node* e) const {
  return truth_of_pairs(factory(), memoized_value(e->children[0]), memoized_value(e->children[1]),
                        [](Node* a, Node* b) { return a == b; });
}

// Because this goes through numbers_equal, object values are equal only when they are the same
// instance-reference node.
ValueSet AllValuesEvaluator::walk_equals(Node* e) const {
  auto& f = factory();
  return truth_of_pairs(f, memoized_value(e->children[0]), memoized_value(e->children[1]),
                        [&](Node* a, Node* b) { return numbers_equal(f, a, b); });
}

// Defines the four ordering walkers, which differ only in the operator. compare handles the
// integer-to-rational widening.
#define DRAVO_ORDERING(name, op)                                                                   \
  ValueSet AllValuesEvaluator::name(Node* e) const {                                               \
    auto& f = factory();                                                                           \
    return truth_of_pairs(                                                                         \
        f, memoized_value(e->children[0]), memoized_value(e->children[1]), [&](Node* a, Node* b) { \
          return compare(f, a, b, [](const auto& x, const auto& y) { return x op y; });            \
        });                                                                                        \
  }
// Each ordering yields {true}, {false}, both, or nothing when a child set is empty.
DRAVO_ORDERING(walk_lt, <)
DRAVO_ORDERING(walk_le, <=)
DRAVO_ORDERING(walk_gt, >)
DRAVO_ORDERING(walk_ge, >=)
#undef DRAVO_ORDERING

ValueSet AllValuesEvaluator::walk_plus(Node* e) const {
  // Sums start from the integer 0, so the first child is added to the identity, and no children
  // give {0}. For example, children {1,2} and {10,1/2} give {1,2} and then {11,3/2,12,5/2}.
  auto& f = factory();
  ValueSet sums{f.make_integer_constant(integer(0))};
  for (std::uint64_t i = 0; i < e->n; ++i) {
    sums = all_pairs(f, sums, memoized_value(e->children[i]),
                     [](const auto& x, const auto& y) { return x + y; });
  }
  return sums;
}

ValueSet AllValuesEvaluator::walk_times(Node* e) const {
  auto& f = factory();
  // Products start from the integer 1 and grow the same way as sums. No children give {1}.
  ValueSet products{f.make_integer_constant(integer(1))};
  for (std::uint64_t i = 0; i < e->n; ++i) {
    products = all_pairs(f, products, memoized_value(e->children[i]),
                         [](const auto& x, const auto& y) { return x * y; });
  }
  return products;
}

// Takes the first child's value minus the second child's value for each pair.
ValueSet AllValuesEvaluator::walk_minus(Node* e) const {
  return all_pairs(factory(), memoized_value(e->children[0]), memoized_value(e->children[1]),
                   [](const auto& x, const auto& y) { return x - y; });
}

// Two integers go through the integer type's own division in combine. Any pair involving a
// rational divides as rationals.
ValueSet AllValuesEvaluator::walk_div(Node* e) const {
  return all_pairs(factory(), memoized_value(e->children[0]), memoized_value(e->children[1]),
                   [](const auto& x, const auto& y) { return x / y; });
}

// The second child must be an integer constant giving the number of digits; it is read directly,
// not walked.
ValueSet AllValuesEvaluator::walk_sqrt(Node* e) const {
  auto& f = factory();
  auto digits = static_cast<unsigned long>(f.get_integer_constant(e->children[1]));
  ValueSet result;
  for (Node* v : memoized_value(e->children[0])) {
    // Each value passes through double precision and is rounded to that many digits, so every
    // result is a rational constant, even for perfect squares.
    double root = std::sqrt(static_cast<double>(as_rational(f, v)));
    result.insert(f.make_rational_constant(round(rational(root), digits)));
  }
  return result;
}

// Each argument's set is pruned by the type of the matching parameter, so only tuples that fit the
// signature get looked up. The parameters must cover all e->n children.
std::vector<ValueSet> AllValuesEvaluator::argument_sets(Node* e,
                                                        const model::Parameters& parameters) const {
  std::vector<ValueSet> sets;
  sets.reserve(e->n);
  for (std::uint64_t i = 0; i < e->n; ++i) {
    sets.push_back(memoized_value(e->children[i]));
    prune_impossible_values(factory(), sets.back(), parameters[i]->type());
  }
  return sets;
}

ValueSet AllValuesEvaluator::walk_fluent_reference(Node* e) const {
  auto& f = factory();
  auto fluent = f.get_fluent_from_reference(e);
  // A nullary reference is its own ground key in the map.
  if (e->n == 0) {
    auto found = values.find(e);
    if (found == values.end()) {
      throw InvalidParameterError("Missing value for fluent: ") << fluent->name();
    }
    return found->second;
  }
  ValueSet result;
  // The result is the union of the map entries for every ground tuple. If any argument set is
  // empty, there are no tuples and the result is empty. Any tuple missing from the map throws,
  // naming the printed ground reference.
  for (const auto& tuple : cartesian_product(argument_sets(e, fluent->parameters()))) {
    Node* ground = f.make_fluent_reference(fluent, tuple);
    auto found = values.find(ground);
    if (found == values.end()) {
      throw InvalidParameterError("Missing value for fluent function: ")
          << print_expression(ground);
    }
    result.insert(found->second.begin(), found->second.end());
  }
  return result;
}

ValueSet AllValuesEvaluator::walk_constant_reference(Node* e) const {
  auto& f = factory();
  auto constant = f.get_constant_from_reference(e);
  auto function = constant->value();
  // The error is built only at the point where it is thrown.
  auto unknown = [&] {
    return InvalidParameterError("Unknown value for constant: ") << constant->name();
  };
  // The default value of the constant's function is used whenever a tuple has no explicit
  // assignment. When there is no function, nothing can be found.
  Node* fallback = function ? function->default_value() : nullptr;
  if (e->n == 0) {
    if (fallback == nullptr) throw unknown();
    return {fallback};
  }
  ValueSet result;
  for (const auto& tuple : cartesian_product(argument_sets(e, constant->parameters()))) {
    // Every tuple must resolve to an assignment or to the default, otherwise evaluation stops with
    // an error.
    Node* value = function ? function->assignment(tuple) : nullptr;
    if (value == nullptr) value = fallback;
    if (value == nullptr) throw unknown();
    result.insert(value);
  }
  return result;
}

ValueSet AllValuesEvaluator::walk_in(Node*) const {
  refuse("Trying to evaluate a set in expression");
}
ValueSet AllValuesEvaluator::walk_subset(Node*) const {
  refuse("Trying to evaluate a set subset expression");
}
ValueSet AllValuesEvaluator::walk_union(Node*) const {
  refuse("Trying to evaluate a set union expression");
}
ValueSet AllValuesEvaluator::walk_intersection(Node*) const {
  refuse("Trying to evaluate a set intersection expression");
}
ValueSet AllValuesEvaluator::walk_difference(Node*) const {
  refuse("Trying to evaluate a set difference expression");
}
ValueSet AllValuesEvaluator::walk_set_constant(Node*) const {
  refuse("Trying to evaluate a set constant expression");
}
ValueSet AllValuesEvaluator::walk_assign(Node*) const {
  refuse("Trying to evaluate an assign expression");
}
ValueSet AllValuesEvaluator::walk_increase(Node*) const {
  refuse("Trying to evaluate an increase expression");
}
ValueSet AllValuesEvaluator::walk_decrease(Node*) const {
  refuse("Trying to evaluate an decrease expression");
}
ValueSet AllValuesEvaluator::walk_in_assign(Node*) const {
  refuse("Trying to evaluate an in-assign expression");
}
ValueSet AllValuesEvaluator::walk_interval(Node*) const {
  refuse("Trying to evaluate an interval expression");
}
ValueSet AllValuesEvaluator::walk_temporal_expression(Node*) const {
  refuse("Trying to evaluate a temporal expression");
}
ValueSet AllValuesEvaluator::walk_start(Node*) const {
  refuse("Trying to evaluate a start expression");
}
ValueSet AllValuesEvaluator::walk_end(Node*) const {
  refuse("Trying to evaluate an end expression");
}
ValueSet AllValuesEvaluator::walk_duration(Node*) const {
  refuse("Trying to evaluate a duration expression");
}
ValueSet AllValuesEvaluator::walk_time(Node*) const {
  refuse("Trying to evaluate a #t expression");
}
ValueSet AllValuesEvaluator::walk_dot(Node*) const {
  refuse("Trying to evaluate a dot expression");
}
// Quantifiers and parameter references are refused, so expressions must be ground before being
// evaluated here.
ValueSet AllValuesEvaluator::walk_forall(Node*) const {
  refuse("Trying to evaluate a forall expression");
}
ValueSet AllValuesEvaluator::walk_unresolved_symbol(Node*) const {
  refuse("Trying to evaluate an unresolved symbol expression");
}
ValueSet AllValuesEvaluator::walk_parameter_reference(Node*) const {
  refuse("Trying to evaluate a parameter reference");
}
ValueSet AllValuesEvaluator::walk_label_reference(Node*) const {
  refuse("Trying to evaluate a label expression");
}
ValueSet AllValuesEvaluator::walk_contains(Node*) const {
  refuse("Trying to evaluate a contains expression");
}
ValueSet AllValuesEvaluator::walk_action_status_is(Node*) const {
  refuse("Trying to evaluate an action status is expression");
}

}  // namespace dravo

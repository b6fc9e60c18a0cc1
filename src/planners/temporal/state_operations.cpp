#include "planners/temporal/state_operations.hpp"

#include <vector>

#include "compilers/effect.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/fluent.hpp"
#include "plans/check_domain.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::tp {

void SearchState::todo_lengths(TodoLengths& lengths) const {
  lengths.clear();
  for (const auto& [action, length] : todo_sizes()) lengths.emplace_back(action.get(), length);
}

namespace {

constexpr int kUnknown = -1;
// Conditions nested deeper than this are left to the evaluator, whose walk
// does not use the call stack.
constexpr int kPlainTruthDepth = 64;

// The truth of a condition made of Boolean fluents over objects, negations,
// conjunctions and disjunctions, read straight from the state; kUnknown for
// any other form, which the evaluator then folds. Every part is read, as the
// evaluator reads them, so both fail alike on an unset fluent.
int plain_truth(const model::ExpressionFactory& factory, const SearchState& state, Node* e,
                const FluentIndex& fluent_index, int depth = 0) {
  if (depth > kPlainTruthDepth) return kUnknown;
  if (factory.is_boolean_constant(e)) return factory.get_boolean_constant(e) ? 1 : 0;
  if (factory.is_fluent_reference(e)) {
    for (std::uint64_t i = 0; i < e->n; ++i) {
      if (!factory.is_instance_reference(e->children[i])) return kUnknown;
    }
    Node* value = state.value(fluent_index, e);
    if (!factory.is_boolean_constant(value)) return kUnknown;
    return factory.get_boolean_constant(value) ? 1 : 0;
  }
  if (factory.is_not(e)) {
    int truth = plain_truth(factory, state, e->children[0], fluent_index, depth + 1);
    return truth == kUnknown ? kUnknown : 1 - truth;
  }
  bool conjunction = factory.is_and(e);
  if (!conjunction && !factory.is_or(e)) return kUnknown;
  bool all = true, any = false;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    int truth = plain_truth(factory, state, e->children[i], fluent_index, depth + 1);
    if (truth == kUnknown) return kUnknown;
    all = all && truth == 1;
    any = any || truth == 1;
  }
  return (conjunction ? all : any) ? 1 : 0;
}

}  // namespace

bool check(Environment& env, const SearchState& state, Node* condition,
           const FluentIndex& fluent_index) {
  // Most conditions are Boolean fluents and their negations: read them
  // without building an evaluator.
  int truth = plain_truth(env.expression_factory, state, condition, fluent_index);
  if (truth != kUnknown) return truth == 1;
  ExpressionEvaluator evaluate(env, fluent_index, state);
  Node* value = evaluate(condition);
  model::ExpressionFactory& factory = env.expression_factory;
  if (!factory.is_boolean_constant(value)) {
    throw InternalError("A boolean constant was expected: ") << print_expression(value);
  }
  return factory.get_boolean_constant(value);
}

bool apply(Environment& env, SearchState& state, Node* effect, const FluentIndex& fluent_index) {
  model::ExpressionFactory& factory = env.expression_factory;
  ExpressionEvaluator evaluate(env, fluent_index, state);
  std::vector<Node*> conjuncts;
  if (factory.is_and(effect)) {
    conjuncts.assign(effect->children, effect->children + effect->n);
  } else {
    conjuncts.push_back(effect);
  }
  // Everything is read before anything is written; a later write of the same
  // ground fluent wins.
  std::unordered_map<Node*, Node*> writes;
  std::vector<Node*> order;
  for (Node* conjunct : conjuncts) {
    std::shared_ptr<Effect> assignment = get_effect(factory, conjunct, nullptr);
    if (!assignment) {
      throw InternalError("Found an unknown effect kind: ") << print_expression(conjunct);
    }
    Node* value = evaluate(assignment->value);
    if (!check_bounds(env, assignment->fluent, value)) return false;
    std::vector<Node*> arguments;
    for (Node* argument : assignment->args) arguments.push_back(evaluate(argument));
    Node* target = factory.make_fluent_reference(assignment->fluent, arguments);
    if (writes.emplace(target, value).second) {
      order.push_back(target);
    } else {
      writes[target] = value;
    }
  }
  for (Node* target : order) state.override_value(fluent_index, target, writes[target]);
  return true;
}

bool check_bounds(Environment& env, const std::shared_ptr<model::FluentImpl>& fluent, Node* value) {
  return check_domain(env.expression_factory, value, fluent->type());
}

}  // namespace dravo::tp

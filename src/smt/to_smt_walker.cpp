/*
 * Translates one planning expression into one formula of the SMT factory, under the translation
 * key this walker holds. Each walk method builds its node from the results of its children, which
 * the base walker has already computed and keeps in its memo. Fluent and constant references walk
 * their arguments through the planner's walker for the argument state. A constant with parameters
 * becomes a chain of if-then-else over its listed assignments. An assignment reads its value in
 * the previous state and writes its target in the current one, and operators with no encoding
 * throw InternalError.
 */
#include "smt/to_smt_walker.hpp"

#include <algorithm>

#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/function_value.hpp"
#include "smt/smt_planner.hpp"

namespace dravo {

ToSmtWalker::ToSmtWalker(SmtPlanner& planner, model::ExpressionFactory& expression_factory,
                         smt::SmtFactory& smt_factory, std::shared_ptr<model::ActionImpl> action,
                         Step fluent_step, Step action_step, Step argument_step, Step horizon,
                         bool abstract)
    : model::ExpressionWalker<Node*>(planner.environment()),
      planner(planner),
      expression_factory(expression_factory),
      free_vars(planner.environment()),
      smt_factory(smt_factory),
      action(std::move(action)),
      fluent_step(fluent_step),
      action_step(action_step),
      argument_step(argument_step),
      horizon(horizon),
      abstract(abstract) {}

ToSmtWalker::~ToSmtWalker() = default;

template <typename Make>
Node* ToSmtWalker::fold(Node* e, Make make, Node* empty) const {
  // With no children the identity is returned, so an `and` with no operands gives true and an
  // empty `plus` gives 0.
  if (e->n == 0) return empty;
  Node* result = child(e, 0);
  // This is a left fold: children a, b, c give make(make(a, b), c).
  for (std::uint64_t i = 1; i < e->n; ++i) result = (smt_factory.*make)(result, child(e, i));
  return result;
}

using Binary = Node* (smt::SmtFactory::*)(Node*, Node*);

Node* ToSmtWalker::walk_and(Node* e) const {
  // The cast selects the two-operand overload of make_and; the vector overload is the one used for
  // constant lookups further down.
  return fold(e, static_cast<Binary>(&smt::SmtFactory::make_and),
              smt_factory.make_boolean_constant(true));
}
Node* ToSmtWalker::walk_or(Node* e) const {
  return fold(e, static_cast<Binary>(&smt::SmtFactory::make_or),
              smt_factory.make_boolean_constant(false));
}
Node* ToSmtWalker::walk_times(Node* e) const {
  return fold(e, &smt::SmtFactory::make_times, smt_factory.make_rational_constant(1));
}
Node* ToSmtWalker::walk_plus(Node* e) const {
  return fold(e, static_cast<Binary>(&smt::SmtFactory::make_plus),
              smt_factory.make_rational_constant(0));
}

Node* ToSmtWalker::walk_not(Node* e) const {
  // Unary and binary operators take their operands' already-walked results from the memo through
  // child, so they never walk again.
  return smt_factory.make_not(child(e, 0));
}
Node* ToSmtWalker::walk_imply(Node* e) const {
  return smt_factory.make_imply(child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_iff(Node* e) const {
  return smt_factory.make_iff(child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_equals(Node* e) const {
  return smt_factory.make_equals(child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_lt(Node* e) const {
  return smt_factory.make_lt(child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_le(Node* e) const {
  return smt_factory.make_le(child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_gt(Node* e) const {
  return smt_factory.make_gt(child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_ge(Node* e) const {
  return smt_factory.make_ge(child(e, 0), child(e, 1));
}
namespace {

// n / d, with a division by an if-then-else moved into its branches: a static
// function read at parameters is a chain of if-then-else over numbers, and
// the solver takes only a number as divisor.
Node* divide(smt::SmtFactory& f, Node* n, Node* d) {
  if (!f.is_ite(d)) return f.make_div(n, d);
  // For example, n / ite(c, 2, 4) becomes ite(c, n / 2, n / 4). Nested conditions recurse until
  // every divisor is a plain term.
  return f.make_ite(d->children[0], divide(f, n, d->children[1]), divide(f, n, d->children[2]));
}

}  // namespace

Node* ToSmtWalker::walk_div(Node* e) const {
  return divide(smt_factory, child(e, 0), child(e, 1));
}
Node* ToSmtWalker::walk_minus(Node* e) const {
  return smt_factory.make_minus(child(e, 0), child(e, 1));
}

Node* ToSmtWalker::walk_true(Node*) const {
  return smt_factory.make_boolean_constant(true);
}
Node* ToSmtWalker::walk_false(Node*) const {
  return smt_factory.make_boolean_constant(false);
}
Node* ToSmtWalker::walk_rational_constant(Node* e) const {
  return smt_factory.make_rational_constant(expression_factory.get_rational_constant(e));
}
// Every numeric literal is a rational constant, so an integer divisor is
// still a constant divisor for the solver adapter.
Node* ToSmtWalker::walk_integer_constant(Node* e) const {
  return smt_factory.make_rational_constant(rational(expression_factory.get_integer_constant(e)));
}

Node* ToSmtWalker::walk_start(Node*) const {
  // Outside an action, start is time 0.
  return action != nullptr ? planner.t(action_step) : smt_factory.make_rational_constant(0);
}

Node* ToSmtWalker::walk_end(Node*) const {
  // An action ends at its start-time variable plus its duration variable, both of action_step.
  if (action != nullptr)
    return smt_factory.make_plus(planner.t(action_step), planner.dur(action, action_step));
  return planner.t(abstract ? horizon : horizon - 1);
}

Node* ToSmtWalker::walk_duration(Node*) const {
  // Only an action has a duration variable, so a problem-level expression that uses duration
  // aborts the translation.
  if (action == nullptr) throw InternalError("Duration is not supported outside of an action");
  return planner.dur(action, action_step);
}

Node* ToSmtWalker::walk_parameter_reference(Node* e) const {
  // Parameters are variables of the step at which the action starts, not of the state being read.
  return planner.parameter(expression_factory.get_parameter_from_reference(e), action_step);
}

Node* ToSmtWalker::walk_instance_reference(Node* e) const {
  return planner.instance(expression_factory.get_instance_from_reference(e));
}

std::vector<Node*> ToSmtWalker::arguments_of(Node* reference) const {
  // This walker's key has fluent_step set to argument_step, so fluent references nested inside the
  // arguments read the argument state rather than this walker's fluent_step.
  ToSmtWalker& walker =
      *planner.to_smt_walker(action, argument_step, action_step, argument_step, horizon, abstract);
  std::vector<Node*> arguments;
  for (std::uint64_t i = 0; i < reference->n; ++i)
    arguments.push_back(walker(reference->children[i]));
  return arguments;
}

Node* ToSmtWalker::walk_fluent_reference(Node* e) const {
  auto fluent = expression_factory.get_fluent_from_reference(e);
  // A nullary fluent has no arguments to walk.
  std::vector<Node*> arguments = e->n == 0 ? std::vector<Node*>{} : arguments_of(e);
  if (planner.reads_undefined(fluent))
    planner.require_defined(action, action == nullptr ? 0 : action_step, fluent, arguments);
  if (e->n == 0) return planner.state_value(fluent, {}, fluent_step);
  // Fluents with arguments go through the planner's encoding, which also receives the abstract
  // flag.
  return planner.fluent_encoding(fluent, arguments, fluent_step, abstract);
}

Node* ToSmtWalker::walk_constant_reference(Node* e) const {
  auto constant = expression_factory.get_constant_from_reference(e);
  auto value = constant->value();
  auto uninitialized = [&] {
    return InvalidParameterError("Found uninitialized constant in the model: ")
           << print_expression(e);
  };
  // A constant with no value at all cannot be encoded, with or without parameters.
  if (value == nullptr) throw uninitialized();
  Node* default_value = value->default_value();
  if (!constant->has_parameters()) {
    // A constant without parameters must have a default, and that default is its only value.
    if (default_value == nullptr) throw uninitialized();
    return (*this)(default_value);
  }
  std::vector<Node*> arguments = arguments_of(e);
  // Entries by tuple length, then by the nodes of the tuple, so the chain is
  // the same on every run.
  std::vector<const model::FunctionValueImpl::Assignments::value_type*> entries;
  for (const auto& entry : value->assignments())
    if (!entry.first.empty()) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
    // For example, an entry for (x) sorts before one for (x, y), and two one-element tuples are
    // ordered by the id of their node.
    if (a->first.size() != b->first.size()) return a->first.size() < b->first.size();
    return std::lexicographical_compare(a->first.begin(), a->first.end(), b->first.begin(),
                                        b->first.end(),
                                        [](Node* x, Node* y) { return x->id < y->id; });
  });
  if (entries.empty()) {
    if (default_value == nullptr) throw uninitialized();
    return (*this)(default_value);
  }
  // Arguments that match no entry read the default, or else the first entry.
  Node* result = default_value != nullptr ? (*this)(default_value) : nullptr;
  for (const auto* entry : entries) {
    std::vector<Node*> tests;
    // Positions are compared only as far as both the tuple and the argument list reach.
    for (std::size_t i = 0; i < entry->first.size() && i < arguments.size(); ++i)
      tests.push_back(smt_factory.make_equals((*this)(entry->first[i]), arguments[i]));
    Node* entry_value = (*this)(entry->second);
    result = smt_factory.make_ite(smt_factory.make_and(tests), entry_value,
                                  result != nullptr ? result : entry_value);
  }
  DRAVO_LOG(LogLevel::DEBUG) << "FF Constant: " << print_expression(e) << " -> "
                             << smt::print_formula{result};
  return result;
}

Node* ToSmtWalker::walk_assign(Node* e) const {
  // At fluent_step 0 the previous step is also 0, so the value and the target read the same state.
  Step previous = fluent_step == 0 ? 0 : fluent_step - 1;
  Node* value =
      planner.to_smt(action, e->children[1], previous, action_step, previous, horizon, abstract);
  Node* target =
      planner.to_smt(action, e->children[0], fluent_step, action_step, previous, horizon, abstract);
  return smt_factory.make_equals(target, value);
}

// Interval and contains nodes are read by the timed expression around them.
Node* ToSmtWalker::walk_interval(Node*) const {
  return nullptr;
}
Node* ToSmtWalker::walk_contains(Node*) const {
  return nullptr;
}

Node* ToSmtWalker::walk_in_assign(Node*) const {
  // Reaching this operator or any of the ones that follow aborts the translation of the whole
  // expression with InternalError.
  throw InternalError("Duration ranges are not supported");
}
Node* ToSmtWalker::walk_sqrt(Node*) const {
  throw InternalError("Sqrt operator is not supported");
}
Node* ToSmtWalker::walk_in(Node*) const {
  throw InternalError("Set operators are not supported");
}
Node* ToSmtWalker::walk_subset(Node*) const {
  throw InternalError("Set operators are not supported");
}
Node* ToSmtWalker::walk_union(Node*) const {
  throw InternalError("Set operators are not supported");
}
Node* ToSmtWalker::walk_intersection(Node*) const {
  throw InternalError("Set operators are not supported");
}
Node* ToSmtWalker::walk_difference(Node*) const {
  throw InternalError("Set operators are not supported");
}
Node* ToSmtWalker::walk_increase(Node*) const {
  throw InternalError("Increase operator is not supported");
}
Node* ToSmtWalker::walk_decrease(Node*) const {
  throw InternalError("Decrease operator is not supported");
}
Node* ToSmtWalker::walk_time(Node*) const {
  throw InternalError("#t is not supported");
}
Node* ToSmtWalker::walk_dot(Node*) const {
  // Dotted access and unresolved symbols are expected to be gone before translation, so meeting
  // one here throws.
  throw InternalError("The model is assumed to be flat");
}
Node* ToSmtWalker::walk_forall(Node*) const {
  throw InternalError("Forall is not supported");
}
Node* ToSmtWalker::walk_set_constant(Node*) const {
  throw InternalError("Sets are not supported");
}
Node* ToSmtWalker::walk_unresolved_symbol(Node*) const {
  throw InternalError("The model is assumed to be resolved");
}
Node* ToSmtWalker::walk_label_reference(Node*) const {
  throw InternalError("Label is not supported");
}
Node* ToSmtWalker::walk_action_status_is(Node*) const {
  throw InternalError("Action status is not supported");
}

}  // namespace dravo

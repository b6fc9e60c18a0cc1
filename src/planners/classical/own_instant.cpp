/*
 * Decides whether an action's start and end would clash if they fell at one instant. The action's
 * statements are simplified and collected into happenings. Every fluent access of the start
 * happening is then paired with every access of the end happening. A pair clashes when the kinds
 * of access interfere under the chosen rule and the two references may name one ground fluent.
 */
#include "planners/classical/own_instant.hpp"

#include <cstdint>
#include <vector>

#include "compilers/happenings.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"

namespace dravo::didoror {

namespace {

bool interfere(Access first, Access second, bool pddl_rules) {
  // Outside PDDL rules only two non-read accesses interfere. For example, two assignments clash,
  // while a read and an assignment do not.
  if (pddl_rules) return accesses_interfere(first, second);
  return first != Access::read && second != Access::read;
}

bool is_value(model::ExpressionFactory& f, Node* e) {
  return f.is_constant(e) || f.is_instance_reference(e) || f.is_constant_reference(e);
}

// Whether two references may name one ground fluent: surely when they are
// one node; possibly when an argument is known only in a state (a fluent of
// its own).
bool may_meet(model::ExpressionFactory& f, Node* first, Node* second) {
  if (first == second) return true;
  if (f.get_fluent_from_reference(first) != f.get_fluent_from_reference(second)) return false;
  // Arguments are compared only up to the shorter of the two argument counts.
  for (std::uint64_t i = 0; i < first->n && i < second->n; ++i) {
    Node* x = first->children[i];
    Node* y = second->children[i];
    // Two different arguments that are both fixed values prove the fluents differ. Any other
    // argument may take either value in some state.
    if (x != y && is_value(f, x) && is_value(f, y)) return false;
  }
  return true;
}

}  // namespace

bool start_and_end_interfere(Environment& env, const std::shared_ptr<model::ActionImpl>& action,
                             bool pddl_rules) {
  auto& f = env.expression_factory;
  model::ExpressionSimplifier simplifier(env);
  std::vector<Node*> statements;
  for (Node* statement : action->expressions) statements.push_back(simplifier(statement));
  HappeningCollector collector(env);
  collector.add_action(action, statements);
  const Happening* start = nullptr;
  const Happening* end = nullptr;
  for (const Happening& happening : collector.happenings()) {
    // If several happenings carry a start or end anchor, the last one found is kept.
    if (f.is_start_anchor(happening.time)) start = &happening;
    if (f.is_end_anchor(happening.time)) end = &happening;
  }
  // Without both a start and an end happening there is nothing that could clash.
  if (start == nullptr || end == nullptr) return false;
  for (const FluentAccess& x : start->accesses) {
    for (const FluentAccess& y : end->accesses) {
      if (interfere(x.access, y.access, pddl_rules) && may_meet(f, x.reference, y.reference))
        return true;
    }
  }
  return false;
}

}  // namespace dravo::didoror

// Timed conditions and effects over the steps of a bounded plan.
//
// For the walker's key: b = action_step, h = horizon, t_k = planner.t(k),
// S(k) = the body read in state k. Entry steps are max(b, 1) .. h - 1, inside
// steps b .. h - 1.
//   effect at p:       OR_j (t_j = p & S(j))  [| t_{h-1} < p with the abstract step]
//                      (for the problem's own effects: j = 0 for an initial
//                      value, j = 1 .. h - 1 for any other)
//   condition at/over: the state current at the lower end, and every state
//                      starting inside the interval, satisfy the body; the
//                      interval ends by t_{h-1}. With the abstract step that
//                      end is replaced by an excuse: a condition starting after
//                      t_{h-1} holds in state h - 1 unless the abstract step
//                      modifies a fluent it reads.
//   contains:          the body holds in one state current during the window.

#include <algorithm>

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/fluent.hpp"
#include "smt/smt_planner.hpp"
#include "smt/to_smt_walker.hpp"

namespace dravo {

namespace {

// The first assignment met depth first, last child first; null when none.
Node* first_assignment(model::ExpressionFactory& ef, Node* body) {
  std::vector<Node*> stack{body};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    if (ef.is_assign(node)) return node;
    for (std::uint64_t i = 0; i < node->n; ++i) stack.push_back(node->children[i]);
  }
  return nullptr;
}

}  // namespace

Node* ToSmtWalker::body_at(Node* body, Step k) const {
  return planner.to_smt(action, body, k, action_step, k, horizon, abstract);
}

Node* ToSmtWalker::bound(Node* time) const {
  return planner.to_smt(action, time, action_step, action_step, action_step, horizon, abstract);
}

Node* ToSmtWalker::walk_temporal_expression(Node* e) const {
  Node* qualifier = e->children[0];
  Node* body = e->children[1];
  Node* assignment = first_assignment(expression_factory, body);
  if (assignment != nullptr && !expression_factory.is_duration_anchor(assignment->children[0]))
    return timed_effect(qualifier, body);
  if (expression_factory.is_contains(qualifier)) return timed_contains(qualifier, body);
  return timed_condition(qualifier, body);
}

Node* ToSmtWalker::timed_effect(Node* qualifier, Node* body) const {
  if (!expression_factory.is_point_interval(qualifier))
    throw InternalError("Effects on non-point intervals are not supported");
  Node* point = (*this)(qualifier->children[0]);
  std::vector<Node*> members;
  // An initial value sets state 0 and nothing else; any other timed effect of
  // the problem is a step of its own, which may share the instant 0 with the
  // first step. Where every step comes after 0, the members of the later
  // steps of an initial value cannot hold; they are kept all the same: the
  // solver's time moves with the formula's exact shape, and it was measured
  // faster on matchcellar with them.
  Step first = action_step;
  Step after = horizon;
  if (action == nullptr) {
    Node* value = first_assignment(expression_factory, body)->children[1];
    const bool initial = planner.starts_with(qualifier->children[0], value);
    first = initial ? 0 : 1;
    after = initial && !planner.steps_after_zero() ? 1 : horizon;
  }
  for (Step j = first; j < after; ++j)
    members.push_back(
        smt_factory.make_and(smt_factory.make_equals(planner.t(j), point), body_at(body, j)));
  if (abstract) members.push_back(smt_factory.make_lt(planner.t(horizon - 1), point));
  return smt_factory.make_or(members);
}

Node* ToSmtWalker::timed_contains(Node* qualifier, Node* body) const {
  if (abstract) throw InternalError("Unsupported abstract step encoding with contains");
  if (qualifier->n > 1) throw InternalError("Unsupported contains with duration");
  Node* interval = qualifier->children[0];
  if (expression_factory.is_point_interval(interval))
    throw InternalError(
        "Malformed problem, no condition can be contained in a single-point interval.");
  Node* lo = bound(interval->children[0]);
  Node* hi = bound(interval->children[1]);
  if (!expression_factory.is_closed_interval(interval))
    throw InternalError("Unsupported contains on non-closed intervals");
  Node* ends = smt_factory.make_ge(planner.t(horizon - 1), hi);
  std::vector<Node*> at_entry, inside;
  for (Step i = std::max<Step>(action_step, 1); i < horizon; ++i) {
    at_entry.push_back(smt_factory.make_and(smt_factory.make_lt(planner.t(i - 1), lo),
                                            smt_factory.make_ge(planner.t(i), lo),
                                            body_at(body, i - 1)));
  }
  for (Step j = action_step; j < horizon; ++j) {
    inside.push_back(smt_factory.make_and(smt_factory.make_lt(planner.t(j), hi),
                                          smt_factory.make_ge(planner.t(j), lo), body_at(body, j)));
  }
  return smt_factory.make_or(
      smt_factory.make_and(ends, smt_factory.make_or(at_entry)),
      smt_factory.make_and(ends, smt_factory.make_or(inside)),
      smt_factory.make_and(smt_factory.make_equals(lo, planner.t(0)), body_at(body, 0)));
}

Node* ToSmtWalker::abstract_step_excuse(Node* lower, Node* body) const {
  std::vector<Node*> excuses{body_at(body, horizon - 1)};
  const auto& read = free_vars(body);
  std::vector<Node*> references(read.begin(), read.end());
  std::sort(references.begin(), references.end(), [](Node* a, Node* b) { return a->id < b->id; });
  for (Node* reference : references) {
    if (!expression_factory.is_fluent_reference(reference)) continue;
    auto fluent = expression_factory.get_fluent_from_reference(reference);
    if (fluent->arity() == 0) {
      excuses.push_back(planner.mod_fluent(fluent));
    } else {
      for (const auto& tuple : planner.ground_tuples(fluent))
        excuses.push_back(planner.mod_fluent_function(fluent, tuple));
    }
  }
  return smt_factory.make_imply(smt_factory.make_lt(planner.t(horizon - 1), lower),
                                smt_factory.make_or(excuses));
}

Node* ToSmtWalker::timed_condition(Node* qualifier, Node* body) const {
  auto& ef = expression_factory;
  ConditionParts parts;
  parts.point = ef.is_point_interval(qualifier);
  if (parts.point || ef.is_closed_interval(qualifier) || ef.is_right_open_interval(qualifier)) {
    parts.closed_at_lo = true;
  } else if (ef.is_open_interval(qualifier) || ef.is_left_open_interval(qualifier)) {
    parts.closed_at_lo = false;
  } else {
    throw InternalError("Unreachable code: unexpected type of interval found");
  }
  Node* lo = bound(qualifier->children[0]);
  Node* hi = parts.point ? lo : bound(qualifier->children[1]);
  auto& f = smt_factory;

  for (Step i = std::max<Step>(action_step, 1); i < horizon; ++i) {
    Node* test = parts.closed_at_lo
                     ? f.make_and(f.make_lt(planner.t(i - 1), lo), f.make_ge(planner.t(i), lo))
                     : f.make_and(f.make_le(planner.t(i - 1), lo), f.make_gt(planner.t(i), lo));
    parts.entries.push_back(f.make_imply(test, body_at(body, i - 1)));
  }
  if (!parts.point) {
    for (Step j = action_step; j < horizon; ++j) {
      Node* after_lo =
          parts.closed_at_lo ? f.make_ge(planner.t(j), lo) : f.make_gt(planner.t(j), lo);
      Node* test = f.make_and(f.make_lt(planner.t(j), hi), after_lo);
      parts.insides.push_back(f.make_imply(test, body_at(body, j)));
    }
  }
  if (parts.closed_at_lo)
    parts.initial = f.make_imply(f.make_equals(lo, planner.t(0)), body_at(body, 0));
  if (!parts.point) parts.nonempty = nonempty(qualifier, lo, hi);
  if (!abstract) return concrete_condition(parts, f.make_ge(planner.t(horizon - 1), hi));
  return abstract_condition(parts, abstract_step_excuse(lo, body));
}

// Null where the interval cannot be empty: a closed one, one between
// constants that differ, or an action's own over-all interval where its
// duration is a constant above 0.
Node* ToSmtWalker::nonempty(Node* qualifier, Node* lo, Node* hi) const {
  auto& ef = expression_factory;
  if (ef.is_closed_interval(qualifier)) return nullptr;
  if (smt_factory.is_rational_constant(lo) && smt_factory.is_rational_constant(hi) &&
      smt_factory.get_rational_constant(lo) < smt_factory.get_rational_constant(hi))
    return nullptr;
  if (action != nullptr && ef.is_start_anchor(qualifier->children[0]) &&
      ef.is_end_anchor(qualifier->children[1]) && !planner.may_last_zero(action))
    return nullptr;
  return smt_factory.make_lt(lo, hi);
}

Node* ToSmtWalker::concrete_condition(const ConditionParts& parts, Node* ends) const {
  auto& f = smt_factory;
  Node* entry_all = f.make_and(parts.entries);
  if (parts.point) return f.make_and(ends, entry_all, parts.initial);
  Node* inside_all = f.make_and(parts.insides);
  if (parts.nonempty != nullptr) {
    // An interval open at an end whose ends meet holds no instant: nothing
    // need hold in it.
    Node* held = parts.closed_at_lo ? f.make_and(entry_all, inside_all, parts.initial)
                                    : f.make_and(entry_all, inside_all);
    return f.make_and(ends, f.make_imply(parts.nonempty, held));
  }
  if (parts.closed_at_lo) return f.make_and(ends, entry_all, inside_all, parts.initial);
  return f.make_and(ends, entry_all, inside_all);
}

Node* ToSmtWalker::abstract_condition(const ConditionParts& parts, Node* excuse) const {
  auto& f = smt_factory;
  Node* entry_all = f.make_and(parts.entries);
  if (parts.point) {
    return parts.entries.empty() ? f.make_and(parts.initial, excuse)
                                 : f.make_and(entry_all, parts.initial, excuse);
  }
  Node* inside_all = f.make_and(parts.insides);
  bool both_ranges = !parts.entries.empty() && action_step < horizon;
  Node* held;
  if (parts.closed_at_lo) {
    held = both_ranges ? f.make_and(entry_all, inside_all, parts.initial, excuse)
                       : f.make_and(parts.initial, excuse);
  } else {
    held = both_ranges ? f.make_and(entry_all, inside_all, excuse) : excuse;
  }
  return parts.nonempty != nullptr ? f.make_imply(parts.nonempty, held) : held;
}

}  // namespace dravo

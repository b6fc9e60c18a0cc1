// How time, actions and action effects behave in the SMV model.

#include "core/errors.hpp"
#include "encoders/ltl_encoder.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"

namespace dravo::ltl {

// Returns one conjunction over the whole run: the clock T starts at 0, the end E is fixed and
// above 0, and T rises strictly at each step before E.
Node* LtlEncoder::encode_domain() {
  LtlExpressionFactory& l = ltl;
  Node* T = clock;
  Node* E = end_of_time;
  Node* zero = l.make_rational_constant(rational(0));
  std::vector<Node*> conjuncts = {
      l.make_equals(T, zero),
      l.make_g(l.make_equals(E, l.make_next(E))),
      l.make_gt(E, zero),
      l.make_g(l.make_imply(l.make_lt(T, E), l.make_lt(T, l.make_next(T)))),
  };
  // Each bound constraint must hold in every state.
  for (Node* bound : bound_constraints) conjuncts.push_back(l.make_g(bound));

  // From the end on, everything is frozen and no action runs.
  std::vector<Node*> frozen;
  // Once T reaches E, every fluent keeps its value, start and duration variables are 0 and the
  // clock stops.
  for (const auto& [name, v] : fluent_variables) frozen.push_back(l.make_equals(v, l.make_next(v)));
  for (const auto& [action, s] : start_variables) frozen.push_back(l.make_equals(s, zero));
  for (const auto& [action, d] : duration_variables) frozen.push_back(l.make_equals(d, zero));
  frozen.push_back(l.make_equals(T, l.make_next(T)));
  conjuncts.push_back(l.make_g(l.make_imply(l.make_ge(T, E), l.make_and(frozen))));

  // Before the end, every step changes a fluent or an action variable.
  std::vector<Node*> changes;
  for (const auto& [name, v] : fluent_variables) {
    changes.push_back(l.make_not(l.make_equals(v, l.make_next(v))));
  }
  for (const auto& [name, a] : action_variables) {
    changes.push_back(l.make_not(l.make_equals(a, l.make_next(a))));
  }
  // X(T < E) picks each step whose next state is still before the end; such a step must change at
  // least one fluent or action variable, so the run cannot stall.
  conjuncts.push_back(l.make_g(l.make_imply(l.make_x(l.make_lt(T, E)), l.make_or(changes))));

  // No action is active in the first state.
  for (const auto& [name, a] : action_variables) conjuncts.push_back(l.make_not(a));
  for (const auto& [name, action] : actions_by_name) encode_action(action, conjuncts);

  // An effect holds once the clock reaches its time within the execution.
  for (const auto& [fluent, effects] : action_assignments) {
    // The effect's fluent and action must already have variables here.
    Node* F = *fluent_variables.find(fluent->name());
    for (const auto& [action, effect] : effects) {
      Node* A = *action_variables.find(action->name());
      AnmlToLtl& w = translator(action);
      Node* time;
      Node* value;
      // A timed effect takes its time from its interval's first child and its value from the
      // assignment's second child; an untimed one happens at the action's start.
      if (expression_factory->is_temporal_expression(effect)) {
        time = w(effect->children[0]->children[0]);
        value = w(effect->children[1]->children[1]);
      } else {
        time = *start_variables.find(action);
        value = w(effect->children[1]);
      }
      Node* reached = l.make_and(l.make_equals(T, time), l.make_equals(F, value));
      // When the action activates (A off now, on next), it stays on until a state whose clock
      // equals the effect time and whose fluent holds the value.
      conjuncts.push_back(l.make_g(
          l.make_imply(l.make_and(l.make_not(A), l.make_x(A)), l.make_x(l.make_u(A, reached)))));
    }
  }
  return l.make_and(conjuncts);
}

// Activation, start time, duration and conditions of one action.
void LtlEncoder::encode_action(const ActionPtr& action, std::vector<Node*>& conjuncts) {
  LtlExpressionFactory& l = ltl;
  model::ExpressionFactory& f = *expression_factory;
  Node* T = clock;
  Node* A = *action_variables.find(action->name());
  Node* S = *start_variables.find(action);
  Node* D = *duration_variables.find(action);
  AnmlToLtl& w = translator(action);

  // While the action is active in the next state, start and duration keep their values across the
  // step.
  conjuncts.push_back(
      l.make_g(l.make_imply(l.make_x(A), l.make_and(l.make_equals(l.make_next(D), D),
                                                    l.make_equals(l.make_next(S), S)))));
  Node* ends = l.make_and(l.make_x(l.make_not(A)), l.make_equals(T, l.make_plus(S, D)));
  // On activation the first active state has S equal to the clock, and A holds until the step
  // where it turns off with T = S + D.
  conjuncts.push_back(l.make_g(
      l.make_imply(l.make_and(l.make_not(A), l.make_x(A)),
                   l.make_and(l.make_x(l.make_equals(S, T)), l.make_x(l.make_u(A, ends))))));

  // The state in which the clock reaches (or, open at the left, passes) R
  // while the action runs.
  auto reaching = [&](Node* R, bool open) {
    // The step across R: next state active, T now below R's next value, next T at least R; with R
    // = 2, T = 1 and next T = 2.5 it holds. Open at the left uses <= and >.
    return open
               ? l.make_and({l.make_x(A), l.make_le(T, l.make_next(R)), l.make_x(l.make_gt(T, R))})
               : l.make_and({l.make_x(A), l.make_lt(T, l.make_next(R)), l.make_x(l.make_ge(T, R))});
  };
  for (Node* statement : action->expressions) {
    auto [I, B] = interval_and_body(statement);
    // Of the assignments, only those to a duration anchor constrain here, as equalities at the
    // interval's start; the others add nothing.
    if (f.is_assign(B)) {
      if (f.is_duration_anchor(B->children[0])) {
        conjuncts.push_back(l.make_g(l.make_imply(reaching(w(I->children[0]), false), w(B))));
      }
      continue;
    }
    if (f.is_contains(I)) throw LtlEncoderError("'contains' is not supported.");
    if (f.is_point_interval(I)) {
      conjuncts.push_back(l.make_g(l.make_imply(reaching(w(I->children[0]), false), w(B))));
    } else if (f.is_closed_interval(I) || f.is_right_open_interval(I)) {
      // Closed and right-open intervals: the body holds at the step reaching R and in every active
      // state with R <= T < U.
      Node* R = w(I->children[0]);
      Node* U = w(I->children[1]);
      conjuncts.push_back(l.make_g(l.make_imply(reaching(R, false), w(B))));
      conjuncts.push_back(
          l.make_g(l.make_imply(l.make_and({A, l.make_ge(T, R), l.make_lt(T, U)}), w(B))));
    } else if (f.is_open_interval(I) || f.is_left_open_interval(I)) {
      Node* R = w(I->children[0]);
      Node* U = w(I->children[1]);
      // Open and left-open intervals: the body holds at the step passing R and in active states
      // with R < T < U; other interval kinds add no condition.
      conjuncts.push_back(l.make_g(l.make_imply(reaching(R, true), w(B))));
      conjuncts.push_back(
          l.make_g(l.make_imply(l.make_and({A, l.make_gt(T, R), l.make_lt(T, U)}), w(B))));
    }
  }
}

}  // namespace dravo::ltl

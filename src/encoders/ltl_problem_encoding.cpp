// Frame condition, timed initial literals, goals and the SMV model text.

#include <ostream>

#include "core/errors.hpp"
#include "encoders/ltl_encoder.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"

namespace dravo::ltl {

// A fluent changes only when one of its causes holds in the next state, and
// no two causes hold together. A fluent without cause never changes: its
// empty disjunction is false.
Node* LtlEncoder::encode_frame_condition(bool without_problem_assignments) {
  LtlExpressionFactory& l = ltl;
  model::ExpressionFactory& f = *expression_factory;
  // T is the clock; each cause below is a condition on the clock's value in the next state.
  Node* T = clock;
  std::vector<Node*> frame;
  for (const auto& [name, fluent] : problem->fluents) {
    Node* v = *fluent_variables.find(name);
    std::vector<Node*> causes;
    // When the flag is set, only action effects count as causes, and the problem's own assignments
    // are left out.
    if (!without_problem_assignments) {
      if (const auto* statements = problem_assignments.find(fluent)) {
        for (Node* s : *statements) {
          // A timed problem assignment fires at the translated time point of its point interval;
          // an untimed one fires at time 0.
          Node* t = f.is_temporal_expression(s) ? problem_translator(s->children[0]->children[0])
                                                : l.make_rational_constant(rational(0));
          // The cause holds when the clock in the next state equals t.
          causes.push_back(l.make_x(l.make_equals(T, t)));
        }
      }
    }
    if (const auto* effects = action_assignments.find(fluent)) {
      for (const auto& [action, effect] : *effects) {
        // An untimed action effect takes place at the action's start variable.
        Node* t = f.is_temporal_expression(effect)
                      ? translator(action)(effect->children[0]->children[0])
                      : *start_variables.find(action);
        Node* A = *action_variables.find(action->name());
        // An action effect also needs the action's boolean variable to be true in that next state.
        causes.push_back(l.make_x(l.make_and(A, l.make_equals(T, t))));
      }
    }
    // The list holds one disjunction of the causes plus one exclusion for each pair of causes. For
    // example, 3 causes give the disjunction and 3 pairwise terms.
    std::vector<Node*> allowed = {l.make_or(causes)};
    for (std::size_t i = 0; i < causes.size(); ++i) {
      for (std::size_t j = i + 1; j < causes.size(); ++j) {
        allowed.push_back(l.make_not(l.make_and(causes[i], causes[j])));
      }
    }
    // Whenever v differs from next(v), the conditions in allowed must hold; since each cause is an
    // X formula, the causes are checked at the state that holds the new value.
    frame.push_back(
        l.make_g(l.make_imply(l.make_not(l.make_equals(v, l.make_next(v))), l.make_and(allowed))));
  }
  // With no fluents, the empty conjunction prints as TRUE.
  return l.make_and(frame);
}

// Initial values and timed effects of the problem.
Node* LtlEncoder::encode_tils() {
  LtlExpressionFactory& l = ltl;
  model::ExpressionFactory& f = *expression_factory;
  AnmlToLtl& w = problem_translator;
  std::vector<Node*> tils;
  for (const auto& [fluent, statements] : problem_assignments) {
    Node* v = *fluent_variables.find(fluent->name());
    for (Node* s : statements) {
      // An untimed assignment sets the initial value: v equals the translated value in the first
      // state.
      if (!f.is_temporal_expression(s)) {
        tils.push_back(l.make_equals(v, w(s->children[1])));
        continue;
      }
      // For a timed statement, t is the time point of the point interval, and the value is the
      // right-hand side of the assignment body.
      Node* t = s->children[0]->children[0];
      Node* value = w(s->children[1]->children[1]);
      // A time point of 0 or the start anchor is also an initial value. Any other point requires
      // end_of_time > t, and some future state where the clock equals t and v holds the value.
      if (f.is_zero(t) || f.is_start_anchor(t)) {
        tils.push_back(l.make_equals(v, value));
      } else {
        tils.push_back(l.make_gt(end_of_time, w(t)));
        tils.push_back(l.make_f(l.make_and(l.make_equals(clock, w(t)), l.make_equals(v, value))));
      }
    }
  }
  return l.make_and(tils);
}

// Assignments are initial values or timed effects, so they are skipped here; every other statement
// of the problem is a goal, and an untimed goal is placed at the start.
Node* LtlEncoder::encode_goals() {
  std::vector<Node*> goals;
  for (Node* statement : problem->expressions) {
    auto [I, B] = interval_and_body(statement);
    if (expression_factory->is_assign(B)) continue;
    encode_goal(I, B, goals);
  }
  return ltl.make_and(goals);
}

// The goal holds in the state from which the clock reaches the interval's
// lower bound, throughout the interval, and in the initial state when the
// interval starts there.
void LtlEncoder::encode_goal(Node* I, Node* B, std::vector<Node*>& goals) {
  LtlExpressionFactory& l = ltl;
  model::ExpressionFactory& f = *expression_factory;
  AnmlToLtl& w = problem_translator;
  Node* T = clock;
  Node* E = end_of_time;
  Node* zero = l.make_rational_constant(rational(0));
  // A contains interval is rejected before anything is translated.
  if (f.is_contains(I)) throw LtlEncoderError("'contains' is not supported.");
  Node* R = w(I->children[0]);
  // This formula covers a lower bound of 0: the crossing formula needs an earlier state with T <
  // R, which does not exist when R is 0, so the state where T = R = 0 must satisfy B.
  auto initially = [&] {
    return l.make_g(l.make_imply(l.make_and(l.make_equals(T, R), l.make_equals(T, zero)), w(B)));
  };
  // For a point interval with R = 5, states with clocks 3 then 6 require B in the state with clock
  // 3. E >= R makes sure that the time point is reached.
  if (f.is_point_interval(I)) {
    goals.push_back(l.make_ge(E, R));
    goals.push_back(
        l.make_g(l.make_imply(l.make_and(l.make_lt(T, R), l.make_x(l.make_ge(T, R))), w(B))));
    goals.push_back(initially());
  } else if (f.is_closed_interval(I) || f.is_right_open_interval(I)) {
    Node* U = w(I->children[1]);
    goals.push_back(l.make_ge(E, U));
    goals.push_back(
        l.make_g(l.make_imply(l.make_and(l.make_lt(T, R), l.make_x(l.make_ge(T, R))), w(B))));
    goals.push_back(l.make_g(l.make_imply(l.make_and(l.make_ge(T, R), l.make_lt(T, U)), w(B))));
    goals.push_back(initially());
  } else if (f.is_open_interval(I) || f.is_left_open_interval(I)) {
    Node* U = w(I->children[1]);
    goals.push_back(l.make_ge(E, U));
    goals.push_back(
        l.make_g(l.make_imply(l.make_and(l.make_le(T, R), l.make_x(l.make_gt(T, R))), w(B))));
    goals.push_back(l.make_g(l.make_imply(l.make_and(l.make_gt(T, R), l.make_lt(T, U)), w(B))));
  }
}

Node* LtlEncoder::encode_problem() {
  Node* tils = encode_tils();
  return ltl.make_and(tils, encode_goals());
}

void LtlEncoder::print_smv_planning_model(std::ostream& out) {
  // A null type string means no declaration line, so a fluent whose variable type is not boolean,
  // integer or real gets no VAR entry.
  auto declare = [&out](Node* v, const char* type) {
    if (type != nullptr) out << "  " << print_ltl_expression(v) << type << std::endl;
  };
  // A fluent's declaration follows its variable's type.
  auto declaration = [this](Node* v) -> const char* {
    auto type = ltl.get_variable_from_reference(v)->type();
    if (type->is_boolean()) return " : boolean;";
    if (type->is_integer()) return " : integer;";
    if (type->is_rational()) return " : real;";
    return nullptr;
  };
  // Declarations come in a fixed order: clock, end of time, action flags, starts, durations, then
  // fluents, each table in its insertion order.
  out << "MODULE main" << std::endl;
  out << "VAR" << std::endl;
  declare(clock, " : real;");
  declare(end_of_time, " : real;");
  for (const auto& [name, a] : action_variables) declare(a, " : boolean;");
  for (const auto& [action, s] : start_variables) declare(s, " : real;");
  for (const auto& [action, d] : duration_variables) declare(d, " : real;");
  for (const auto& [name, v] : fluent_variables) declare(v, declaration(v));
  out << "LTLSPEC" << std::endl;
  Node* domain = encode_domain();
  Node* problem_part = encode_problem();
  // The frame condition passed to the specification always includes the problem's assignments as
  // causes.
  Node* frame = encode_frame_condition(false);
  // The specification is the negation of domain, problem and frame together, so a run that
  // violates it satisfies all three.
  out << print_ltl_expression(ltl.make_not(ltl.make_and({domain, problem_part, frame}))) << ";"
      << std::endl;
}

}  // namespace dravo::ltl

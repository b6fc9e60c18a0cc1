// Frame axioms: between consecutive steps a fluent (or ground instance) keeps
// its value unless an assignment to it takes place at the later step, and no
// two assignments to it take place at one step, except, for a problem read
// from PDDL, two that agree (two additions, or two deletions, of one atom),
// of one action instance or of two: they are no double effect there.
//
// Two causes of one change that can never fall on one instant (two ends of
// one constant duration, of steps started at different times) stay exclusive
// even when they agree: the clause says nothing the times do not, but the
// solver then need not find it out through the arithmetic of the times. So do
// an action's change and an initial value where every step comes after 0.

#include <vector>

#include "compilers/happenings.hpp"
#include "core/environment.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"

namespace dravo {

namespace {

using Instant = SmtPlanner::Instant;

// Whether a cause is the problem's own, at time 0.
bool problem_at_zero(smt::SmtFactory& f, const Instant& x) {
  return !x.of_action && x.offset != nullptr && f.get_rational_constant(x.offset) == rational(0);
}

// Whether a cause of an action takes place after the initial state when its
// step does: its offset from the step's time is never negative (a free
// duration is never negative either).
bool never_before_step(smt::SmtFactory& f, const Instant& x) {
  return x.of_action && (x.offset == nullptr || f.get_rational_constant(x.offset) >= rational(0));
}

// Whether two causes may take place at one instant. Steps of actions are
// strictly ordered in time, so t(j) + d = t(k) + e needs d > e for j < k.
// Where every step comes after the initial state, no action meets the
// problem's effects at time 0.
bool can_meet(smt::SmtFactory& f, const Instant& x, const Instant& y, bool steps_after_zero) {
  if (x.of_action != y.of_action) {
    const Instant& own = x.of_action ? y : x;
    const Instant& step = x.of_action ? x : y;
    return !(steps_after_zero && problem_at_zero(f, own) && never_before_step(f, step));
  }
  if (x.offset == nullptr || y.offset == nullptr) return true;
  const rational& d = f.get_rational_constant(x.offset);
  const rational& e = f.get_rational_constant(y.offset);
  if (x.start == y.start) return d == e;
  return x.start < y.start ? d > e : d < e;
}

// The possible causes of one change, with how and when each changes the fluent.
struct Causes {
  // Every step comes strictly after the initial state's instant 0.
  bool steps_after_zero = false;
  std::vector<Node*> formulas;
  std::vector<Access> accesses;
  std::vector<Instant> instants;
  void add(Node* formula, Access access, Instant instant) {
    formulas.push_back(formula);
    accesses.push_back(access);
    instants.push_back(instant);
  }
  // Whether causes a and b may take place together.
  bool compatible(smt::SmtFactory& f, std::size_t a, std::size_t b, TwoChanges changes) const {
    return can_meet(f, instants[a], instants[b], steps_after_zero) &&
           !accesses_interfere(accesses[a], accesses[b], changes);
  }
};

void assert_frame(smt::SmtFactory& f, std::shared_ptr<smt::SmtSolver>& solver, Node* changed,
                  const Causes& all, TwoChanges changes) {
  const std::vector<Node*>& causes = all.formulas;
  if (causes.empty()) {
    solver->add_assertion(f.make_not(changed));
    return;
  }
  if (causes.size() == 1) {
    solver->add_assertion(f.make_imply(changed, causes[0]));
    return;
  }
  solver->add_assertion(f.make_imply(changed, f.make_or(causes)));
  for (std::size_t a = 0; a < causes.size(); ++a) {
    for (std::size_t b = a + 1; b < causes.size(); ++b) {
      if (!all.compatible(f, a, b, changes))
        solver->add_assertion(f.make_not(f.make_and(causes[a], causes[b])));
    }
  }
}

}  // namespace

// Calls `add(s)` for each step s whose instance of the effect's action may
// make the change at step i: the effect's own step for one of the problem
// (none for an initial value where step 1 may share its instant: it sets
// state 0 only), i for one at the start, every step up to i otherwise.
template <typename Add>
void SmtPlanner::for_each_cause_step(const Effect& effect, Step i, Add add) {
  auto& ef = environment().expression_factory;
  if (effect.action == nullptr) {
    if (shift_to_zero || !sets_initial_value(effect)) add(Step{0});
  } else if (ef.is_start_anchor(effect.time)) {
    add(i);
  } else {
    for (Step j = 1; j <= i; ++j) add(j);
  }
}

SmtPlanner::Instant SmtPlanner::instant_of(const Effect& effect, Step start, Step horizon,
                                           bool abstract) {
  auto& ef = environment().expression_factory;
  Node* offset = nullptr;
  if (effect.action == nullptr) {
    Node* time = to_smt(nullptr, effect.time, 0, 0, 0, horizon, abstract);
    if (smt_factory.is_rational_constant(time)) offset = time;
  } else if (ef.is_start_anchor(effect.time)) {
    offset = smt_factory.make_rational_constant(0);
  } else if (ef.is_end_anchor(effect.time)) {
    offset = fixed_duration(effect.action);
  }
  return {start, effect.action != nullptr, offset};
}

void SmtPlanner::frame_of_atom(const FluentPtr& fl,
                               const std::vector<std::shared_ptr<Effect>>& effects, Step i,
                               Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                               bool abstract) {
  auto& f = smt_factory;
  auto& ef = environment().expression_factory;
  Node* changed = f.make_not(f.make_equals(fluent(fl, i - 1), fluent(fl, i)));
  Causes causes;
  causes.steps_after_zero = shift_to_zero;
  for (const auto& effect : effects) {
    const ActionPtr& a = effect->action;
    for_each_cause_step(*effect, i, [&](Step s) {
      // The effect of the instance started at step s takes place at step i.
      Node* at_i = f.make_equals(t(i), to_smt(a, effect->time, i, s, i, horizon, abstract));
      causes.add(a == nullptr ? at_i : f.make_and(action(a, s), at_i), access_of(ef, *effect),
                 instant_of(*effect, s, horizon, abstract));
    });
  }
  for (Node* cause : causes.formulas) step_happenings[i].push_back(cause);
  assert_frame(f, solver, changed, causes, two_changes_for(from_pddl));
}

void SmtPlanner::frame_of_tuple(const FluentPtr& fl, const std::vector<Node*>& tuple,
                                const std::vector<std::shared_ptr<Effect>>& effects, Step i,
                                Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                                bool abstract) {
  auto& f = smt_factory;
  auto& ef = environment().expression_factory;
  Step p = i - 1;
  Node* changed =
      f.make_not(f.make_equals(fluent_function(fl, tuple, p), fluent_function(fl, tuple, i)));
  Causes causes;
  causes.steps_after_zero = shift_to_zero;
  for (const auto& effect : effects) {
    const ActionPtr& a = effect->action;
    for_each_cause_step(*effect, i, [&](Step s) {
      std::vector<Node*> conditions;
      for (std::size_t k = 0; k < tuple.size(); ++k) {
        Node* x = to_smt(a, tuple[k], 0, 0, 0, horizon, abstract);
        Node* y = to_smt(a, effect->args[k], p, s, p, horizon, abstract);
        if (f.is_constant(x) && f.is_constant(y)) {
          if (x != y) return;
        } else {
          conditions.push_back(f.make_equals(x, y));
        }
      }
      conditions.push_back(
          f.make_equals(t(i), to_smt(a, effect->time, i, s, i, horizon, abstract)));
      if (a != nullptr) conditions.push_back(action(a, s));
      causes.add(f.make_and(conditions), access_of(ef, *effect),
                 instant_of(*effect, s, horizon, abstract));
    });
  }
  for (Node* cause : causes.formulas) step_happenings[i].push_back(cause);
  assert_frame(f, solver, changed, causes, two_changes_for(from_pddl));
}

void SmtPlanner::encode_frame_axioms(Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                                     bool abstract) {
  step_happenings.assign(horizon, {});
  static const std::vector<std::shared_ptr<Effect>> no_effects;
  for (const auto& [name, fl] : problem()->fluents) {
    // A static fluent whose every tuple has its value is read as constants:
    // its variables occur nowhere.
    if (fully_static(fl)) continue;
    auto found = fluent_effects.find(fl);
    const auto& effects = found != fluent_effects.end() ? found->second : no_effects;
    for (Step i = 1; i < horizon; ++i) {
      if (fl->arity() == 0) {
        frame_of_atom(fl, effects, i, horizon, solver, abstract);
        continue;
      }
      for (const auto& tuple : ground_tuples(fl))
        frame_of_tuple(fl, tuple, effects, i, horizon, solver, abstract);
    }
  }
}

}  // namespace dravo

// Frame axioms: between consecutive steps a fluent (or ground instance) keeps
// its value unless an assignment to it takes place at the later step, and no
// two assignments to it take place at one step, except, for a problem read
// from PDDL, two that agree (two additions, or two deletions, of one atom),
// of one action instance or of two: they are no double effect there.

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

// The possible causes of one change, with how each changes the fluent.
struct Causes {
  std::vector<Node*> formulas;
  std::vector<Access> accesses;
  void add(Node* formula, Access access) {
    formulas.push_back(formula);
    accesses.push_back(access);
  }
  // Whether causes a and b may take place together.
  bool compatible(std::size_t a, std::size_t b, TwoChanges changes) const {
    return !accesses_interfere(accesses[a], accesses[b], changes);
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
      if (!all.compatible(a, b, changes))
        solver->add_assertion(f.make_not(f.make_and(causes[a], causes[b])));
    }
  }
}

}  // namespace

void SmtPlanner::encode_frame_axioms(Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                                     bool abstract) {
  auto& f = smt_factory;
  auto& ef = environment().expression_factory;
  const TwoChanges changes = two_changes_for(from_pddl);
  step_happenings.assign(horizon, {});
  static const std::vector<std::shared_ptr<Effect>> no_effects;
  for (const auto& [name, fl] : problem()->fluents) {
    // A static fluent whose every tuple has its value is read as constants:
    // its variables occur nowhere.
    if (fully_static(fl)) continue;
    auto found = fluent_effects.find(fl);
    const auto& effects = found != fluent_effects.end() ? found->second : no_effects;
    for (Step i = 1; i < horizon; ++i) {
      Step p = i - 1;
      if (fl->arity() == 0) {
        Node* changed = f.make_not(f.make_equals(fluent(fl, p), fluent(fl, i)));
        Causes causes;
        for (const auto& effect : effects) {
          const ActionPtr& a = effect->action;
          const Access access = access_of(ef, *effect);
          // The effect of the instance started at step s takes place at step i.
          auto at_i = [&](Step s) {
            return f.make_equals(t(i), to_smt(a, effect->time, i, s, i, horizon, abstract));
          };
          if (a == nullptr) {
            causes.add(at_i(0), access);
          } else if (ef.is_start_anchor(effect->time)) {
            causes.add(f.make_and(action(a, i), at_i(i)), access);
          } else {
            for (Step j = 1; j <= i; ++j) causes.add(f.make_and(action(a, j), at_i(j)), access);
          }
        }
        for (Node* cause : causes.formulas) step_happenings[i].push_back(cause);
        assert_frame(f, solver, changed, causes, changes);
        continue;
      }
      for (const auto& tuple : ground_tuples(fl)) {
        Node* changed =
            f.make_not(f.make_equals(fluent_function(fl, tuple, p), fluent_function(fl, tuple, i)));
        Causes causes;
        for (const auto& effect : effects) {
          const ActionPtr& a = effect->action;
          auto add_cause = [&](Step s) {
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
            causes.add(f.make_and(conditions), access_of(ef, *effect));
          };
          if (a == nullptr)
            add_cause(0);
          else if (ef.is_start_anchor(effect->time))
            add_cause(i);
          else
            for (Step j = 1; j <= i; ++j) add_cause(j);
        }
        for (Node* cause : causes.formulas) step_happenings[i].push_back(cause);
        assert_frame(f, solver, changed, causes, changes);
      }
    }
  }
}

}  // namespace dravo

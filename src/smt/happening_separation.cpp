// PDDL 2.1's separation of interfering happenings, for problems read from
// PDDL.
//
// Which happenings interfere is PDDL 2.1's rule (compilers/happenings.hpp).
// The library lets such happenings share an instant (conditions read the
// state before the instant's effects); under
// PDDL 2.1 they must be at least "plan-epsilon" apart. So, for every pair of
// concrete steps i, k and every pair of happenings that may interfere:
//
//   action(a, i) & action(b, k) & (arguments meet) -> |time_x - time_y| >= epsilon
//
// where the arguments meet when the two fluent references name one ground
// fluent. Two points of one action instance (its start and its end) are one
// happening only at one instant, so there they must not interfere:
//
//   action(a, i) & (arguments meet) -> time_x != time_y
//
// which is left out where the action's duration is a constant other than 0.
//
// A strict order between dependent time points (an effect and a later
// condition that needs it) is so an order by at least epsilon, not the
// solver's infinitesimal margin. Over-all conditions are not happenings: as
// in PDDL 2.1, an invariant only has to hold while its action runs.

#include <algorithm>
#include <vector>

#include "core/environment.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"

namespace dravo {

void SmtPlanner::collect_happenings() {
  model::ExpressionSimplifier simplifier(environment());
  HappeningCollector collector(environment(), [this](const model::FluentImpl& fluent) {
    return !is_static(&fluent);  // nothing writes a static fluent
  });
  auto simplified = [&](const auto& statements) {
    std::vector<Node*> done;
    for (Node* statement : statements) done.push_back(simplifier(statement));
    return done;
  };
  for (const auto& [name, a] : problem()->actions)
    collector.add_action(a, simplified(a->expressions));
  collector.add_timed_effects(simplified(problem()->expressions));
  happenings = std::move(collector.happenings());
  find_clashes();
}

// Every pair of happenings, one of an action at least, that may interfere.
void SmtPlanner::find_clashes() {
  auto& ef = environment().expression_factory;
  for (std::size_t p = 0; p < happenings.size(); ++p) {
    for (std::size_t q = p; q < happenings.size(); ++q) {
      if (happenings[p].action == nullptr && happenings[q].action == nullptr) continue;
      std::vector<Contact> contacts = contacts_between(ef, happenings[p], happenings[q]);
      if (!contacts.empty()) clashes.push_back({p, q, std::move(contacts)});
    }
  }
}

Node* SmtPlanner::clash_condition(const Clash& clash, Step first_step, Step second_step,
                                  Step horizon, bool abstract) {
  auto& f = smt_factory;
  const Happening& x = happenings[clash.first];
  const Happening& y = happenings[clash.second];
  auto argument = [&](const Happening& at, Step step, Node* e) {
    return at.action != nullptr ? to_smt(at.action, e, step, step, step, horizon, abstract)
                                : to_smt(nullptr, e, 0, 0, 0, horizon, abstract);
  };
  std::vector<Node*> ways;
  bool always = false;
  // The two argument lists name one ground fluent: null when they cannot.
  auto meet = [&](const std::vector<Node*>& first, const std::vector<Node*>& second) {
    std::vector<Node*> equal;
    for (std::size_t k = 0; k < first.size() && k < second.size(); ++k) {
      Node* u = argument(x, first_step, first[k]);
      Node* v = argument(y, second_step, second[k]);
      if (f.is_constant(u) && f.is_constant(v)) {
        if (u != v) return;
      } else if (u != v) {
        equal.push_back(f.make_equals(u, v));
      }
    }
    if (equal.empty()) always = true;
    ways.push_back(f.make_and(equal));
  };
  for (const Contact& contact : clash.contacts)
    meet(contact.first_arguments, contact.second_arguments);
  if (always) return f.make_boolean_constant(true);
  if (ways.empty()) return nullptr;
  return f.make_or(ways);
}

void SmtPlanner::encode_separation(Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                                   bool abstract) {
  if (!from_pddl) return;
  auto& f = smt_factory;
  auto& ef = environment().expression_factory;
  Node* epsilon = f.make_rational_constant(plan_epsilon(environment().configuration));
  auto time_of = [&](const Happening& at, Step step) {
    return at.action != nullptr ? to_smt(at.action, at.time, step, step, step, horizon, abstract)
                                : to_smt(nullptr, at.time, 0, 0, 0, horizon, abstract);
  };
  // The concrete steps an action may start at; a timed effect of the problem
  // belongs to no step.
  auto steps_of = [&](const Happening& at) {
    std::vector<Step> steps;
    if (at.action == nullptr) return std::vector<Step>{0};
    for (Step i = 1; i < horizon; ++i) steps.push_back(i);
    return steps;
  };
  for (const Clash& clash : clashes) {
    const Happening& x = happenings[clash.first];
    const Happening& y = happenings[clash.second];
    bool both_starts = ef.is_start_anchor(x.time) && ef.is_start_anchor(y.time);
    for (Step i : steps_of(x)) {
      for (Step k : steps_of(y)) {
        // Each pair of action instances once.
        if (clash.first == clash.second && k <= i) continue;
        const bool one_instance = x.action == y.action && i == k;
        // A step whose duration is a constant other than 0 never has its start
        // and end at one instant: asserting so would only burden the solver.
        if (one_instance && !may_last_zero(x.action)) continue;
        Node* when = clash_condition(clash, i, k, horizon, abstract);
        if (when == nullptr) continue;
        std::vector<Node*> together;
        if (x.action != nullptr) together.push_back(action(x.action, i));
        if (y.action != nullptr && !one_instance) together.push_back(action(y.action, k));
        if (!f.is_true(when)) together.push_back(when);
        if (one_instance) {
          // Two points of one instance interfere only as one happening: when
          // they fall on one instant (a duration of 0).
          Node* same_instant = f.make_equals(time_of(x, i), time_of(y, k));
          solver->add_assertion(f.make_imply(f.make_and(together), f.make_not(same_instant)));
          continue;
        }
        if (both_starts && i == k) {
          solver->add_assertion(f.make_not(f.make_and(together)));
          continue;
        }
        Node* apart;
        if (both_starts) {
          // Steps are ordered: the later start is at least epsilon after the earlier.
          apart = f.make_le(f.make_plus(t(std::min(i, k)), epsilon), t(std::max(i, k)));
        } else {
          Node* u = time_of(x, i);
          Node* v = time_of(y, k);
          apart = f.make_or(f.make_le(f.make_plus(u, epsilon), v),
                            f.make_le(f.make_plus(v, epsilon), u));
        }
        solver->add_assertion(f.make_imply(f.make_and(together), apart));
      }
    }
  }
}

}  // namespace dravo

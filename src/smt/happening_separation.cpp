// PDDL 2.1's separation of interfering happenings, for problems read from
// PDDL.
//
// A happening is one instant of an applied action (its start, its end, or
// another point of its body), or a timed effect of the problem. Two
// happenings of different action instances interfere when one assigns a
// fluent (an atom or a number) that the other reads, when both assign one
// Boolean fluent different values (one adds what the other deletes), or when
// both assign one numeric fluent. The library lets such happenings share an
// instant (conditions read the state before the instant's effects); under
// PDDL 2.1 they must be at least "plan-epsilon" apart. So, for every pair of
// concrete steps i, k and every pair of happenings that may interfere:
//
//   action(a, i) & action(b, k) & (arguments meet) -> |time_x - time_y| >= epsilon
//
// where the arguments meet when the two fluent references name one ground
// fluent. A strict order between dependent time points (an effect and a
// later condition that needs it) is so an order by at least epsilon, not the
// solver's infinitesimal margin. Over-all conditions are not happenings: as
// in PDDL 2.1, an invariant only has to hold while its action runs.

#include <algorithm>

#include "core/environment.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"

namespace dravo {

namespace {

// Two additions, or two deletions, of one atom agree: they do not interfere.
bool agree(model::ExpressionFactory& ef, const Effect& v, const Effect& w) {
  return v.fluent->type()->is_boolean() && ef.is_boolean_constant(v.value) && v.value == w.value;
}

}  // namespace

void SmtPlanner::collect_happenings() {
  model::ExpressionSimplifier simplifier(environment());
  model::ExpressionFreeVars free_vars(environment());
  collect_action_happenings(simplifier, free_vars);
  collect_timed_effects(simplifier, free_vars);
  find_clashes();
}

SmtPlanner::Happening& SmtPlanner::happening_at(const ActionPtr& owner, Node* time) {
  for (auto& known : happenings) {
    if (known.action == owner && known.time == time) return known;
  }
  happenings.push_back({owner, time, {}, {}});
  return happenings.back();
}

// The fluent references an expression reads, but those of static fluents,
// which nothing writes; in the order of their ids, each once.
void SmtPlanner::note_reads(Happening& at, Node* expression, model::ExpressionFreeVars& free_vars) {
  auto& ef = environment().expression_factory;
  const auto& found = free_vars(expression);
  std::vector<Node*> references(found.begin(), found.end());
  std::sort(references.begin(), references.end(), [](Node* a, Node* b) { return a->id < b->id; });
  for (Node* reference : references) {
    if (!ef.is_fluent_reference(reference)) continue;
    if (is_static(ef.get_fluent_from_reference(reference).get())) continue;
    if (std::find(at.reads.begin(), at.reads.end(), reference) == at.reads.end())
      at.reads.push_back(reference);
  }
}

void SmtPlanner::note_write(Happening& at, const std::shared_ptr<Effect>& effect,
                            model::ExpressionFreeVars& free_vars) {
  at.writes.push_back(effect);
  note_reads(at, effect->value, free_vars);
  for (Node* argument : effect->args) note_reads(at, argument, free_vars);
}

void SmtPlanner::collect_action_happenings(model::ExpressionSimplifier& simplifier,
                                           model::ExpressionFreeVars& free_vars) {
  auto& ef = environment().expression_factory;
  for (const auto& [name, a] : problem()->actions) {
    for (Node* written : a->expressions) {
      Node* statement = simplifier(written);
      if (auto effect = get_effect(ef, statement, a)) {
        note_write(happening_at(a, effect->time), effect, free_vars);
      } else if (!ef.is_temporal_expression(statement)) {
        // Duration constraints and untimed conditions are read at the start.
        note_reads(happening_at(a, ef.make_start_anchor()), statement, free_vars);
      } else if (ef.is_point_interval(statement->children[0])) {
        note_reads(happening_at(a, statement->children[0]->children[0]), statement->children[1],
                   free_vars);
      }
    }
  }
}

// Timed effects of the problem after its start (timed initial literals).
void SmtPlanner::collect_timed_effects(model::ExpressionSimplifier& simplifier,
                                       model::ExpressionFreeVars& free_vars) {
  auto& ef = environment().expression_factory;
  for (Node* written : problem()->expressions) {
    Node* statement = simplifier(written);
    if (!ef.is_temporal_expression(statement)) continue;
    auto effect = get_effect(ef, statement, nullptr);
    if (effect != nullptr && !at_time_zero(effect->time))
      note_write(happening_at(nullptr, effect->time), effect, free_vars);
  }
}

// Every pair of happenings, one of an action at least, that may interfere.
void SmtPlanner::find_clashes() {
  for (std::size_t p = 0; p < happenings.size(); ++p) {
    for (std::size_t q = p; q < happenings.size(); ++q) {
      if (happenings[p].action == nullptr && happenings[q].action == nullptr) continue;
      Clash clash = clash_between(p, q);
      if (!clash.empty()) clashes.push_back(std::move(clash));
    }
  }
}

SmtPlanner::Clash SmtPlanner::clash_between(std::size_t first, std::size_t second) const {
  auto& ef = environment().expression_factory;
  const Happening& x = happenings[first];
  const Happening& y = happenings[second];
  auto same = [&](Node* reference, const std::shared_ptr<Effect>& effect) {
    return ef.get_fluent_from_reference(reference) == effect->fluent;
  };
  Clash clash{first, second, {}, {}, {}};
  for (Node* r : x.reads) {
    for (const auto& w : y.writes)
      if (same(r, w)) clash.read_written.emplace_back(r, w);
  }
  for (const auto& w : x.writes) {
    for (Node* r : y.reads)
      if (same(r, w)) clash.written_read.emplace_back(w, r);
  }
  for (const auto& v : x.writes) {
    for (const auto& w : y.writes)
      if (v->fluent == w->fluent && !agree(ef, *v, *w)) clash.written_twice.emplace_back(v, w);
  }
  return clash;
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
  auto arguments = [](Node* reference) {
    return std::vector<Node*>(reference->children, reference->children + reference->n);
  };
  for (const auto& [r, w] : clash.read_written) meet(arguments(r), w->args);
  for (const auto& [w, r] : clash.written_read) meet(w->args, arguments(r));
  for (const auto& [v, w] : clash.written_twice) meet(v->args, w->args);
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
        // Each pair of action instances once; the start and the end of one
        // instance are not two happenings to separate.
        if (clash.first == clash.second && k <= i) continue;
        if (x.action == y.action && i == k) continue;
        Node* when = clash_condition(clash, i, k, horizon, abstract);
        if (when == nullptr) continue;
        std::vector<Node*> together;
        if (x.action != nullptr) together.push_back(action(x.action, i));
        if (y.action != nullptr) together.push_back(action(y.action, k));
        if (!f.is_true(when)) together.push_back(when);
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

// The additive value repaired from an anchor state's costs (see
// additive_repair.hpp).

#include "planners/classical/additive_repair.hpp"

#include <algorithm>
#include <limits>

#include "planners/classical/additive_repair_run.hpp"

namespace dravo {

using repair_tally::kCountShift;
using repair_tally::kLevels;
using repair_tally::kSumMask;

bool HAdd::Repair::fits(const HAdd& heuristic) {
  if (heuristic.action_costs.size() >= kShared) return false;
  return std::all_of(heuristic.goal_disjuncts.begin(), heuristic.goal_disjuncts.end(),
                     [](const auto& disjunct) { return disjunct.size() < kLevels; });
}

HAdd::Repair::Repair(const HAdd& heuristic) : task(heuristic) {
  const std::size_t n_atoms = task.atoms.size();
  const std::size_t n_actions = task.action_costs.size();
  // Settle-once runs only with whole action costs below its buckets.
  for (double c : task.action_costs) action_cost.push_back(static_cast<Cost>(c));
  // Settle-once numbers the disjuncts action after action.
  first_disjunct.assign(n_actions + 1, 0);
  for (std::uint32_t action : task.disjunct_action) ++first_disjunct[action + 1];
  for (std::size_t a = 0; a < n_actions; ++a) first_disjunct[a + 1] += first_disjunct[a];
  free_action.assign(n_actions, 0);
  for (std::uint32_t a : task.free_actions) free_action[a] = 1;
  // A free action may have a disjunct that needs atoms too: it is priced
  // as a whole.
  for (std::uint32_t action : task.disjunct_action) {
    const bool shared =
        free_action[action] || first_disjunct[action + 1] - first_disjunct[action] > 1;
    owner.push_back(shared ? action | kShared : action);
  }
  adders = FlatLists<std::uint32_t>::gather(n_atoms, [&](auto put) {
    for (std::uint32_t a = 0; a < n_actions; ++a) {
      for (AtomId atom : task.add_atoms[a]) put(atom, a);
    }
  });
  goal_of = FlatLists<std::uint32_t>::gather(n_atoms, [&](auto put) {
    for (std::uint32_t k = 0; k < task.goal_disjuncts.size(); ++k) {
      for (AtomId atom : task.goal_disjuncts[k]) put(atom, k);
    }
  });

  // Nothing has a cost yet; the standing atoms hold, the free actions cost
  // nothing to apply.
  cost.assign(n_atoms, kNone);
  given.assign(n_atoms, kNone);
  standing.assign(n_atoms, 0);
  for (AtomId atom : task.standing_atoms) {
    standing[atom] = 1;
    given[atom] = 0;
    most_standing_adders = std::max(most_standing_adders, adders[atom].size());
  }
  for (std::uint32_t a = 0; a < n_actions; ++a) {
    for (AtomId atom : task.add_atoms[a]) {
      (standing[atom] ? standing_adds : fluent_adds).push_back(atom);
    }
    fluent_adds.end_row();
    standing_adds.end_row();
  }
  open_standing.assign(n_actions, 0);
  tally.resize(task.disjunct_action.size());
  for (std::size_t d = 0; d < tally.size(); ++d) {
    tally[d] =
        (task.disjunct_atoms[d].size() << kCountShift) + action_cost[task.disjunct_action[d]];
  }
  goal_tally.resize(task.goal_disjuncts.size());
  for (std::size_t k = 0; k < goal_tally.size(); ++k) {
    goal_tally[k] = task.goal_disjuncts[k].size() << kCountShift;
  }
  for (std::uint32_t a = 0; a < n_actions; ++a) {
    const bool one = !free_action[a] && first_disjunct[a + 1] - first_disjunct[a] == 1;
    price_cell.push_back(static_cast<std::uint32_t>(one ? first_disjunct[a] : tally.size()));
    if (!one) tally.push_back(0);
  }
  offer.resize(n_atoms);

  // A move queues at most one atom per add of the actions it reprices, and
  // stores the atom's cost, its goal tallies and counts, and per disjunct
  // its tally, its action's price and the offers of its adds.
  for (AtomId atom = 0; atom < n_atoms; ++atom) {
    std::size_t queues = 1;
    std::size_t stores = 3 + goal_of[atom].size();
    for (std::uint32_t d : task.occurrences[atom]) {
      const std::size_t adds = task.add_atoms[task.disjunct_action[d]].size();
      queues += adds;
      stores += 2 + adds;
    }
    most_queued = std::max(most_queued, queues);
    most_logged = std::max(most_logged, stores);
  }
  head.grow_to_hold(kLevels - 1);
  is_goal.assign(n_atoms, 0);
  for (const auto& disjunct : task.goal_disjuncts) {
    for (AtomId atom : disjunct) is_goal[atom] = 1;
  }
  goals_unpriced = static_cast<std::uint64_t>(std::count(is_goal.begin(), is_goal.end(), 1));
  goals_at.grow_to_hold(kLevels - 1);
  staged_given.assign(n_atoms, kNone);
  stamp.assign(n_atoms, 0);
  {
    Run<false> run(*this);
    for (std::uint32_t a = 0; a < n_actions; ++a) {
      if (price_cell[a] >= first_disjunct[n_actions]) {
        tally[price_cell[a]] = run.in_tally(run.action_offer(a));
      }
    }
    for (AtomId atom = 0; atom < n_atoms; ++atom) offer[atom] = run.best_offer(atom);
  }

  // The first anchor settles every atom offered a cost.
  for (AtomId atom = 0; atom < n_atoms; ++atom) {
    if (offer[atom] != kNone) staged.push_back(atom);
  }
  queue_again(staged);
}

HAdd::Repair::~Repair() = default;

void HAdd::Repair::stage(const Givens& givens, const std::vector<AtomId>& dropped) {
  // Stamps restart after a wrap: none may look current.
  if (++evaluation == 0) {
    std::fill(stamp.begin(), stamp.end(), 0);
    evaluation = 1;
  }
  staged.clear();
  auto put = [&](AtomId atom, Cost value) {
    if (stamp[atom] != evaluation) {
      stamp[atom] = evaluation;
      staged.push_back(atom);
    }
    staged_given[atom] = value;
  };
  // Givens cost 0 or 1.
  for (const auto& [atom, value] : givens) put(atom, static_cast<Cost>(value));
  for (AtomId atom : dropped) put(atom, kNone);
  // Each changed given queues its atom at most once and stores twice, and
  // once per adder of a standing atom.
  const std::size_t changes = varied.size() + staged.size();
  const std::size_t given_stores = (2 + most_standing_adders) * changes;
  if (pool.size() < queued + changes + most_queued) pool.resize(queued + changes + most_queued);
  if (undo.size() < given_stores + most_logged) undo.resize(given_stores + most_logged);
}

// Forced inline, as the run's own steps are: a run handed to no function
// keeps its pointers and counters in registers through the walk.
template <bool kLogged>
__attribute__((always_inline)) inline void HAdd::Repair::set_givens(Run<kLogged>& run) {
  for (AtomId atom : varied) {
    if (stamp[atom] != evaluation) run.set_given(atom, standing[atom] ? 0 : kNone);
  }
  for (AtomId atom : staged) run.set_given(atom, staged_given[atom]);
}

std::optional<HAdd::Repair::GoalPrice> HAdd::Repair::anchor(const Givens& givens,
                                                            const std::vector<AtomId>& dropped) {
  stage(givens, dropped);
  bool settled;
  {
    Run<false> run(*this);
    set_givens(run);
    settled = run.settle();
    moved = run.moved;
    stored = run.stores();
  }
  varied.swap(staged);
  if (!settled) return std::nullopt;
  keep_queue();
  return cheapest_goal();
}

std::optional<HAdd::Repair::GoalPrice> HAdd::Repair::trial(const Givens& givens,
                                                           const std::vector<AtomId>& dropped) {
  stage(givens, dropped);
  const std::uint64_t anchor_unpriced = goals_unpriced;
  const std::uint64_t anchor_top = goal_top;
  Run<true> run(*this);
  set_givens(run);
  const bool settled = run.settle();
  moved = run.moved;
  stored = run.stores();
  std::optional<GoalPrice> result;
  if (settled) result = cheapest_goal();
  run.undo();
  restore_queue(run.least_touched(), run.highest_touched());
  goals_unpriced = anchor_unpriced;
  goal_top = anchor_top;
  return result;
}

void HAdd::Repair::keep_queue() {
  // The live entries, each atom once (a stamp of its own marks them).
  staged.clear();
  if (++evaluation == 0) {
    std::fill(stamp.begin(), stamp.end(), 0);
    evaluation = 1;
  }
  for (std::size_t level = lowest; level <= highest; ++level) {
    for (std::uint32_t e = head[level]; e != kEmpty; e = pool[e].second) {
      const AtomId atom = pool[e].first;
      if (stamp[atom] == evaluation || cost[atom] == offer[atom]) continue;
      if (std::min(cost[atom], offer[atom]) != level) continue;
      stamp[atom] = evaluation;
      staged.push_back(atom);
    }
    head[level] = kEmpty;
  }
  queued = kFirstEntry;
  lowest = kNoLevel;
  highest = 0;
  queue_again(staged);
}

void HAdd::Repair::queue_again(const std::vector<AtomId>& atoms) {
  if (pool.size() < queued + atoms.size()) pool.resize(queued + atoms.size());
  {
    Run<false> run(*this);
    for (AtomId atom : atoms) run.requeue(atom);
  }
  anchor_heads.clear();
  if (lowest <= highest) anchor_heads.assign(head.data() + lowest, head.data() + highest + 1);
}

void HAdd::Repair::restore_queue(std::size_t least_touched, std::size_t highest_touched) {
  const std::size_t from = std::min<std::size_t>(least_touched, lowest);
  const std::size_t to = highest_touched;
  for (std::size_t level = from; level <= to; ++level) {
    const bool anchored = lowest <= level && level <= highest;
    head[level] = anchored ? anchor_heads[level - lowest] : kEmpty;
  }
}

HAdd::Repair::GoalPrice HAdd::Repair::cheapest_goal() const {
  GoalPrice best{0, std::numeric_limits<double>::infinity()};
  for (std::size_t k = 0; k < goal_tally.size(); ++k) {
    if ((goal_tally[k] >> kCountShift) != 0) continue;
    const auto sum = static_cast<double>(goal_tally[k] & kSumMask);
    if (sum < best.second) best = {k, sum};
  }
  return best;
}

}  // namespace dravo
